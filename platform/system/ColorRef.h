// The system's RGB colour value: 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstdint>

namespace sys {

using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return ColorRef{red} | (ColorRef{green} << 8) | (ColorRef{blue} << 16);
}
constexpr std::uint8_t RedOf(ColorRef color) { return color & 0xFF; }
constexpr std::uint8_t GreenOf(ColorRef color) { return (color >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(ColorRef color) { return (color >> 16) & 0xFF; }

}  // namespace sys
