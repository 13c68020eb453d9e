// A vector of trivially copyable elements that grows with realloc: a large one grows in place or
// has its pages moved, never copied, so growing never holds the old and the new block at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace sys {

template <class T>
class TrivialVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  using iterator = T*;
  using const_iterator = const T*;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }
  T& operator[](std::size_t index) { return data_.get()[index]; }
  const T& operator[](std::size_t index) const { return data_.get()[index]; }
  T& back() { return data_.get()[size_ - 1]; }
  const T& back() const { return data_.get()[size_ - 1]; }

  void push_back(const T& value) {
    if (size_ == capacity_) Grow(1);
    data_.get()[size_++] = value;
  }

  // Inserts [first, last) before position; returns where the first of them went.
  template <class Input>
  T* insert(const T* position, Input first, Input last) {
    const auto index = static_cast<std::size_t>(position - data_.get());
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    if (count == 0) return data_.get() + index;
    if (size_ + count > capacity_) Grow(count);
    T* at = data_.get() + index;
    std::memmove(static_cast<void*>(at + count), at, (size_ - index) * sizeof(T));
    std::copy(first, last, at);
    size_ += count;
    return at;
  }
  T* insert(const T* position, const T& value) { return insert(position, &value, &value + 1); }

  // Removes [first, last); returns where the element after them now stands.
  T* erase(const T* first, const T* last) {
    T* at = data_.get() + (first - data_.get());
    if (first == last) return at;  // memmove wants real addresses even for nothing, and an empty vector has none
    const auto count = static_cast<std::size_t>(last - first);
    std::memmove(static_cast<void*>(at), last, static_cast<std::size_t>(end() - last) * sizeof(T));
    size_ -= count;
    return at;
  }
  T* erase(const T* position) { return erase(position, position + 1); }

 private:
  void Grow(std::size_t needed) {
    const std::size_t capacity = std::max({capacity_ + capacity_ / 2, capacity_ + needed, std::size_t{16}});
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    T* const data = static_cast<T*>(std::realloc(data_.get(), capacity * sizeof(T)));
    if (data == nullptr) throw std::bad_alloc();  // the old block is still there, untouched
    (void)data_.release();
    data_.reset(data);
    capacity_ = capacity;
  }

  struct Free {
    void operator()(T* data) const { std::free(data); }
  };

  std::unique_ptr<T[], Free> data_;  // from malloc, so that it can grow with realloc
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sys
