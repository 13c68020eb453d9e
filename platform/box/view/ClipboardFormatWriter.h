// What a clipboard format makes of copied text: characters in, each with its colour, and the
// format's bytes handed out in pieces, so that a large copy never needs its whole form at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ColorRef.h"

namespace box {

class ClipboardFormatWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit ClipboardFormatWriter(Sink sink) : sink_(std::move(sink)) {}
  virtual ~ClipboardFormatWriter() = default;
  ClipboardFormatWriter(const ClipboardFormatWriter&) = delete;
  ClipboardFormatWriter& operator=(const ClipboardFormatWriter&) = delete;

  // The next character (a whole code point), with the colour of its first byte.
  virtual void Add(char32_t character, sys::ColorRef color) = 0;
  // The same, with the code page's bytes the character was decoded from (empty where it shares
  // them with the code point before it); a format that can use them overrides this.
  virtual void AddDecoded(char32_t character, sys::ColorRef color, std::string_view bytes) {
    (void)bytes;
    Add(character, color);
  }
  // After the last character: the format's closing, and every byte not handed out yet.
  virtual void Finish() = 0;

 protected:
  // Where a writer puts its bytes; they go to the sink a piece at a time.
  std::string& Out() { return out_; }
  // Hands out what was written once it is a piece's worth.
  void FlushIfFull() {
    if (out_.size() >= kPiece) Flush();
  }
  void Flush() {
    if (out_.empty()) return;
    sink_(out_);
    out_.clear();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  Sink sink_;
  std::string out_;
};

}  // namespace box
