// The process entry of a program on the Qt widget set: sets up the application object and calls
// the program's WinMain. The process's arguments are never read, and the exit status is 0.
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "QtWidgetSet.h"
#include "TApplication.h"
#include "Windows.h"

namespace {

// The executable's own file, as the system's module file name gives it.
std::string ExecutablePath(const char* fallback) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string(fallback ? fallback : "");
}

char gNoCommandLine[] = "";

}  // namespace

int main(int, char** argv) {
  try {
    TApplication application(std::make_unique<QtWidgetSet>(), ExecutablePath(argv[0]));
    Application = &application;
    WinMain(nullptr, nullptr, gNoCommandLine, SW_SHOWDEFAULT);
    Application = nullptr;
  } catch (...) {
    // Failures have been shown by then, or Qt could not start (no display): nothing to show
    // them on, and the exit status is 0 in every case.
    Application = nullptr;
  }
  return 0;
}
