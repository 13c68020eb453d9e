// A stretch of the control's text and colours as they stood when it was taken, sharing the
// control's memory: the control copies a block a snapshot shares before it changes it, so taking
// a snapshot costs a table entry per block however long the stretch, and it reads the same after
// the control changed or went away.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "BlockBuffer.h"
#include "ColorRef.h"
#include "FormatRuns.h"

namespace box {

// A byte of the control's text. The control's buffer holds these rather than plain chars: a store
// of a char may change any object, so after each one the compiler would have to read the buffers'
// positions and sizes anew.
enum class TextByte : char {};

class TextSnapshot {
 public:
  TextSnapshot() = default;
  // [begin, begin + length) of a text whose bytes are bytes's from bytesFrom on (bytes at begin
  // stands at bytesFrom + 0, ...), and whose formats are formats's from begin on, each format an
  // index into palette.
  TextSnapshot(BlockBuffer<TextByte> bytes, std::size_t bytesFrom, FormatRuns formats, std::size_t begin, std::size_t length,
               std::vector<sys::ColorRef> palette)
      : bytes_(std::move(bytes)),
        bytesFrom_(bytesFrom),
        formats_(std::move(formats)),
        begin_(begin),
        length_(length),
        palette_(std::move(palette)) {}

  std::size_t Length() const { return length_; }

  // Calls onSpan(first, count) for the stretches of memory that hold [from, to) (to at most
  // Length()), in order.
  template <class OnSpan>
  void ForEachSpan(std::size_t from, std::size_t to, OnSpan&& onSpan) const {
    bytes_.ForEachSpan(bytesFrom_ + from, bytesFrom_ + to,
                       [&onSpan](const TextByte* first, std::size_t count) { onSpan(reinterpret_cast<const char*>(first), count); });
  }
  // Copies the bytes of [from, to) (to at most Length()) to out.
  void CopyBytes(std::size_t from, std::size_t to, char* out) const {
    bytes_.CopyOut(bytesFrom_ + from, bytesFrom_ + to, reinterpret_cast<TextByte*>(out));
  }

  // Calls onRun(from, to, color) for each stretch of one colour within [from, to).
  template <class OnRun>
  void ForEachColorRun(std::size_t from, std::size_t to, OnRun&& onRun) const {
    to = std::min(to, length_);
    formats_.ForEach(begin_ + from, begin_ + to, [&](std::size_t runFrom, std::size_t runTo, FormatRuns::Format format) {
      onRun(runFrom - begin_, runTo - begin_, palette_[format]);
    });
  }
  // The colour runs that hold some of the stretch.
  std::size_t ColorRunCount() const { return formats_.RunCountIn(begin_, begin_ + length_); }
  // The most colours the stretch can have.
  std::size_t ColorCountBound() const { return palette_.size(); }
  // The colours of the stretch, each once, in the order they first come.
  std::vector<sys::ColorRef> Colors() const {
    std::vector<sys::ColorRef> colors;
    std::array<bool, 256> seen{};
    static_assert(sizeof(FormatRuns::Format) == 1);
    formats_.ForEach(begin_, begin_ + length_, [&](std::size_t, std::size_t, FormatRuns::Format format) {
      if (!seen[format]) {
        seen[format] = true;
        colors.push_back(palette_[format]);
      }
    });
    return colors;
  }

 private:
  BlockBuffer<TextByte> bytes_;  // shares the control's blocks that hold the stretch
  std::size_t bytesFrom_ = 0;    // where the stretch starts in bytes_
  FormatRuns formats_;           // shares the control's runs, all of them
  std::size_t begin_ = 0;        // where the stretch starts in formats_
  std::size_t length_ = 0;
  std::vector<sys::ColorRef> palette_;
};

}  // namespace box
