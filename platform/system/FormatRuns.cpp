// Format runs under insertions, removals and changes.
#include "FormatRuns.h"

#include <algorithm>

namespace sys {

// Finds the last run starting at or before position: with runs at 0, 5 and 9, position 7 gives
// upper_bound at the run at 9, and stepping back gives the run at 5. Only empty runs leave nothing
// to step back to.
FormatRuns::Iterator FormatRuns::RunAt(std::size_t position) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](std::size_t p, const Run& run) { return p < run.start; });
  return after == runs_.begin() ? after : after - 1;
}

std::size_t FormatRuns::SplitAt(std::size_t position) {
  if (position >= length_) return runs_.size();
  const auto run = RunAt(position);
  const auto index = static_cast<std::size_t>(run - runs_.begin());
  // Otherwise a new run copying this run's format is added; it matches its neighbour until a
  // caller's JoinAt merges it again.
  if (run->start == position) return index;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, Run{static_cast<std::uint32_t>(position), run->format});
  return index + 1;
}

void FormatRuns::Shift(std::size_t firstRun, std::ptrdiff_t by) {
  for (std::size_t i = firstRun; i < runs_.size(); ++i) {
    runs_[i].start = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(runs_[i].start) + by);
  }
}

void FormatRuns::JoinAt(std::size_t index) {
  if (index == 0 || index >= runs_.size()) return;
  if (runs_[index - 1].format == runs_[index].format) runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Zero-length pieces are skipped and neighbouring pieces of one format become a single run.
void FormatRuns::InsertPieces(std::size_t position, const std::vector<Piece>& pieces) {
  position = std::min(position, length_);
  std::vector<Run> added;
  std::size_t at = position;
  for (const Piece& piece : pieces) {
    if (piece.length == 0) continue;
    if (added.empty() || added.back().format != piece.format) added.push_back({static_cast<std::uint32_t>(at), piece.format});
    at += piece.length;
  }
  if (added.empty()) return;
  const std::size_t count = at - position;
  // Splitting before shifting keeps the run at position, and every later run, after the inserted
  // text. For runs {0,A},{5,B}, inserting 3 of B at 5 gives {0,A},{5,B},{8,B}.
  const std::size_t index = SplitAt(position);
  Shift(index, static_cast<std::ptrdiff_t>(count));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(index), added.begin(), added.end());
  length_ += count;
  // The join after the inserted runs comes first, because the join at index can erase a run and
  // move the later indices down by one.
  JoinAt(index + added.size());
  JoinAt(index);
}

void FormatRuns::Erase(std::size_t begin, std::size_t end) {
  end = std::min(end, length_);
  if (begin >= end) return;
  // When end equals Length(), SplitAt returns the run count, so every run from first on is erased.
  const std::size_t first = SplitAt(begin);
  const std::size_t last = SplitAt(end);
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
  Shift(first, -static_cast<std::ptrdiff_t>(end - begin));
  length_ -= end - begin;
  // The runs on each side of the removed range now touch, and may share a format.
  JoinAt(first);
}

void FormatRuns::Set(std::size_t begin, std::size_t end, Format format) {
  end = std::min(end, length_);
  if (begin >= end) return;
  const std::size_t first = SplitAt(begin);
  const std::size_t last = SplitAt(end);
  // Keeps only the first run of the range and gives it the new format.
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first) + 1, runs_.begin() + static_cast<std::ptrdiff_t>(last));
  runs_[first].format = format;
  JoinAt(first + 1);
  JoinAt(first);
}

std::vector<FormatRuns::Piece> FormatRuns::Extract(std::size_t begin, std::size_t end) const {
  std::vector<Piece> pieces;
  ForEach(begin, end, [&](std::size_t from, std::size_t to, Format format) { pieces.push_back({to - from, format}); });
  return pieces;
}

}  // namespace sys
