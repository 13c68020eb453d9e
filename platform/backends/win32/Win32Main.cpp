// The process entry of a program on the Win32 widget set: sets up the application object and
// calls the program's WinMain with the show command the program was started with. The exit
// status is 0.
#include "WindowsApi.h"

#include <memory>
#include <string>

#include "TApplication.h"
#include "WideText.h"
#include "Win32WidgetSet.h"
#include "Windows.h"

namespace {

// The executable's own file, as the system's module file name gives it.
std::string ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return win32::ToUtf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

// The command line after the program's own name, as WinMain is given it.
LPSTR ArgumentsOf(LPSTR commandLine) {
  bool quoted = false;
  while (*commandLine && (quoted || (*commandLine != ' ' && *commandLine != '\t'))) {
    if (*commandLine == '"') quoted = !quoted;
    ++commandLine;
  }
  while (*commandLine == ' ' || *commandLine == '\t') ++commandLine;
  return commandLine;
}

int StartupShowCommand() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

int main() {
  try {
    TApplication application(std::make_unique<win32::Win32WidgetSet>(), ExecutablePath());
    Application = &application;
    WinMain(::GetModuleHandleW(nullptr), nullptr, ArgumentsOf(::GetCommandLineA()), StartupShowCommand());
    Application = nullptr;
  } catch (...) {
    // Failures have been shown by then; the exit status is 0 in every case.
    Application = nullptr;
  }
  return 0;
}
