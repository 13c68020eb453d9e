// The few system types the program's entry point is declared with: on Windows the system's own,
// elsewhere stand-ins.
#pragma once

#ifdef _WIN32
#include <windef.h>

#ifndef SW_SHOWDEFAULT
constexpr int SW_SHOWDEFAULT = 10;
#endif

// The GUI entry point a program defines; the C runtime's start-up calls it.
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
#else

struct InstanceHandle;
using HINSTANCE = InstanceHandle*;
using LPSTR = char*;
#define WINAPI

constexpr int SW_SHOWDEFAULT = 10;

// The GUI entry point a program defines; the platform's process entry calls it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

#endif
