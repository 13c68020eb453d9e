// Copied text as RTF with its colours.
#include "RtfWriter.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace sys {

RtfWriter::RtfWriter(Sink sink, std::span<const ColorRef> colors)
    : ClipboardFormatWriter(std::move(sink)) {
  std::string& out = Out();
  // \uc1: one character ('?') stands after each Unicode escape for readers that skip it.
  out += "{\\rtf1\\ansi\\uc1{\\colortbl;";
  for (ColorRef color : colors) {
    if (!numbers_.emplace(color, numbers_.size() + 1).second) continue;  // listed already
    out += "\\red" + std::to_string(RedOf(color)) + "\\green" + std::to_string(GreenOf(color)) + "\\blue" +
           std::to_string(BlueOf(color)) + ";";
  }
  out += "}\n";
}

std::size_t RtfWriter::ColorNumber(ColorRef color) const {
  const auto found = numbers_.find(color);
  if (found == numbers_.end()) throw std::invalid_argument("a colour not in the RTF colour table");
  return found->second;
}

void RtfWriter::Add(char32_t character, ColorRef color) {
  std::string& out = Out();
  if (!colored_ || color != color_) {
    out += "\\cf" + std::to_string(ColorNumber(color)) + " ";
    color_ = color;
    colored_ = true;
  }
  switch (character) {
    case '\\': out += "\\\\"; break;
    case '{': out += "\\{"; break;
    case '}': out += "\\}"; break;
    case '\t': out += "\\tab "; break;
    case '\r':
    case '\n': out += "\\par\n"; break;  // RTF ignores the line end; it keeps the document readable
    default:
      if (character >= 0x10000) {
        AddUnit(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
        AddUnit(static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF)));
      } else {
        AddUnit(static_cast<char16_t>(character));
      }
  }
  FlushIfFull();
}

// A UTF-16 unit: printable ASCII as it is, control characters as hexadecimal escapes, everything
// else as \uN with N the unit as a signed 16-bit number, as RTF has it.
void RtfWriter::AddUnit(char16_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string& out = Out();
  if (unit >= 0x20 && unit < 0x7F) {
    out += static_cast<char>(unit);
  } else if (unit < 0x80) {
    out += "\\'";
    out += kHex[unit >> 4];
    out += kHex[unit & 15];
  } else {
    char number[8];
    const auto written = std::to_chars(number, number + sizeof number, static_cast<std::int16_t>(unit));
    out += "\\u";
    out.append(number, written.ptr);
    out += '?';
  }
}

void RtfWriter::Finish() {
  Out() += "}";
  Flush();
}

}  // namespace sys
