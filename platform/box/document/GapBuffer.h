// A gap buffer: a contiguous array with a movable hole, so that insertions at one place in a row,
// above all appending at the end, cost amortized O(1) per element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace sys {

template <class T>
class GapBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t Length() const { return length_; }

  // Element at index; index must be below Length().
  T At(std::size_t index) const { return index < gapStart_ ? data_[index] : data_[index + GapLength()]; }

  // Sets the element at index; index must be below Length().
  void Set(std::size_t index, T value) {
    (index < gapStart_ ? data_[index] : data_[index + GapLength()]) = value;
  }

  // Inserts value at index (clamped to Length()). Costs a store when index is where the last
  // insertion ended, as it is when elements are added one after the other.
  void InsertOne(std::size_t index, T value) {
    if (index == gapStart_ && length_ < capacity_) {
      data_[gapStart_++] = value;
      ++length_;
      return;
    }
    *OpenHole(index, 1) = value;
  }

  // Inserts count elements read from source at index (clamped to Length()).
  void Insert(std::size_t index, const T* source, std::size_t count) {
    // memcpy wants real addresses even for no bytes, and a buffer that never grew has none.
    if (count == 0) return;
    T* hole = OpenHole(index, count);
    std::memcpy(hole, source, count * sizeof(T));  // source may be bytes of another type
  }

  // Opens room for count elements at index (clamped to Length()) and returns it, to be written.
  T* InsertUninitialized(std::size_t index, std::size_t count) { return OpenHole(index, count); }

  // Removes the elements in [begin, end), both clamped to Length(). The gap moves to whichever
  // end of the range is nearer, so that removing everything, or what stands just before or
  // after the gap, moves nothing.
  void Erase(std::size_t begin, std::size_t end) {
    end = std::min(end, length_);
    if (begin >= end) return;
    if (end <= gapStart_) {
      MoveGapTo(end);
    } else if (begin > gapStart_) {
      MoveGapTo(begin);
    }
    // The range now borders the gap or straddles it: the gap swallows it.
    gapStart_ = begin;
    length_ -= end - begin;
  }

  // Calls change(element) on each element in [begin, end) (end at most Length()), in place.
  template <class Change>
  void Transform(std::size_t begin, std::size_t end, Change&& change) {
    T* data = data_.get();
    for (std::size_t i = begin; i < std::min(end, gapStart_); ++i) change(data[i]);
    for (std::size_t i = std::max(begin, gapStart_); i < end; ++i) change(data[i + GapLength()]);
  }

  // Calls onSpan(first, count) for the one or two stretches of memory that hold [begin, end)
  // (end at most Length()), in order, without moving the gap.
  template <class OnSpan>
  void ForEachSpan(std::size_t begin, std::size_t end, OnSpan&& onSpan) const {
    if (begin >= end) return;
    const T* data = data_.get();
    if (begin < gapStart_) {
      const std::size_t before = std::min(end, gapStart_) - begin;
      onSpan(data + begin, before);
      begin += before;
    }
    if (begin < end) onSpan(data + begin + GapLength(), end - begin);
  }

  // Copies the elements in [begin, end) (end at most Length()) to out, without moving the gap.
  void CopyOut(std::size_t begin, std::size_t end, T* out) const {
    ForEachSpan(begin, end, [&out](const T* first, std::size_t count) {
      std::memcpy(out, first, count * sizeof(T));
      out += count;
    });
  }

  // Removes every element and gives the memory back.
  void Release() {
    data_.reset();
    capacity_ = length_ = gapStart_ = 0;
  }

 private:
  std::size_t GapLength() const { return capacity_ - length_; }

  // Out of line: the inline insertions that need more than a store stay short.
  [[gnu::noinline]] T* OpenHole(std::size_t index, std::size_t count) {
    index = std::min(index, length_);
    if (count > GapLength()) Grow(count);
    MoveGapTo(index);
    gapStart_ += count;
    length_ += count;
    return data_.get() + index;
  }

  void MoveGapTo(std::size_t index) {
    if (index == gapStart_) return;
    const std::size_t gap = GapLength();
    T* data = data_.get();
    if (index < gapStart_) {
      std::memmove(data + index + gap, data + index, (gapStart_ - index) * sizeof(T));
    } else {
      std::memmove(data + gapStart_, data + gapStart_ + gap, (index - gapStart_) * sizeof(T));
    }
    gapStart_ = index;
  }

  // Grows by half again, by an eighth once large (at least by needed), keeping the gap where it
  // is. realloc can extend the block in place, or (for a large one) move its pages without
  // copying them, so a large block may grow in small steps and waste little; only the part after
  // the gap is moved by hand, and when appending there is none.
  void Grow(std::size_t needed) {
    constexpr std::size_t kLargeBytes = std::size_t{8} << 20;
    const std::size_t step = capacity_ * sizeof(T) < kLargeBytes ? capacity_ / 2 : capacity_ / 8;
    const std::size_t capacity = std::max({capacity_ + step, capacity_ + needed, std::size_t{64}});
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    T* const data = static_cast<T*>(std::realloc(data_.get(), capacity * sizeof(T)));
    if (data == nullptr) throw std::bad_alloc();  // the old block is still there, untouched
    (void)data_.release();
    data_.reset(data);
    const std::size_t tail = length_ - gapStart_;
    if (tail > 0) std::memmove(data + capacity - tail, data + capacity_ - tail, tail * sizeof(T));
    capacity_ = capacity;
  }

  struct Free {
    void operator()(T* data) const { std::free(data); }
  };

  std::unique_ptr<T[], Free> data_;  // from malloc, so that it can grow with realloc
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  std::size_t gapStart_ = 0;
};

}  // namespace sys
