// The text-mode reader's file through POSIX calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "TextModeReader.h"

namespace sys {

std::intptr_t TextModeReader::OpenFile(const std::string& path) {
  // Opening is itself an act on a special file: it releases a FIFO's writer waiting in its own
  // open, and may start a device. So the path is looked at first and only a regular file (or a
  // link to one) is opened at all.
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return kNoFile;
  // The path may have been replaced in between: O_NONBLOCK so that a FIFO put there cannot hang
  // the open, and the open descriptor's own type decides.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  // Reads of a regular file never wait anyway; the flag goes so that they behave as plain reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
