// What loading a file into the box must give, worked out the plain way, without the reader, the
// loader or the control: the fuzz target's reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ColorRef.h"

class MarkedTextModel {
 public:
  static constexpr sys::ColorRef kDefault = 0x000000;
  static constexpr sys::ColorRef kBlue = 0xFF0000;
  static constexpr sys::ColorRef kRed = 0x0000FF;
  static constexpr sys::ColorRef kGreen = 0x008000;

  static bool IsLoaderColor(sys::ColorRef color) {
    return color == kDefault || color == kBlue || color == kRed || color == kGreen;
  }

  // The bytes a text-mode stream delivers from file: everything before the first Ctrl-Z, with the
  // CR of every CR LF pair dropped.
  static std::string Delivered(std::string_view file);

  // Loads delivered into a box holding at most limit bytes: each byte at the next position, the
  // colour switching at every marker A, B or C (the marker included), a NUL taking a position
  // but no place in the text, and reading stopping once the box is full or after the byte at
  // lastPosition.
  MarkedTextModel(std::string_view delivered, std::size_t limit, std::int32_t lastPosition);

  const std::string& Text() const { return text_; }
  const std::vector<sys::ColorRef>& Colors() const { return colors_; }
  // How many delivered bytes loading takes before it stops.
  std::size_t Consumed() const { return consumed_; }

 private:
  std::string text_;
  std::vector<sys::ColorRef> colors_;  // one per byte of text_
  std::size_t consumed_ = 0;
};
