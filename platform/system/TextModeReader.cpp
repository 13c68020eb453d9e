// Text-mode reading of a regular file, with CR LF folding across buffer boundaries. The system's
// part, opening, reading and closing, is in TextModeReaderPosix.cpp or TextModeReaderWin32.cpp.
#include "TextModeReader.h"

#include <cstring>

namespace sys {
namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = '\x1A';  // Ctrl-Z
}  // namespace

class TextModeReader::File {
 public:
  File(std::intptr_t file, std::size_t bufferSize)
      : file_(file), bufferSize_(bufferSize < 2 ? 2 : bufferSize), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize_)) {}
  ~File() { CloseFile(file_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  Chunk Next();

 private:
  // Folds CR LF pairs and cuts at Ctrl-Z in [begin, begin + count); returns the delivered length.
  std::size_t Translate(char* begin, std::size_t count);

  const std::intptr_t file_;
  const std::size_t bufferSize_;
  const std::unique_ptr<char[]> buffer_;
  bool heldCarriageReturn_ = false;  // the last chunk ended in a CR whose fate the next byte decides
  bool ended_ = false;
};

TextModeReader::File* TextModeReader::OpenBuffered(const std::string& path, std::size_t bufferSize) {
  const std::intptr_t file = OpenFile(path);
  if (file == kNoFile) return nullptr;
  try {
    return new File(file, bufferSize);
  } catch (...) {
    CloseFile(file);  // the buffer could not be had: the descriptor is not left open
    throw;
  }
}

void TextModeReader::Destroy(File* file) { delete file; }

TextModeReader::Chunk TextModeReader::NextChunk(File& file) { return file.Next(); }

TextModeReader::Chunk TextModeReader::File::Next() {
  while (!ended_) {
    // A held CR goes in front of the new bytes, so that its pair is judged with them.
    char* const start = buffer_.get();
    std::size_t held = 0;
    if (heldCarriageReturn_) start[held++] = kCarriageReturn;
    const long got = ReadSome(file_, start + held, bufferSize_ - held);
    if (got <= 0) {
      // End of file or a read error: the text ends here; a held CR is delivered as itself.
      ended_ = true;
      heldCarriageReturn_ = false;
      return {start, start + held};
    }
    const std::size_t delivered = Translate(start, held + static_cast<std::size_t>(got));
    if (delivered > 0) return {start, start + delivered};
  }
  return {nullptr, nullptr};
}

std::size_t TextModeReader::File::Translate(char* begin, std::size_t count) {
  if (const void* stop = std::memchr(begin, kEndOfText, count)) {
    count = static_cast<std::size_t>(static_cast<const char*>(stop) - begin);
    ended_ = true;
  }
  heldCarriageReturn_ = false;
  if (!ended_ && count > 0 && begin[count - 1] == kCarriageReturn) {
    heldCarriageReturn_ = true;  // its partner, if any, is in the next chunk
    --count;
  }
  // Drop each CR that stands right before an LF, compacting in place.
  char* out = static_cast<char*>(std::memchr(begin, kCarriageReturn, count));
  if (out == nullptr) return count;
  const char* const end = begin + count;
  const char* in = out;
  while (in < end) {
    // in points at a CR.
    if (in + 1 < end && in[1] == kLineFeed) {
      ++in;  // the CR goes; the LF is copied with the run below
    }
    const char* nextCr = static_cast<const char*>(std::memchr(in + 1, kCarriageReturn, static_cast<std::size_t>(end - in - 1)));
    const char* runEnd = nextCr ? nextCr : end;
    const std::size_t run = static_cast<std::size_t>(runEnd - in);
    std::memmove(out, in, run);
    out += run;
    in = runEnd;
  }
  return static_cast<std::size_t>(out - begin);
}

}  // namespace sys
