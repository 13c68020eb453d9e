// Format runs under insertions, removals and changes.
#include "FormatRuns.h"

#include <algorithm>

namespace box {

// The new run copies its holder's format, so two neighbours match until the caller joins them.
// With runs at 0 (A) and 10 (B), SplitAt(5) adds {5, A} as index 1 and returns 1.
std::size_t FormatRuns::SplitAt(std::size_t position) {
  if (position >= length_) return runs_.Size();
  const std::size_t index = RunAt(position);
  const Run run = runs_.At(index);
  if (run.start == position) return index;
  runs_.Insert(index + 1, Run{static_cast<std::uint32_t>(position), run.format});
  return index + 1;
}

// Restores the rule that neighbours differ, after a split, insertion or removal has brought two
// alike together.
void FormatRuns::JoinAt(std::size_t index) {
  if (index == 0 || index >= runs_.Size()) return;
  if (runs_.At(index - 1).format == runs_.At(index).format) runs_.Erase(index, index + 1);
}

// The pieces are first appended into runs of their own, which merges neighbouring pieces of one
// format and skips empty ones.
void FormatRuns::InsertPieces(std::size_t position, const std::vector<Piece>& pieces) {
  FormatRuns inserted;
  for (const Piece& piece : pieces) inserted.Insert(inserted.Length(), piece.length, piece.format);
  InsertRuns(position, inserted);
}

void FormatRuns::InsertRuns(std::size_t position, const FormatRuns& other) {
  if (other.length_ == 0) return;
  position = std::min(position, length_);
  // A single run in the format of the character before position only moves the later runs, with no
  // split and no join.
  if (other.runs_.Size() == 1 && Lengthen(position, other.length_, static_cast<Format>(other.lastFormat_))) return;
  const std::size_t index = SplitAt(position);
  runs_.Shift(index, static_cast<std::ptrdiff_t>(other.length_));
  const std::size_t count = other.runs_.Size();
  runs_.InsertFrom(index, other.runs_, 0, count, static_cast<std::ptrdiff_t>(position));
  length_ += other.length_;
  // The later seam is joined first, because joining at index can remove a run and move the later
  // seam down one index.
  JoinAt(index + count);
  JoinAt(index);
  RememberLast();
}

bool FormatRuns::Lengthen(std::size_t position, std::size_t count, Format format) {
  if (runs_.Empty()) return false;
  // The run holding the character before position takes the new positions. With runs at 0 (A) and
  // 10 (B), inserting 3 of A at 10 moves the B run to 13.
  const std::size_t index = RunAt(position > 0 ? position - 1 : 0);
  if (runs_.At(index).format != format) return false;
  runs_.Shift(index + 1, static_cast<std::ptrdiff_t>(count));
  length_ += count;
  RememberLast();
  return true;
}

FormatRuns FormatRuns::Slice(std::size_t begin, std::size_t end) const {
  FormatRuns slice;
  end = std::min(end, length_);
  if (begin >= end) return slice;
  // The run holding begin, cut to start there, then the later runs that start before end.
  const std::size_t first = RunAt(begin);
  // With runs at 0 (A), 10 (B) and 20 (C), Slice(5, 15) gives runs at 0 (A) and 5 (B), with length
  // 10.
  const std::size_t last = runs_.FirstFrom(end);
  slice.runs_.Append(Run{0, runs_.At(first).format});
  slice.runs_.InsertFrom(1, runs_, first + 1, last, -static_cast<std::ptrdiff_t>(begin));
  slice.length_ = end - begin;
  slice.RememberLast();
  return slice;
}

void FormatRuns::Erase(std::size_t begin, std::size_t end) {
  end = std::min(end, length_);
  if (begin >= end) return;
  const std::size_t first = SplitAt(begin);
  const std::size_t last = SplitAt(end);
  // With runs at 0 (A), 10 (B) and 20 (A), erasing [10, 20) drops the B run and moves the later A
  // to 10, and JoinAt then merges it into the first.
  runs_.Erase(first, last);
  runs_.Shift(first, -static_cast<std::ptrdiff_t>(end - begin));
  length_ -= end - begin;
  JoinAt(first);
  RememberLast();
}

void FormatRuns::Set(std::size_t begin, std::size_t end, Format format) {
  end = std::min(end, length_);
  if (begin >= end) return;
  const std::size_t first = SplitAt(begin);
  const std::size_t last = SplitAt(end);
  runs_.Erase(first + 1, last);
  runs_.Set(first, Run{static_cast<std::uint32_t>(begin), format});
  // Joined after, then before, for the same index reason as in InsertRuns.
  JoinAt(first + 1);
  JoinAt(first);
  RememberLast();
}

std::vector<FormatRuns::Piece> FormatRuns::Extract(std::size_t begin, std::size_t end) const {
  std::vector<Piece> pieces;
  ForEach(begin, end, [&](std::size_t from, std::size_t to, Format format) { pieces.push_back({to - from, format}); });
  return pieces;
}

}  // namespace box
