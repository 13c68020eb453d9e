// The loader's input over a text-mode reader, counting the bytes it hands out so that a check
// can tell how far the loader read.
#pragma once

#include <cstddef>

#include "TextModeReader.h"

class CountingInput {
 public:
  explicit CountingInput(sys::TextModeReader& reader) : reader_(reader) {}

  // As TextModeReader::Get.
  int Get() {
    const int next = reader_.Get();
    if (next >= 0) ++delivered_;
    return next;
  }

  std::size_t Delivered() const { return delivered_; }

 private:
  sys::TextModeReader& reader_;
  std::size_t delivered_ = 0;
};
