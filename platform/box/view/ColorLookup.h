// What a clipboard format writes for each colour of its table, found at every colour change: a box
// with a colour per character asks once a character, so the last colours asked for are kept at hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "ColorRef.h"

namespace box {

template <typename Value>
class ColorLookup {
 public:
  // Adds color with value unless color is there already; returns whether it was added.
  bool Add(sys::ColorRef color, Value value) { return values_.emplace(color, std::move(value)).second; }
  std::size_t Size() const { return values_.size(); }

  // color's value; throws std::invalid_argument when color was never added.
  const Value& Of(sys::ColorRef color) const {
    Recent& recent = recent_[Slot(color)];
    if (recent.value && recent.color == color) return *recent.value;
    const auto found = values_.find(color);
    if (found == values_.end()) throw std::invalid_argument("a colour not in the format's colour table");
    recent = {color, &found->second};
    return found->second;
  }

 private:
  struct Recent {
    sys::ColorRef color = 0;
    const Value* value = nullptr;
  };
  static constexpr std::size_t kRecent = 16;

  static std::size_t Slot(sys::ColorRef color) { return (static_cast<std::uint32_t>(color) * 0x9E3779B1u) >> 28; }

  std::unordered_map<sys::ColorRef, Value> values_;  // node-based: the recent pointers stay valid
  mutable std::array<Recent, kRecent> recent_{};
};

}  // namespace box
