// A font as the class library describes it: charset, colour, height in pixels, name and style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TColor.h"

class FormReader;
class PropertyValue;

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;

// The charset named by identifier ("CHINESEBIG5_CHARSET", ...), or nothing.
std::optional<TFontCharset> IdentToCharset(std::string_view identifier);

struct TFont {
  TFontCharset Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  int Height = -11;  // negative: character height in pixels, without internal leading
  std::string Name = "MS Sans Serif";
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  // Sets the sub-property name ("Charset", "Color", "Height", "Name", "Style").
  void ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader);
  friend bool operator==(const TFont&, const TFont&) = default;
};
