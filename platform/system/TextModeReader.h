// Reads a file the way a text-mode stream delivers it: CR LF becomes LF, any other CR stays,
// the first Ctrl-Z ends the text, every other byte passes unchanged. Buffered; never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sys {

class TextModeReader {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  static constexpr int kEnd = -1;

  TextModeReader() = default;
  // Opens path at once; see Open.
  explicit TextModeReader(const std::string& path, std::size_t bufferSize = kBufferSize)
      : file_(OpenBuffered(path, bufferSize)) {}
  TextModeReader(const TextModeReader&) = delete;
  TextModeReader& operator=(const TextModeReader&) = delete;

  // Opens path for reading only, without ever blocking. Only a regular file is read: a missing or
  // unreadable file, a directory, a FIFO, a socket or a device delivers nothing. Returns whether
  // the file is open.
  bool Open(const std::string& path, std::size_t bufferSize = kBufferSize) {
    Close();
    file_.reset(OpenBuffered(path, bufferSize));
    return IsOpen();
  }
  bool IsOpen() const { return file_ != nullptr; }
  void Close() {
    file_.reset();
    next_ = end_ = nullptr;
  }

  // The next delivered byte (0..255), or kEnd at the end of the text, after the first Ctrl-Z,
  // after a read error, or when nothing is open.
  int Get() {
    if (next_ == end_) [[unlikely]] {
      if (!Refill()) return kEnd;
    }
    return static_cast<unsigned char>(*next_++);
  }

 private:
  // The open file with its buffer and what folding pairs across chunks needs: TextModeReader.cpp.
  class File;
  // What the reader holds and every function here is inline, and only the file is handed to the
  // out-of-line part: the reader's address is never taken, so that a caller's compiler may keep
  // next_ and end_ in registers, and a byte costs a compare and a load.
  struct Chunk {
    const char* begin;
    const char* end;
  };
  struct FileCloser {
    void operator()(File* file) const { Destroy(file); }
  };
  // An open file of path, or nullptr (see Open).
  static File* OpenBuffered(const std::string& path, std::size_t bufferSize);
  static void Destroy(File* file);
  // The next delivered bytes, in the file's buffer; empty at the end of the text.
  static Chunk NextChunk(File& file);

  bool Refill() {
    if (!file_) return false;
    const Chunk chunk = NextChunk(*file_);
    next_ = chunk.begin;
    end_ = chunk.end;
    return next_ != end_;
  }

  // The system's part. A file is its descriptor or handle; kNoFile stands for none.
  static constexpr std::intptr_t kNoFile = -1;
  // Opens path for reading only, without blocking: kNoFile unless it is a regular file.
  static std::intptr_t OpenFile(const std::string& path);
  // Reads up to count bytes into into: the number read, 0 at the end, negative on an error.
  static long ReadSome(std::intptr_t file, char* into, std::size_t count);
  static void CloseFile(std::intptr_t file);

  std::unique_ptr<File, FileCloser> file_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace sys
