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
  explicit TextModeReader(const std::string& path, std::size_t bufferSize = kBufferSize);
  ~TextModeReader();
  TextModeReader(const TextModeReader&) = delete;
  TextModeReader& operator=(const TextModeReader&) = delete;

  // Opens path for reading only, without ever blocking. Only a regular file is read: a missing or
  // unreadable file, a directory, a FIFO, a socket or a device delivers nothing. Returns whether
  // the file is open.
  bool Open(const std::string& path, std::size_t bufferSize = kBufferSize);
  bool IsOpen() const { return file_ != kNoFile; }
  void Close();

  // The next delivered byte (0..255), or kEnd at the end of the text, after the first Ctrl-Z,
  // after a read error, or when nothing is open.
  int Get() {
    if (next_ == end_) [[unlikely]] {
      if (!Refill()) return kEnd;
    }
    return static_cast<unsigned char>(*next_++);
  }

 private:
  // The system's part. A file is its descriptor or handle; kNoFile stands for none.
  static constexpr std::intptr_t kNoFile = -1;
  // Opens path for reading only, without blocking: kNoFile unless it is a regular file.
  static std::intptr_t OpenFile(const std::string& path);
  // Reads up to count bytes into into: the number read, 0 at the end, negative on an error.
  static long ReadSome(std::intptr_t file, char* into, std::size_t count);
  static void CloseFile(std::intptr_t file);

  bool Refill();
  // Folds CR LF pairs and cuts at Ctrl-Z in [begin, begin + count); returns the delivered length.
  std::size_t Translate(char* begin, std::size_t count);

  std::intptr_t file_ = kNoFile;
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferSize_ = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool heldCarriageReturn_ = false;  // the last chunk ended in a CR whose fate the next byte decides
  bool ended_ = true;
};

}  // namespace sys
