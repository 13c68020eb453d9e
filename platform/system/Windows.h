// The few system types the program's entry point is declared with.
#pragma once

struct InstanceHandle;
using HINSTANCE = InstanceHandle*;
using LPSTR = char*;
#define WINAPI

constexpr int SW_SHOWDEFAULT = 10;

// The GUI entry point a program defines; the platform's process entry calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
