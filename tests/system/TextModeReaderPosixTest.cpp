// Text-mode reading on POSIX systems: only regular files (or links to them) are read.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "TestFiles.h"
#include "TextModeReader.h"

namespace {

// Only regular files are read; nothing else may block or deliver endless bytes.
TEST(TextModeReader, SpecialFilesDeliverNothing) {
  ScopedWorkingFolder folder;
  std::filesystem::create_directory("directory");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::filesystem::create_symlink("/dev/zero", "zero");
  std::filesystem::create_symlink("fifo", "link-to-fifo");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder.Path() / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* path : {"directory", "fifo", "link-to-fifo", "zero", "/dev/urandom", "socket"}) {
    sys::TextModeReader reader(path);  // would hang here on a FIFO without a writer
    EXPECT_FALSE(reader.IsOpen()) << path;
    EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << path;
  }
  ::close(listener);
}

TEST(TextModeReader, FifoWithALiveWriterDeliversNothing) {
  ScopedWorkingFolder folder;
  ASSERT_EQ(::mkfifo("1.txt", 0600), 0);
  const int reading = ::open("1.txt", O_RDONLY | O_NONBLOCK);
  const int writing = ::open("1.txt", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(::write(writing, "abc", 3), 3);
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
  ::close(writing);
  ::close(reading);
}

// A writer waiting in its open of a FIFO is released by any open for reading, even a non-blocking
// one; the reader must not open the FIFO at all, so the writer goes on waiting.
TEST(TextModeReader, FifoWritersWaitingToOpenStayBlocked) {
  ScopedWorkingFolder folder;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::filesystem::create_symlink("fifo", "1.txt");
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open("fifo", O_WRONLY);  // blocks until a reader opens the FIFO
    ::_exit(fd >= 0 ? 3 : 4);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the child reaches its open
  for (const char* path : {"fifo", "1.txt"}) {
    sys::TextModeReader reader(path);
    EXPECT_FALSE(reader.IsOpen()) << path;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a released writer would end
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer's open returned";
  ::kill(writer, SIGKILL);
  ::waitpid(writer, &status, 0);
}

TEST(TextModeReader, LinkToRegularFileIsRead) {
  ScopedWorkingFolder folder;
  WriteFile("real.txt", "a\r\nb");
  std::filesystem::create_symlink("real.txt", "1.txt");
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(ReadAll(reader), "a\nb");
}

}  // namespace
