// The box's accessibility model: the text, caret, selection, extents, colours and boundaries, by
// the view's rules, at offsets over the control's bytes.
#include "BoxAccessibility.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "ParagraphIndex.h"
#include "SentenceBreaks.h"
#include "TextLayout.h"

namespace box {
namespace {

constexpr std::size_t kColorReach = 4096;     // bytes either side of an offset a colour's stretch is looked for in
constexpr std::size_t kSentenceReach = 4096;  // bytes either side of an offset a sentence is looked for in

}  // namespace

BoxAccessibility::BoxAccessibility(BoxView& view, const sys::CodePage& codePage, EventSink& sink, Unit unit)
    : view_(view), editor_(view.Editor()), control_(view.Editor().Control()), codePage_(codePage),
      offsets_(control_, codePage, unit), events_(editor_, codePage, offsets_, sink) {}

// ---------------------------------------------------------------------------------------------
// Reading

std::u16string BoxAccessibility::Text(int start, int end) {
  if (end <= start) return {};
  const std::size_t from = ByteOf(start);
  return editor_.TextOf(from, ByteOf(end));
}

std::pair<int, int> BoxAccessibility::Selection() {
  const std::size_t caret = editor_.Caret();
  const std::size_t anchor = editor_.Anchor();
  const auto [start, end] = std::minmax(caret, anchor);
  const int startOffset = OffsetOf(start);
  return {startOffset, start == end ? startOffset : OffsetOf(end)};
}

BoxAccessibility::Extent BoxAccessibility::CharacterExtent(int offset) {
  const std::size_t byte = ByteOf(offset);
  const std::size_t next = ByteOf(BoundaryAt(offset, Boundary::kCharacter).second);
  const BoxView::CaretBox box = view_.BoxAt(byte);
  const BoxView::CaretBox after = view_.BoxAt(next);
  // The last character of a line ends where the line does; its width is that of the next box only
  // when both stand on one line.
  const double width = after.top == box.top && after.x > box.x ? after.x - box.x : 1.0;
  return {box.x, box.top, width, box.height};
}

std::optional<BoxAccessibility::ColorSpan> BoxAccessibility::ColorAt(int offset) {
  const std::size_t byte = ByteOf(offset);
  const std::size_t length = control_.Length();
  if (byte >= length) return std::nullopt;
  const sys::ColorRef color = control_.ColorAt(byte);
  std::size_t from = byte > kColorReach ? byte - kColorReach : 0;
  std::size_t to = std::min(length, byte + kColorReach);
  bool ended = false;
  // Runs come in order: the stretch starts after the last run of another colour before byte and
  // ends at the first one after it.
  control_.ForEachColorRun(from, to, [&](std::size_t runFrom, std::size_t runTo, sys::ColorRef runColor) {
    if (runColor == color) return;
    if (runTo <= byte) {
      from = runTo;
    } else if (!ended) {
      to = runFrom;
      ended = true;
    }
  });
  return ColorSpan{OffsetOf(from), OffsetOf(to), color};
}

std::pair<int, int> BoxAccessibility::BoundaryAt(int offset, Boundary boundary) {
  const Located at = offsets_.Walk(SIZE_MAX, std::max(offset, 0));
  const std::size_t length = control_.Length();
  // At the text's end there is no character nor word; the line and paragraph are the last ones.
  const bool atEnd = at.byte >= length;
  if (atEnd && (boundary == Boundary::kCharacter || boundary == Boundary::kWord)) return {at.offset, at.offset};
  const bool lineBreak = !atEnd && ParagraphIndex::IsLineBreak(control_.ByteAt(at.byte));
  const auto withBreak = [&](std::size_t start, std::size_t end) {
    if (end < length && ParagraphIndex::IsLineBreak(control_.ByteAt(end))) ++end;
    return std::make_pair(OffsetOf(start), OffsetOf(end));
  };
  switch (boundary) {
    case Boundary::kCharacter: {
      std::pair<int, int> unit{at.offset, at.offset};
      ForEachCharacter(control_, codePage_, at.byte, at.byte + 4, [&](const Character& character) {
        unit.second += offsets_.CountOf(character.units);
        return false;
      });
      return unit;
    }
    case Boundary::kWord: {
      if (lineBreak) return {at.offset, at.offset + 1};
      const auto [start, end] = editor_.WordAt(at.byte);
      return {OffsetOf(start), OffsetOf(end)};
    }
    case Boundary::kLine: {
      // A line break's offset (where End leaves the caret) is in the line it ends, as a toolkit's
      // own text widgets answer, so that a reader moving by line from there hears that line.
      const auto [start, end] = view_.VisualLineAt(at.byte);
      return withBreak(start, end);
    }
    case Boundary::kParagraph: {
      const ParagraphIndex& paragraphs = control_.Paragraphs();
      const std::size_t paragraph = paragraphs.ParagraphAt(at.byte);
      return withBreak(paragraphs.ParagraphStart(paragraph), paragraphs.ParagraphEnd(paragraph, length));
    }
    case Boundary::kSentence: return SentenceAt(at);
  }
  return {at.offset, at.offset};
}

// The text around at, decoded, no further than kSentenceReach either side: its sentences are those
// of the whole text, except where one runs past the reach, which then ends it.
std::pair<int, int> BoxAccessibility::SentenceAt(Located at) {
  const Located from = at.byte > kSentenceReach ? offsets_.Walk(at.byte - kSentenceReach, INT_MAX) : Located{0, 0};
  const std::size_t to = std::min(control_.Length(), at.byte + kSentenceReach);
  std::u32string text;
  std::vector<std::size_t> starts;  // each character's first byte, then the end
  std::size_t index = SIZE_MAX;     // the character at at.byte
  std::size_t end = from.byte;
  ForEachCharacter(control_, codePage_, from.byte, to, [&](const Character& character) {
    if (character.position == at.byte) index = text.size();
    text += character.code;
    starts.push_back(character.position);
    end = character.position + character.byteCount;
    return true;
  });
  starts.push_back(end);
  const auto [first, last] = SentenceBreaks::Around(text, index);
  return {OffsetOf(starts[first]), OffsetOf(starts[last])};
}

std::pair<int, int> BoxAccessibility::BoundaryBefore(int offset, Boundary boundary) {
  const int start = BoundaryAt(offset, boundary).first;
  if (start <= 0) return {0, 0};
  return BoundaryAt(start - 1, boundary);
}

std::pair<int, int> BoxAccessibility::BoundaryAfter(int offset, Boundary boundary) {
  const int end = BoundaryAt(offset, boundary).second;
  if (end >= offsets_.Length()) return {end, end};
  return BoundaryAt(end, boundary);
}

}  // namespace box
