// Copied text as HTML with its colours, and the Windows clipboard's header for it.
#include "HtmlWriter.h"

#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace box {
namespace {

constexpr std::string_view kStartFragment = "<!--StartFragment-->";
constexpr std::string_view kEndFragment = "<!--EndFragment-->";

// c in UTF-8, appended at once.
void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  std::size_t count = 0;
  if (c < 0x80) {
    bytes[count++] = static_cast<char>(c);
  } else if (c < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
    bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  out.append(bytes, count);
}

// color as CSS writes it: #rgb where each channel's two digits are the same, else #rrggbb.
void AppendCssColor(std::string& out, sys::ColorRef color) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::uint8_t channels[] = {sys::RedOf(color), sys::GreenOf(color), sys::BlueOf(color)};
  bool shortForm = true;
  for (std::uint8_t channel : channels) shortForm = shortForm && (channel >> 4) == (channel & 15);
  out += '#';
  for (std::uint8_t channel : channels) {
    if (!shortForm) out += kHex[channel >> 4];
    out += kHex[channel & 15];
  }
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

constexpr std::size_t kDigits = 10;

// value in decimal, kDigits wide with leading zeros.
void AppendDigits(std::string& out, std::size_t value) {
  char digits[kDigits];
  for (std::size_t i = kDigits; i-- > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  if (value != 0) throw std::length_error("an HTML document too large for the clipboard's header");
  out.append(digits, kDigits);
}

}  // namespace

HtmlWriter::HtmlWriter(Sink sink, std::span<const sys::ColorRef> colors) : ClipboardFormatWriter(std::move(sink)) {
  // UTF-8, and spaces and tabs kept as they stand in the box. The style sheet stands inside the
  // fragment: readers that take the fragment alone (Qt's importer, Windows programs pasting
  // "HTML Format") would lose one in the head. Unknown elements are inline in every HTML reader,
  // and styled by their name where style sheets are read.
  std::string& out = Out();
  out += "<html><head><meta charset=\"utf-8\"></head><body>";
  out += kStartFragment;
  out += "<style>";
  for (sys::ColorRef color : colors) {
    std::string name(1, 'c');
    name += std::to_string(elements_.Size() + 1);
    if (!elements_.Add(color, {"<" + name + ">", "</" + name + ">"})) continue;  // listed already
    out += name;
    out += "{color:";
    AppendCssColor(out, color);
    out += '}';
  }
  out += "</style><span style=\"white-space:pre-wrap\">";
}

void HtmlWriter::Add(char32_t character, sys::ColorRef color) {
  std::string& out = Out();
  if (!open_ || color != color_) {
    if (open_) out += open_->end;
    color_ = color;
    open_ = &elements_.Of(color);
    out += open_->start;
  }
  AppendHtml(out, character);
  FlushIfFull();
}

void HtmlWriter::Finish() {
  std::string& out = Out();
  if (open_) out += open_->end;
  open_ = nullptr;
  out += "</span>";
  out += kEndFragment;
  out += "</body></html>";
  Flush();
}

std::size_t HtmlWriter::SizeBound(std::size_t bytes, std::size_t runs, std::size_t colors) {
  constexpr std::size_t kMostPerByte = 6;    // "&quot;"
  constexpr std::size_t kMostPerRun = 13;    // "</c256><c256>"
  constexpr std::size_t kMostPerColor = 20;  // "c256{color:#rrggbb}"
  constexpr std::size_t kFrame = 256;        // the head, the fragment's comments, the span, the end
  return kFrame + bytes * kMostPerByte + runs * kMostPerRun + colors * kMostPerColor;
}

std::string HtmlWriter::ClipboardHeader(std::string_view document) {
  // Escaped text never holds "<!--", so the first start comment and the last end comment are the
  // writer's own.
  const std::size_t start = document.find(kStartFragment);
  const std::size_t end = document.rfind(kEndFragment);
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) {
    throw std::invalid_argument("an HTML document without its fragment's comments");
  }
  // Offsets of ten digits whatever their values, so that the header's length is known before them.
  constexpr std::string_view kVersion = "Version:0.9\r\n";
  constexpr std::string_view names[] = {"StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:"};
  std::size_t header = kVersion.size();
  for (std::string_view name : names) header += name.size() + kDigits + 2;
  const std::size_t offsets[] = {header, header + document.size(), header + start + kStartFragment.size(), header + end};
  std::string result(kVersion);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    result += names[i];
    AppendDigits(result, offsets[i]);
    result += "\r\n";
  }
  return result;
}

}  // namespace box
