// What a change removed, as its record shows it: a stretch of bytes kept in blocks, with their
// formats, read where they lie for as long as the change is being told.
#pragma once

#include <cstddef>
#include <string>

#include "BlockBuffer.h"
#include "ColorPalette.h"
#include "FormatRuns.h"
#include "RichEditChange.h"
#include "TextSnapshot.h"

namespace box {

class RemovedBytes final : public RemovedText {
 public:
  // [from, from + length) of bytes, whose formats are formats's from formatsFrom on. All are
  // read, not copied: they must outlive this.
  RemovedBytes(const BlockBuffer<TextByte>& bytes, std::size_t from, std::size_t length, const FormatRuns& formats,
               std::size_t formatsFrom, const ColorPalette& palette)
      : bytes_(bytes), from_(from), length_(length), formats_(formats), formatsFrom_(formatsFrom), palette_(palette) {}

  // Nothing removed.
  static const RemovedBytes& None();

  std::size_t Length() const override { return length_; }
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const override;
  void ForEachColorRun(std::size_t begin, std::size_t end, const OnRun& onRun) const override;

 private:
  const BlockBuffer<TextByte>& bytes_;
  std::size_t from_;
  std::size_t length_;
  const FormatRuns& formats_;
  std::size_t formatsFrom_;
  const ColorPalette& palette_;
};

}  // namespace box
