// Copied text, decoded to Unicode text or to HTML with its colours on demand.
#include "ClipboardText.h"

#include <memory>

namespace sys {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendColorSpan(std::string& out, ColorRef color) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "<span style=\"color:#";
  for (std::uint8_t channel : {RedOf(color), GreenOf(color), BlueOf(color)}) {
    out += kHex[channel >> 4];
    out += kHex[channel & 15];
  }
  out += "\">";
}

// One character of text in HTML: markup characters escaped, line breaks as breaks.
void AppendHtml(std::string& html, char32_t code) {
  switch (code) {
    case '<': html += "&lt;"; break;
    case '>': html += "&gt;"; break;
    case '&': html += "&amp;"; break;
    case '"': html += "&quot;"; break;
    case '\n':
    case '\r': html += "<br>"; break;
    case '\t': html += "&#9;"; break;
    default: AppendUtf8(html, code);
  }
}

constexpr std::size_t kPiece = std::size_t{1} << 16;  // bytes decoded, and HTML handed out, at a time

}  // namespace

ClipboardText::ClipboardText(const RichEditControl& control, std::size_t begin, std::size_t end, const CodePage& codePage)
    : codePage_(codePage) {
  control.CopyBytes(begin, end, bytes_);
  std::size_t runs = 0;  // counted first: a large box has millions, and growing would copy them
  control.ForEachColorRun(begin, end, [&runs](std::size_t, std::size_t, ColorRef) { ++runs; });
  runs_.reserve(runs);
  control.ForEachColorRun(begin, end, [&](std::size_t from, std::size_t to, ColorRef color) {
    runs_.push_back({static_cast<std::uint32_t>(to - from), color});
  });
}

std::size_t ClipboardText::Text(char16_t* out) const {
  const std::size_t written = codePage_.Decode(bytes_, out);
  for (std::size_t i = 0; i < written; ++i) {
    if (out[i] == u'\r') out[i] = u'\n';
  }
  return written;
}

void ClipboardText::Html(const std::function<void(std::string_view)>& sink) const {
  // UTF-8, and spaces and tabs kept as they stand in the box.
  std::string html = "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->"
                     "<span style=\"white-space:pre-wrap\">";
  std::unique_ptr<char16_t[]> units(new char16_t[kPiece]);
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // (byte, unit) of each character
  std::size_t run = 0;         // the colour run holding the current character's first byte
  std::size_t runEnd = runs_.empty() ? 0 : runs_[0].length;
  bool open = false;
  ColorRef color = 0;
  for (std::size_t at = 0; at < bytes_.size();) {
    // Pieces end where a character starts, so that none is cut in two.
    const std::string_view piece(bytes_.data() + at, std::min(kPiece, bytes_.size() - at));
    starts.clear();
    const std::size_t written = codePage_.Decode(piece, units.get(), [&](std::size_t byte, std::size_t unit) {
      starts.emplace_back(byte, unit);
    });
    std::size_t characters = starts.size();
    if (at + piece.size() < bytes_.size() && characters > 1) --characters;
    for (std::size_t i = 0; i < characters; ++i) {
      const std::size_t byte = at + starts[i].first;
      while (byte >= runEnd && run + 1 < runs_.size()) runEnd += runs_[++run].length;
      // A character takes the colour of its first byte.
      if (!open || runs_[run].color != color) {
        if (open) html += "</span>";
        color = runs_[run].color;
        AppendColorSpan(html, color);
        open = true;
      }
      const std::size_t unitEnd = i + 1 < starts.size() ? starts[i + 1].second : written;
      for (std::size_t unit = starts[i].second; unit < unitEnd; ++unit) {
        char32_t code = units[unit];
        if (code >= 0xD800 && code < 0xDC00 && unit + 1 < unitEnd) code = 0x10000 + ((code - 0xD800) << 10) + (units[++unit] - 0xDC00);
        AppendHtml(html, code);
      }
    }
    at += characters < starts.size() ? starts[characters].first : piece.size();
    if (html.size() >= kPiece) {
      sink(html);
      html.clear();
    }
  }
  if (open) html += "</span>";
  html += "</span><!--EndFragment--></body></html>";
  sink(html);
}

}  // namespace sys
