// Text-mode reading on Windows: only disk files are read, never blocking, and the file stays
// open to other programs for reading, writing and deleting while it is read.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "TextModeReader.h"

namespace {

// A handle closed with its scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (IsValid()) ::CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The file opened for writing as another program would, letting others read and write.
ScopedHandle OpenForWriting(const wchar_t* path) {
  return ScopedHandle(::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(TextModeReaderOnWindows, OnlyDiskFilesAreRead) {
  ScopedWorkingFolder folder;
  std::filesystem::create_directory("directory");
  // A pipe with a server waiting: opening it as a client succeeds, and a read would wait for the
  // server to write.
  const std::string pipeName = "\\\\.\\pipe\\markview-test-" + std::to_string(::GetCurrentProcessId());
  ScopedHandle server(::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                         4096, 0, nullptr));
  ASSERT_TRUE(server.IsValid());
  for (const std::string& path : {std::string("directory"), std::string("NUL"), std::string("CONIN$"), pipeName}) {
    sys::TextModeReader reader(path);
    EXPECT_FALSE(reader.IsOpen()) << path;
    EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << path;
  }
}

TEST(TextModeReaderOnWindows, ReadsAFileAnotherProgramIsWriting) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "a\r\nb");
  const ScopedHandle writer = OpenForWriting(L"1.txt");
  ASSERT_TRUE(writer.IsValid());
  sys::TextModeReader reader("1.txt", 2);
  ASSERT_TRUE(reader.IsOpen()) << "the writer's sharing lets a reader in";
  EXPECT_EQ(ReadAll(reader), "a\nb");
}

TEST(TextModeReaderOnWindows, OthersMayWriteAndDeleteWhileItIsOpen) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "abc");
  sys::TextModeReader reader("1.txt");
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_TRUE(OpenForWriting(L"1.txt").IsValid()) << "writing shared";
  EXPECT_TRUE(::DeleteFileW(L"1.txt")) << "deleting shared";
  EXPECT_EQ(ReadAll(reader), "abc") << "what was opened is read to its end";
}

TEST(TextModeReaderOnWindows, ReadOnlyFileIsRead) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "x\r\n");
  ASSERT_TRUE(::SetFileAttributesW(L"1.txt", FILE_ATTRIBUTE_READONLY));
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(ReadAll(reader), "x\n");
  reader.Close();
  ::SetFileAttributesW(L"1.txt", FILE_ATTRIBUTE_NORMAL);  // so that the folder can be removed
}

}  // namespace
