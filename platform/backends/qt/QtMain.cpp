// The process entry of a program on the Qt widget set: sets up the application object and calls
// the program's WinMain. The process's arguments are never read, and the exit status is 0.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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

// Descriptors the toolkit holds while the window is open (the display's connection, the event
// loop's wake-ups, D-Bus) with room for those it opens for a moment (fonts, plug-ins, 1.txt). With
// fewer, GLib aborts the process or the window hangs half made.
constexpr int kDescriptorsNeeded = 10;

// Whether kDescriptorsNeeded more descriptors can be open at once; tried by opening them. Only a
// lack of descriptors says no: should /dev/null be missing, the toolkit is left to find out.
bool EnoughDescriptors() {
  int opened[kDescriptorsNeeded];
  int count = 0;
  bool enough = true;
  while (count < kDescriptorsNeeded) {
    const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      enough = errno != EMFILE && errno != ENFILE;
      break;
    }
    opened[count++] = descriptor;
  }
  while (count > 0) ::close(opened[--count]);
  return enough;
}

// Every thread allocates from the one heap. Each arena of another thread reserves 64 MiB of
// address space, and the toolkit's threads (the display's events, D-Bus) made two: under an
// address-space limit that was room the text, the error box and the window's paint never had.
// The toolkit's threads allocate little, so sharing the heap costs them nothing measurable.
void ShareOneHeap() { ::mallopt(M_ARENA_MAX, 1); }

}  // namespace

int main(int, char** argv) {
  ShareOneHeap();
  if (!EnoughDescriptors()) {
    std::fprintf(stderr, "markview: too few file descriptors: the window needs %d free\n", kDescriptorsNeeded);
    return 0;
  }
  try {
    TApplication application(std::make_unique<qt::QtWidgetSet>(), ExecutablePath(argv[0]));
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
