// The formats of a text as runs: each run gives one format index to the positions from its start
// to the next run's start. Appending in the format of the text's end costs nothing but a count;
// an edit anywhere costs the runs it touches, not those after it (they move in one step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OffsetPositions.h"

namespace box {

// A copy shares the runs' memory with the original (see BlockBuffer): taking one costs little
// however many runs there are.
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
  std::size_t RunCount() const { return runs_.Size(); }
  // The runs that hold some of [begin, end) (end at most Length()).
  std::size_t RunCountIn(std::size_t begin, std::size_t end) const {
    return begin < end ? RunAt(end - 1) - RunAt(begin) + 1 : 0;
  }

  // The format at position, which must be below Length().
  Format At(std::size_t position) const {
    if (position >= lastStart_) return static_cast<Format>(lastFormat_);  // the end of the text: most asked
    return runs_.At(RunAt(position)).format;
  }

  // Inserts count positions of format at position (at most Length()).
  void Insert(std::size_t position, std::size_t count, Format format) {
    if (count == 0) return;
    if (position == length_) {  // appending, as loading does
      if (lastFormat_ != format) StartRun(format);
      length_ += count;
      return;
    }
    InsertPieces(position, {{count, format}});
  }
  // Appends one position of format: loading's case, a compare and a count.
  void AppendOne(Format format) {
    if (lastFormat_ != format) [[unlikely]] StartRun(format);
    ++length_;
  }
  // Whether the last run has format (false without runs): appending in it starts no run.
  bool EndsIn(Format format) const { return lastFormat_ == format; }
  // Lengthens the last run to end at length (at least Length()); there must be a run unless
  // length is Length().
  void LengthenLastTo(std::size_t length) { length_ = length; }
  // Lengthens the last run to end at length (at least Length()), then appends one position of
  // format, which the last run must not have: a run of its own. Loading's marker, inline.
  void AppendRun(std::size_t length, Format format) {
    runs_.Append({static_cast<std::uint32_t>(length), format});
    lastStart_ = static_cast<std::uint32_t>(length);
    lastFormat_ = format;
    length_ = length + 1;
  }
  // Inserts the pieces, one after the other, at position (at most Length()).
  void InsertPieces(std::size_t position, const std::vector<Piece>& pieces);
  // Inserts the formats of other, as they stand, at position (at most Length()).
  void InsertRuns(std::size_t position, const FormatRuns& other);
  // The formats of [begin, end) (clamped), as runs of their own starting at 0.
  FormatRuns Slice(std::size_t begin, std::size_t end) const;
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
    const std::size_t count = runs_.Size();
    std::size_t index = RunAt(begin);
    for (Run run = runs_.At(index); index < count && run.start < end; ++index) {
      const Run next = index + 1 < count ? runs_.At(index + 1) : Run{static_cast<std::uint32_t>(length_), 0};
      onRun(run.start > begin ? run.start : begin, next.start < end ? next.start : end, run.format);
      run = next;
    }
  }

 private:
  struct Run {
    std::uint32_t start;  // positions stay below 2^31: the control's text limit sees to it
    Format format;
    // Stored as three bytes: marked text has a run every dozen bytes or so, and three bytes a run
    // keep the runs at a sixth of the text's size or less.
    struct [[gnu::packed]] Stored {
      std::uint16_t offset;  // from the start of its chunk's first run
      Format format;
    };
    static Stored Store(const Run& run, std::uint16_t offset) { return {offset, run.format}; }
    static Run Load(const Stored& stored, std::uint32_t base) { return {base + stored.offset, stored.format}; }
  };
  static_assert(sizeof(Run::Stored) == 3);

  // The index of the run holding position (below Length()).
  std::size_t RunAt(std::size_t position) const {
    const std::size_t after = runs_.FirstAfter(position);
    return after == 0 ? 0 : after - 1;
  }
  // Makes a run start at position (0 < position < Length()); returns the index of the run that
  // starts there, or the number of runs for position == Length().
  std::size_t SplitAt(std::size_t position);
  // Inserts count positions of format at position (at most Length()) by lengthening the run
  // they join, when it has that format: typing's case, which then adds and removes no run.
  // False, changing nothing, otherwise.
  bool Lengthen(std::size_t position, std::size_t count, Format format);
  // Joins the run at index with the one before it when they have one format.
  void JoinAt(std::size_t index);

  // Starts a run of format at the end; out of line where appending inline should stay short.
  [[gnu::noinline]] void StartRun(Format format) { AddRun(format); }
  void AddRun(Format format) {
    runs_.Append({static_cast<std::uint32_t>(length_), format});
    lastStart_ = static_cast<std::uint32_t>(length_);
    lastFormat_ = format;
  }
  // The last run again, where appending and asking at the end find it without the step.
  void RememberLast() {
    if (runs_.Empty()) {
      lastStart_ = 0;
      lastFormat_ = kNoFormat;
      return;
    }
    const Run last = runs_.Back();
    lastStart_ = last.start;
    lastFormat_ = last.format;
  }

  OffsetPositions<Run> runs_;  // by start, the first at 0; neighbours differ in format
  std::uint32_t lastStart_ = 0;  // the last run's start (0 without runs)
  // The last run's format, or kNoFormat while there are no runs: appending tells whether it starts
  // a run with one compare.
  static constexpr std::uint16_t kNoFormat = 0x100;
  std::uint16_t lastFormat_ = kNoFormat;
  std::size_t length_ = 0;
};

}  // namespace box
