// The colours of a text on the screen as runs over its UTF-16 units, kept in step with edits:
// text typed in takes the colour of the character before it, as the control's rule has it.
#pragma once

#include <cstddef>
#include <vector>

#include "RichEditControl.h"

namespace sys {

class ScreenColorRuns {
 public:
  // runs as DecodeForScreen gives them for a text of length units (first at 0, or none for an
  // empty text); defaultColor is what an empty text gives to text typed into it.
  ScreenColorRuns(std::vector<ColorRun> runs, std::size_t length, ColorRef defaultColor);

  std::size_t Length() const { return length_; }
  ColorRef DefaultColor() const { return defaultColor_; }

  // The colour of the unit at position; the default where there is no text.
  ColorRef ColorAt(std::size_t position) const;

  // Calls onRun(start, length, color) for each stretch of one colour within [begin, end).
  template <class OnRun>
  void ForEachRun(std::size_t begin, std::size_t end, OnRun&& onRun) const;

  // The text changed at position: removed units went, added units came in their place. The
  // added units take the colour of the first removed unit, or else of the unit before position,
  // or else of the first unit, or else the default.
  void Replace(std::size_t position, std::size_t removed, std::size_t added);

  const std::vector<ColorRun>& Runs() const { return runs_; }

 private:
  std::vector<ColorRun>::const_iterator RunAt(std::size_t position) const;

  std::vector<ColorRun> runs_;  // ordered by start, no two adjacent runs of one colour
  std::size_t length_;          // units covered; the last run ends here
  ColorRef defaultColor_;
};

template <class OnRun>
void ScreenColorRuns::ForEachRun(std::size_t begin, std::size_t end, OnRun&& onRun) const {
  end = end < length_ ? end : length_;
  if (begin >= end) return;
  for (auto run = RunAt(begin); run != runs_.end() && run->start < end; ++run) {
    const std::size_t from = run->start > begin ? run->start : begin;
    const std::size_t next = run + 1 != runs_.end() ? (run + 1)->start : length_;
    const std::size_t to = next < end ? next : end;
    if (from < to) onRun(from, to - from, run->color);
  }
}

}  // namespace sys
