// The fuzz target's private scratch file.
#include "ScratchFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// perror adds the errno text to the message, and abort ends the whole run.
[[noreturn]] void FailSetUp(const char* what, const std::string& path) {
  std::perror(("markview_fuzz: cannot " + std::string(what) + " " + path).c_str());
  std::abort();
}

}  // namespace

ScratchFile::ScratchFile(std::string_view name) {
  // mkdtemp replaces the six X's in place and makes the folder readable only by its owner.
  std::string pattern = (std::filesystem::temp_directory_path() / "markview-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) FailSetUp("make folder", pattern);
  folder_ = pattern;
  path_ = folder_ + "/" + std::string(name);
}

// The file must go first because rmdir removes only an empty folder; unlink fails harmlessly if
// Write never ran.
ScratchFile::~ScratchFile() {
  ::unlink(path_.c_str());
  ::rmdir(folder_.c_str());
}

void ScratchFile::Write(std::string_view bytes) const {
  // O_TRUNC drops the previous input's longer tail, and mode 0600 applies only when the file is
  // created.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) FailSetUp("open", path_);
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop moves on by what it took.
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) FailSetUp("write", path_);
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  // close can report a failed write, so its error aborts too.
  if (::close(fd) != 0) FailSetUp("close", path_);
}
