// The formats of a text as runs: each run gives one format index to the positions from its start
// to the next run's start. Appending in the format of the text's end costs nothing but a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TrivialVector.h"

namespace sys {

class FormatRuns {
 public:
  using Format = std::uint8_t;
  // A stretch of one format, as Extract gives it and Insert takes it.
  struct Piece {
    std::size_t length;
    Format format;
    friend bool operator==(const Piece&, const Piece&) = default;
  };

  std::size_t Length() const { return length_; }
  std::size_t RunCount() const { return runs_.size(); }

  // The format at position, which must be below Length().
  Format At(std::size_t position) const {
    if (position >= runs_.back().start) return runs_.back().format;  // the end of the text: most asked
    return RunAt(position)->format;
  }

  // Inserts count positions of format at position (at most Length()).
  void Insert(std::size_t position, std::size_t count, Format format) {
    if (position == length_ && count > 0) {  // appending, as loading does
      if (runs_.empty() || runs_.back().format != format) runs_.push_back({static_cast<std::uint32_t>(length_), format});
      length_ += count;
      return;
    }
    InsertPieces(position, {{count, format}});
  }
  // Inserts the pieces, one after the other, at position (at most Length()).
  void InsertPieces(std::size_t position, const std::vector<Piece>& pieces);
  // Removes the positions in [begin, end), clamped to Length().
  void Erase(std::size_t begin, std::size_t end);
  // Gives [begin, end) (clamped) the format.
  void Set(std::size_t begin, std::size_t end, Format format);
  // The formats of [begin, end) (clamped), in order.
  std::vector<Piece> Extract(std::size_t begin, std::size_t end) const;

  // Calls onRun(from, to, format) for each stretch of one format within [begin, end).
  template <class OnRun>
  void ForEach(std::size_t begin, std::size_t end, OnRun&& onRun) const {
    if (end > length_) end = length_;
    if (begin >= end) return;
    for (auto run = RunAt(begin); run != runs_.end() && run->start < end; ++run) {
      const std::size_t next = run + 1 != runs_.end() ? (run + 1)->start : length_;
      onRun(run->start > begin ? run->start : begin, next < end ? next : end, run->format);
    }
  }

 private:
  // Packed: marked text has a run every dozen bytes or so, and five bytes a run instead of eight
  // keep the runs at a third of the text's size rather than two thirds.
  struct [[gnu::packed]] Run {
    std::uint32_t start;  // positions stay below 2^32: the control's text limit sees to it
    Format format;
  };
  static_assert(sizeof(Run) == 5);
  using Iterator = const Run*;

  Iterator RunAt(std::size_t position) const;
  // Makes a run start at position (0 < position < Length()); returns the index of the run that
  // starts there, or the number of runs for position == Length().
  std::size_t SplitAt(std::size_t position);
  void Shift(std::size_t firstRun, std::ptrdiff_t by);
  // Joins the run at index with the one before it when they have one format.
  void JoinAt(std::size_t index);

  TrivialVector<Run> runs_;  // by start, the first at 0; neighbours differ in format
  std::size_t length_ = 0;
};

}  // namespace sys
