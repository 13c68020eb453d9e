// The program's entry: creates the main window and runs it until it is closed.
#include "MainIcon.xpm.h"
#include "Resources.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Windows.h"

namespace {
const sys::ResourceRegistration kMainIconResource("MAINICON", {kMainIcon, kMainIconSize});
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    Application->CreateForm<TForm1>(&Form1);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(&exception);
  } catch (...) {
    try {
      throw Exception("");
    } catch (Exception& exception) {
      Application->ShowException(&exception);
    }
  }
  return 0;
}
