// The text-mode reader's file through POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "TextModeReader.h"

namespace sys {

std::intptr_t TextModeReader::OpenFile(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO without a writer cannot hang; only regular files are kept.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat status{};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

long TextModeReader::ReadSome(std::intptr_t file, char* into, std::size_t count) {
  ssize_t got;
  do {
    got = ::read(static_cast<int>(file), into, count);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

void TextModeReader::CloseFile(std::intptr_t file) {
  // The result of closing a file opened for reading tells nothing worth acting on.
  ::close(static_cast<int>(file));
}

}  // namespace sys
