// Font properties from the layout description.
#include "TFont.h"

#include <array>
#include <utility>

#include "FormReader.h"

// Exact, case-sensitive linear search; a name not among the six entries yields nothing.
std::optional<TFontCharset> IdentToCharset(std::string_view identifier) {
  static constexpr std::array<std::pair<std::string_view, TFontCharset>, 6> kNames{{
      {"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET},
      {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}, {"HANGEUL_CHARSET", HANGEUL_CHARSET},
      {"GB2312_CHARSET", GB2312_CHARSET}, {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
  }};
  for (const auto& [charsetName, charset] : kNames) {
    if (charsetName == identifier) return charset;
  }
  return std::nullopt;
}

void TFont::ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) {
  if (name == "Charset") {
    Charset = reader.Charset(value);
  } else if (name == "Color") {
    Color = reader.Color(value);
  } else if (name == "Height") {
    Height = value.AsInteger(reader);
  } else if (name == "Name") {
    Name = value.AsString(reader);
  } else if (name == "Style") {
    // Style is read as a whole set: every flag is cleared first, so a flag missing from the set
    // ends up off, and an empty set gives a plain font.
    Bold = Italic = Underline = StrikeOut = false;
    // A member other than the four fs names goes to reader.InvalidValue.
    for (const std::string& style : value.AsSet(reader)) {
      if (style == "fsBold") Bold = true;
      else if (style == "fsItalic") Italic = true;
      else if (style == "fsUnderline") Underline = true;
      else if (style == "fsStrikeOut") StrikeOut = true;
      else reader.InvalidValue();
    }
  } else {
    // The name given here is the part after "Font.", as TControl passes it.
    reader.UnknownProperty(name);
  }
}
