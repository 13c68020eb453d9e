// The class library's colour: an RGB value (0x00BBGGRR), or a system colour resolved through the
// desktop's palette, marked by the high bit and holding the system colour's index.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum TColor : std::int32_t {
  clBlack = 0x000000,
  clMaroon = 0x000080,
  clGreen = 0x008000,
  clNavy = 0x800000,
  clRed = 0x0000FF,
  clBlue = 0xFF0000,
  clWhite = 0xFFFFFF,
  clSilver = 0xC0C0C0,
  clWindow = static_cast<std::int32_t>(0x80000005),
  clWindowText = static_cast<std::int32_t>(0x80000008),
  clBtnFace = static_cast<std::int32_t>(0x8000000F),
  clDefault = 0x20000000,
};

// The system colours the program names, as their palette roles.
enum class SystemColor { kWindow = 5, kWindowText = 8, kButtonFace = 15 };

constexpr bool IsSystemColor(TColor color) { return color < 0; }
constexpr SystemColor SystemColorOf(TColor color) { return static_cast<SystemColor>(color & 0xFF); }

// The colour named by identifier ("clBlue", "clBtnFace", ...), or nothing.
std::optional<TColor> IdentToColor(std::string_view identifier);
