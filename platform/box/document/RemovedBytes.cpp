// What a change removed, read from the blocks that keep it.
#include "RemovedBytes.h"

#include <algorithm>

namespace box {

const RemovedBytes& RemovedBytes::None() {
  static const BlockBuffer<TextByte> kNoBytes;
  static const FormatRuns kNoFormats;
  static const ColorPalette kNoColors(0);
  static const RemovedBytes kNone(kNoBytes, 0, 0, kNoFormats, 0, kNoColors);
  return kNone;
}

void RemovedBytes::CopyBytes(std::size_t begin, std::size_t end, std::string& out) const {
  end = std::min(end, length_);
  if (begin >= end) return;
  // Appended span by span: resizing first would write every byte twice, and a removed text may
  // be hundreds of megabytes.
  out.reserve(out.size() + (end - begin));
  bytes_.ForEachSpan(from_ + begin, from_ + end, [&out](const TextByte* first, std::size_t count) {
    out.append(reinterpret_cast<const char*>(first), count);
  });
}

void RemovedBytes::ForEachColorRun(std::size_t begin, std::size_t end, const OnRun& onRun) const {
  end = std::min(end, length_);
  formats_.ForEach(formatsFrom_ + begin, formatsFrom_ + end, [&](std::size_t from, std::size_t to, FormatRuns::Format format) {
    onRun(from - formatsFrom_, to - formatsFrom_, palette_.ColorOf(format));
  });
}

}  // namespace box
