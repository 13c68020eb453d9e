// Copied text as RTF with its font, charset and colours.
#include "RtfWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace box {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, unsigned char byte) {
  out += "\\'";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

void AppendNumber(std::string& out, long number) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

// The next code point of UTF-8 text at at, which moves past it; a byte that starts no valid
// sequence is taken as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int trail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (trail == 0 || at + trail > text.size()) return sys::CodePage::kReplacement;
  char32_t code = lead & (0x3F >> trail);
  for (int i = 0; i < trail; ++i) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) != 0x80) return sys::CodePage::kReplacement;
    code = code << 6 | (byte & 0x3F);
    ++at;
  }
  return code;
}

}  // namespace

int RtfWriter::CharsetOf(sys::CodePageId codePage) {
  switch (codePage) {
    case sys::CodePageId::kTraditionalChinese:
    case sys::CodePageId::kTraditionalChineseHkscs: return 136;
    case sys::CodePageId::kSimplifiedChinese:
    case sys::CodePageId::kGb18030: return 134;
    case sys::CodePageId::kJapanese: return 128;
    case sys::CodePageId::kKorean: return 129;
    case sys::CodePageId::kWestern: return 0;
  }
  return 1;  // the reader's default charset
}

int RtfWriter::AnsiCodePageOf(sys::CodePageId codePage) {
  switch (codePage) {
    case sys::CodePageId::kTraditionalChineseHkscs: return 950;
    case sys::CodePageId::kGb18030: return 936;  // readers know GB18030's two-byte part as 936
    default: return static_cast<int>(codePage);
  }
}

RtfWriter::RtfWriter(Sink sink, std::span<const sys::ColorRef> colors, const RtfFont& font, sys::CodePageId codePage)
    : ClipboardFormatWriter(std::move(sink)) {
  std::string& out = Out();
  out += "{\\rtf1\\ansi\\ansicpg";
  AppendNumber(out, AnsiCodePageOf(codePage));
  out += "\\deff0\\uc1";
  AddFontTable(font, codePage);
  out += "{\\colortbl;";
  for (sys::ColorRef color : colors) {
    std::string change = "\\cf";
    AppendNumber(change, static_cast<long>(colorChanges_.Size() + 1));
    change += ' ';
    if (!colorChanges_.Add(color, std::move(change))) continue;  // listed already
    out += "\\red" + std::to_string(sys::RedOf(color)) + "\\green" + std::to_string(sys::GreenOf(color)) + "\\blue" +
           std::to_string(sys::BlueOf(color)) + ";";
  }
  out += "}\n\\f0\\fs";
  AppendNumber(out, std::lround(font.points * 2));  // in half points
  out += ' ';
}

// One font, f0: the face, its name's characters beyond ASCII as Unicode escapes, and the charset.
void RtfWriter::AddFontTable(const RtfFont& font, sys::CodePageId codePage) {
  std::string& out = Out();
  out += "{\\fonttbl{\\f0\\fnil\\fcharset";
  AppendNumber(out, CharsetOf(codePage));
  out += ' ';
  for (std::size_t at = 0; at < font.face.size();) {
    const char32_t character = NextCodePoint(font.face, at);
    if (character == ';' || character < 0x20) continue;  // ';' would end the entry
    if (character == '\\' || character == '{' || character == '}') out += '\\';
    if (character < 0x7F) {
      out += static_cast<char>(character);
    } else {
      AddEscaped(character, "?");
    }
  }
  out += ";}}";
}

const std::string& RtfWriter::ColorChange(sys::ColorRef color) const { return colorChanges_.Of(color); }

void RtfWriter::AddDecoded(char32_t character, sys::ColorRef color, std::string_view bytes) {
  std::string& out = Out();
  if (!colored_ || color != color_) {
    out += ColorChange(color);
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
      if (character >= 0x20 && character < 0x7F) {
        out += static_cast<char>(character);
      } else if (character < 0x80) {
        AppendHexEscape(out, static_cast<unsigned char>(character));
      } else {
        // The code page's bytes stand for the character only when they are its own: not for a
        // byte that did not decode, and not for a sequence readers' code pages do not hold.
        const bool ownBytes = !bytes.empty() && bytes.size() <= 2 && character != sys::CodePage::kReplacement;
        AddEscaped(character, ownBytes ? bytes : std::string_view("?"));
      }
  }
  FlushIfFull();
}

// A character beyond the BMP is two escapes: nothing stands after the first, the fallback after
// the second, so that a reader without Unicode shows the fallback once.
void RtfWriter::AddEscaped(char32_t character, std::string_view fallback) {
  if (character >= 0x10000) {
    AddUnicodeEscape(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)), 0);
    character = 0xDC00 + ((character - 0x10000) & 0x3FF);
  }
  AddUnicodeEscape(static_cast<char16_t>(character), fallback.size());
  std::string& out = Out();
  if (fallback == "?") {
    out += '?';
  } else {
    // Trail bytes may be '\\', '{' or '}': every fallback byte is a hexadecimal escape.
    for (char byte : fallback) AppendHexEscape(out, static_cast<unsigned char>(byte));
  }
}

// \uN with N the unit as a signed 16-bit number, as RTF has it, after a \ucN when the number of
// fallback characters changes.
void RtfWriter::AddUnicodeEscape(char16_t unit, std::size_t fallbackLength) {
  std::string& out = Out();
  if (fallbackLength != skipCount_) {
    out += "\\uc";
    AppendNumber(out, static_cast<long>(fallbackLength));
    skipCount_ = fallbackLength;
  }
  out += "\\u";
  AppendNumber(out, static_cast<std::int16_t>(unit));
  if (fallbackLength == 0) out += ' ';  // ends the number: what follows may be a digit
}

void RtfWriter::Finish() {
  Out() += "}";
  Flush();
}

}  // namespace box
