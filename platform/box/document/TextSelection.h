// The control's selection, [Start(), End()), and the format text inserted there takes.
#pragma once

#include <algorithm>
#include <cstddef>

#include "Document.h"
#include "FormatRuns.h"
#include "RichEditChange.h"

namespace box {

class TextSelection {
 public:
  using Format = FormatRuns::Format;

  std::size_t Start() const { return start_; }
  std::size_t End() const { return end_; }
  ByteRange Range() const { return {start_, end_}; }
  bool Empty() const { return start_ == end_; }
  // The format an insertion takes until program code sets another (SetInsertionFormat) or the
  // selection moves: that of the character before the insertion point (see
  // Document::FormatOfRange).
  Format InsertionFormat() const { return insertionFormat_; }
  void SetInsertionFormat(Format format) { insertionFormat_ = format; }

  // The selection becomes range, within document's text, and the insertion point takes the
  // format there.
  void Select(ByteRange range, const Document& document) {
    start_ = std::min(range.start, document.Length());
    end_ = std::min(std::max(range.end, start_), document.Length());
    insertionFormat_ = document.FormatOfRange(start_, end_);
  }
  // An insertion point at position, its format kept: where loading's appends left it.
  void CollapseTo(std::size_t position) { start_ = end_ = position; }

 private:
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  Format insertionFormat_{0};
};

}  // namespace box
