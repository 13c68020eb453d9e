// The box as assistive technology reads it, written once for every backend: its text, caret,
// selection, character extents, colour runs and text boundaries, in the unit the platform's
// interface counts (AccessibleOffsets), with the events of every change (AccessibilityEvents).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AccessibilityEvents.h"
#include "AccessibleOffsets.h"
#include "BoxEditor.h"
#include "CodePage.h"
#include "ColorRef.h"
#include "BoxView.h"
#include "RichEditControl.h"

namespace box {

class BoxAccessibility final {
 public:
  enum class Boundary { kCharacter, kWord, kLine, kParagraph, kSentence };
  using Unit = AccessibleOffsets::Unit;
  using Event = AccessibilityEvents::Event;
  using EventSink = AccessibilityEvents::EventSink;

  struct Extent {
    double x, top, width, height;  // in the view's area pixels
  };
  struct ColorSpan {
    int start, end;  // the stretch of one colour around an offset
    sys::ColorRef color;
  };

  // Follows view's control for as long as both live; view must outlive this.
  BoxAccessibility(BoxView& view, const sys::CodePage& codePage, EventSink& sink, Unit unit = Unit::kUtf16);
  BoxAccessibility(const BoxAccessibility&) = delete;
  BoxAccessibility& operator=(const BoxAccessibility&) = delete;

  int Length() { return offsets_.Length(); }
  std::u16string Text(int start, int end);
  int CaretOffset() { return OffsetOf(editor_.Caret()); }
  // [start, end) of the selection; start == end when there is none.
  std::pair<int, int> Selection();
  void SetCaret(int offset) { editor_.SetCaret(ByteOf(offset), false); }
  void Select(int anchor, int caret) { editor_.Select(ByteOf(anchor), ByteOf(caret)); }
  Extent CharacterExtent(int offset);
  int OffsetAt(double x, double y) { return OffsetOf(view_.PositionAt(x, y)); }
  // The colour of the character at offset and the stretch of that colour around it, looked for
  // no further than a few thousand bytes either side.
  std::optional<ColorSpan> ColorAt(int offset);
  // The unit holding offset: [start, end). A word is a run of one character class within its
  // paragraph, as the view's word moves have it; a line is a visual line; a line or paragraph
  // takes its line break with it, and holds the offset of that break. A sentence (SentenceBreaks)
  // is looked for no further than a few thousand bytes either side, and takes a line break that
  // ends it. At the text's end, the character and word are empty, the line, paragraph and sentence
  // the last ones.
  std::pair<int, int> BoundaryAt(int offset, Boundary boundary);
  // The unit before, and the unit after, the one holding offset: what a reader moving back or on
  // by that unit hears next; empty (at 0, or at the end) when there is none.
  std::pair<int, int> BoundaryBefore(int offset, Boundary boundary);
  std::pair<int, int> BoundaryAfter(int offset, Boundary boundary);

  // Offsets and byte positions, both ways; an offset inside a character means its start.
  std::size_t ByteOf(int offset) { return offsets_.ByteOf(offset); }
  int OffsetOf(std::size_t byte) { return offsets_.OffsetOf(byte); }

  // The events since the last call (AccessibilityEvents::TakeEvents).
  std::vector<Event> TakeEvents() { return events_.TakeEvents(); }

 private:
  using Located = AccessibleOffsets::Located;

  std::pair<int, int> SentenceAt(Located at);

  BoxView& view_;
  BoxEditor& editor_;
  RichEditControl& control_;
  const sys::CodePage& codePage_;
  AccessibleOffsets offsets_;
  AccessibilityEvents events_;  // after offsets_, which it tells of changes
};

}  // namespace box
