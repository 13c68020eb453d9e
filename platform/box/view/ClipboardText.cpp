// Copied text, decoded to Unicode text, or to HTML or RTF with its colours, on demand.
#include "ClipboardText.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "HtmlWriter.h"
#include "RtfWriter.h"

namespace box {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 16;  // bytes decoded at a time
constexpr std::size_t kLongestCharacter = 4;         // bytes (GB18030's four-byte sequences)

bool IsLineBreak(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// Makes every line break in units[0, count) what lineBreaks say (room for count more units for
// CR LF); returns the new count.
std::size_t SetLineBreaks(char16_t* units, std::size_t count, ClipboardText::LineBreaks lineBreaks) {
  if (lineBreaks == ClipboardText::LineBreaks::kLf) {
    std::replace(units, units + count, u'\r', u'\n');
    return count;
  }
  // CR LF for each break, moved into place from the back so that nothing is overwritten early.
  const auto breaks = static_cast<std::size_t>(std::count_if(units, units + count, IsLineBreak));
  std::size_t to = count + breaks;
  for (std::size_t from = count; from-- > 0;) {
    if (IsLineBreak(units[from])) {
      units[--to] = u'\n';
      units[--to] = u'\r';
    } else {
      units[--to] = units[from];
    }
  }
  return count + breaks;
}

}  // namespace

ClipboardText::ClipboardText(const RichEditControl& control, std::size_t begin, std::size_t end, const sys::CodePage& codePage)
    : snapshot_(control.Snapshot(begin, end)), codePage_(codePage) {}

// No character takes more units than bytes, and a line break unit comes only from a CR or LF
// byte of its own, so CR LF adds at most one unit per such byte.
std::size_t ClipboardText::UnitBound(LineBreaks lineBreaks) const {
  const std::size_t length = snapshot_.Length();
  if (lineBreaks == LineBreaks::kLf) return length;
  if (!lineBreakBytes_) {
    std::size_t breaks = 0;
    snapshot_.ForEachSpan(0, length, [&breaks](const char* first, std::size_t count) {
      breaks += static_cast<std::size_t>(std::count_if(first, first + count, [](char byte) { return byte == '\r' || byte == '\n'; }));
    });
    lineBreakBytes_ = breaks;
  }
  return length + *lineBreakBytes_;
}

std::size_t ClipboardText::Text(char16_t* out, LineBreaks lineBreaks) const {
  char16_t* to = out;
  Text([&to](std::u16string_view piece) { to = std::copy(piece.begin(), piece.end(), to); }, lineBreaks);
  return static_cast<std::size_t>(to - out);
}

template <class OnCharacter, class OnPiece>
void ClipboardText::DecodeInPieces(char16_t* units, OnCharacter&& onCharacter, OnPiece&& onPiece) const {
  const std::size_t length = snapshot_.Length();
  // Each piece's bytes in one stretch of memory: the snapshot's may lie in two blocks.
  const std::unique_ptr<char[]> bytes(new char[std::min(kPiece, length) + 1]);
  for (std::size_t at = 0; at < length;) {
    const std::size_t size = std::min(kPiece, length - at);
    snapshot_.CopyBytes(at, at + size, bytes.get());
    const std::string_view piece(bytes.get(), size);
    const bool last = at + size == length;
    // A character starting this close to the piece's end may need bytes of the next piece: it is
    // decoded again from there. The piece's first character always starts before.
    const std::size_t cutFrom = last ? size : size - kLongestCharacter + 1;
    std::size_t cutByte = size;
    std::size_t cutUnit = 0;
    std::size_t written = codePage_.Decode(piece, units, [&](std::size_t byte, std::size_t unit) {
      if (byte >= cutFrom && cutByte == size) {
        cutByte = byte;
        cutUnit = unit;
      }
      onCharacter(byte, unit);
    });
    if (cutByte < size) written = cutUnit;
    onPiece(at, piece.substr(0, cutByte), written);
    at += cutByte;
  }
}

void ClipboardText::Text(const TextSink& sink, LineBreaks lineBreaks) const {
  // Room for a piece's units, and as many again for CR LF.
  std::unique_ptr<char16_t[]> units(new char16_t[2 * std::min(kPiece, snapshot_.Length()) + 1]);
  DecodeInPieces(
      units.get(), [](std::size_t, std::size_t) {},
      [&](std::size_t, std::string_view, std::size_t written) {
        sink(std::u16string_view(units.get(), SetLineBreaks(units.get(), written, lineBreaks)));
      });
}

void ClipboardText::Write(ClipboardFormatWriter& writer) const {
  std::unique_ptr<char16_t[]> units(new char16_t[std::min(kPiece, snapshot_.Length()) + 1]);
  std::vector<std::pair<std::size_t, std::size_t>> starts;  // (byte, unit) of each character
  std::vector<std::pair<std::size_t, sys::ColorRef>> runs;        // (end, colour) of each run over the piece
  const auto onCharacter = [&starts](std::size_t byte, std::size_t unit) { starts.emplace_back(byte, unit); };
  DecodeInPieces(units.get(), onCharacter, [&](std::size_t at, std::string_view piece, std::size_t written) {
    while (!starts.empty() && starts.back().first >= piece.size()) starts.pop_back();  // decoded again with the next piece
    runs.clear();
    snapshot_.ForEachColorRun(at, at + piece.size(), [&runs](std::size_t, std::size_t to, sys::ColorRef color) { runs.emplace_back(to, color); });
    std::size_t run = 0;  // the colour run holding the current character's first byte
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::size_t byte = starts[i].first;
      while (run + 1 < runs.size() && at + byte >= runs[run].first) ++run;
      const sys::ColorRef color = runs.empty() ? 0 : runs[run].second;
      const std::size_t unitEnd = i + 1 < starts.size() ? starts[i + 1].second : written;
      const std::size_t byteEnd = i + 1 < starts.size() ? starts[i + 1].first : piece.size();
      for (std::size_t unit = starts[i].second; unit < unitEnd; ++unit) {
        char32_t code = units[unit];
        if (code >= 0xD800 && code < 0xDC00 && unit + 1 < unitEnd) code = 0x10000 + ((code - 0xD800) << 10) + (units[++unit] - 0xDC00);
        // The bytes go with the character's last code point (most characters have only one).
        const bool last = unit + 1 == unitEnd;
        writer.AddDecoded(code, color, last ? piece.substr(byte, byteEnd - byte) : std::string_view());
      }
    }
    starts.clear();
  });
  writer.Finish();
}

std::vector<sys::ColorRef> ClipboardText::Colors() const { return snapshot_.Colors(); }

void ClipboardText::Html(const ClipboardFormatWriter::Sink& sink) const {
  HtmlWriter writer(sink, Colors());
  Write(writer);
}

std::size_t ClipboardText::HtmlBound() const {
  return HtmlWriter::SizeBound(snapshot_.Length(), snapshot_.ColorRunCount(), snapshot_.ColorCountBound());
}

std::string ClipboardText::HtmlWithClipboardHeader() const {
  std::string document;
  document.reserve(HtmlBound());
  Html([&document](std::string_view piece) { document += piece; });
  std::string result = HtmlWriter::ClipboardHeader(document);
  result += document;
  return result;
}

void ClipboardText::Rtf(const ClipboardFormatWriter::Sink& sink) const {
  RtfWriter writer(sink, Colors(), font_, codePage_.Id());
  Write(writer);
}

}  // namespace box
