// Ascending text positions that edits shift in one step: an edit that moves every entry after it
// changes one pending step instead of the entries, so its cost is that of the distance from the
// last edit, not of the text after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "BlockBuffer.h"

namespace box {

// Entry is trivially copyable, with a std::uint32_t member `start`: the position it stands for.
// The entries sit in blocks, so that adding or removing one anywhere moves at most a block's
// entries. Those from stepIndex_ on are stored less step_, which is added as they are read.
template <class Entry, std::size_t kBlockBytes = kDefaultBlockBytes>
class SteppedPositions {
 public:
  std::size_t Size() const { return entries_.Length(); }
  bool Empty() const { return entries_.Length() == 0; }

  // The entry at index (below Size()), its start the real position.
  Entry At(std::size_t index) const {
    Entry entry = entries_.At(index);
    if (index >= stepIndex_) entry.start += step_;
    return entry;
  }
  std::size_t StartAt(std::size_t index) const { return At(index).start; }
  Entry Back() const { return At(Size() - 1); }

  // Replaces the entry at index; its start must keep the order.
  void Set(std::size_t index, Entry entry) {
    if (index >= stepIndex_) entry.start -= step_;
    entries_.Set(index, entry);
  }

  // Adds entry before index (at most Size()); its start must keep the order.
  void Insert(std::size_t index, Entry entry) {
    if (index < stepIndex_) {
      ++stepIndex_;
    } else {
      entry.start -= step_;
    }
    entries_.InsertOne(index, entry);
  }
  // Adds entry after the last; its start must keep the order. Every entry lies before the end,
  // so the new one is stored less the step.
  void Append(Entry entry) {
    entry.start -= step_;
    entries_.Append(entry);
  }

  // Adds copies of other's entries [first, last) before index, each start moved by offset; the
  // starts must keep the order, and other is another object. Costs a copy and a pass over the
  // copies, however many follow.
  void InsertFrom(std::size_t index, const SteppedPositions& other, std::size_t first, std::size_t last, std::ptrdiff_t offset) {
    if (first >= last) return;
    const std::size_t count = last - first;
    entries_.InsertFrom(index, other.entries_, first, last);
    // From other's stored starts to this one's: other's step where it applies, the offset, and
    // this one's step taken off where the copies fall behind it.
    auto adjust = static_cast<std::uint32_t>(offset);
    if (index < stepIndex_) {
      stepIndex_ += count;
    } else {
      adjust -= step_;
    }
    const std::size_t unstepped = std::clamp(other.stepIndex_, first, last) - first;  // copies before other's step
    AddTo(index, index + unstepped, adjust);
    AddTo(index + unstepped, index + count, adjust + other.step_);
  }

  // Removes the entries in [first, last).
  void Erase(std::size_t first, std::size_t last) {
    if (first >= last) return;
    entries_.Erase(first, last);
    if (stepIndex_ >= last) {
      stepIndex_ -= last - first;
    } else if (stepIndex_ > first) {
      stepIndex_ = first;
    }
  }

  // Adds delta to the start of every entry from index on. Costs the entries between index and the
  // last such shift, or those after it where that is fewer.
  void Shift(std::size_t index, std::ptrdiff_t delta) {
    const auto by = static_cast<std::uint32_t>(delta);
    if (index >= Size() || by == 0) return;
    if (step_ != 0) {
      if (index >= stepIndex_) {
        AddTo(stepIndex_, index, step_);  // these no longer move with the step: make it theirs
      } else if (stepIndex_ - index <= Size() - stepIndex_) {
        AddTo(index, stepIndex_, 0u - step_);  // these join the step
      } else {
        AddTo(stepIndex_, Size(), step_);  // cheaper to settle the step and start a new one
        step_ = 0;
      }
    }
    stepIndex_ = index;
    step_ += by;
  }

  // The first index whose start is position or after it (Size() if none).
  std::size_t FirstFrom(std::size_t position) const {
    return Search([position](std::size_t start) { return start < position; });
  }
  // The first index whose start is after position (Size() if none).
  std::size_t FirstAfter(std::size_t position) const {
    return Search([position](std::size_t start) { return start <= position; });
  }

 private:
  // The first index whose start does not satisfy before, which holds for a prefix of the entries.
  template <class Before>
  std::size_t Search(Before before) const {
    return entries_.PartitionPoint([&](std::size_t index, const Entry& entry) {
      return before(std::size_t{entry.start + (index >= stepIndex_ ? step_ : 0u)});
    });
  }

  void AddTo(std::size_t first, std::size_t last, std::uint32_t delta) {
    if (delta == 0) return;
    entries_.Transform(first, last, [delta](Entry& entry) { entry.start += delta; });
  }

  BlockBuffer<Entry, kBlockBytes> entries_;
  std::size_t stepIndex_ = 0;
  std::uint32_t step_ = 0;  // modulo 2^32, as the stored starts are
};

}  // namespace box
