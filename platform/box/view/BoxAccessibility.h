// The box as assistive technology reads it, written once for every backend: its text, caret,
// selection, character extents, colour runs and text boundaries, in the unit the platform's
// interface counts (AT-SPI: characters, i.e. code points; Windows: UTF-16 units), and an event for
// every change of text, caret or selection, whoever made it, worked out from the control's record
// of the change while something listens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "ColorRef.h"
#include "EditView.h"
#include "RichEditChange.h"
#include "RichEditControl.h"

namespace sys {

struct DecodedBytes;

class BoxAccessibility final : private RichEditWatcher {
 public:
  enum class Boundary { kCharacter, kWord, kLine, kParagraph, kSentence };
  // What an offset counts.
  enum class Unit { kUtf16, kCodePoint };

  struct Event {
    // kTextChanged: the text changed somewhere, told only to a sink that needs no details.
    enum class Kind { kTextInserted, kTextRemoved, kTextChanged, kCaretMoved, kSelectionChanged };
    Kind kind;
    int offset;           // where text was inserted or removed; the caret; the selection's start
    int end;              // the selection's end (offset when there is none); otherwise offset
    std::u16string text;  // the text inserted or removed (line breaks as LF)
    // Offsets 0 and no text: what a sink that needs no details is given.
    static Event Bare(Kind kind) { return {kind, 0, 0, {}}; }
    friend bool operator==(const Event&, const Event&) = default;
  };

  // Told when events start waiting. The backend takes them from its event loop, once the change
  // that made them is over, so that the steps inside one command (Backspace selects the character
  // it deletes) are not reported.
  class EventSink {
   public:
    virtual ~EventSink() = default;
    virtual void EventsPending() = 0;
    // Whether assistive technology listens. While none does, a change costs only forgetting what
    // was worked out from the text: no text is decoded and no event waits.
    virtual bool Listening() const { return true; }
    // Whether events must say where and what. A platform whose events tell only that the text, the
    // caret or the selection changed says no: its events are bare (one kTextChanged for any number
    // of text changes), and a change, however large, decodes none of the text.
    virtual bool NeedsDetails() const { return true; }
  };

  struct Extent {
    double x, top, width, height;  // in the view's area pixels
  };
  struct ColorSpan {
    int start, end;  // the stretch of one colour around an offset
    ColorRef color;
  };

  // Follows view's control for as long as both live; view must outlive this.
  BoxAccessibility(EditView& view, const CodePage& codePage, EventSink& sink, Unit unit = Unit::kUtf16);
  ~BoxAccessibility();
  BoxAccessibility(const BoxAccessibility&) = delete;
  BoxAccessibility& operator=(const BoxAccessibility&) = delete;

  int Length();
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
  std::size_t ByteOf(int offset);
  int OffsetOf(std::size_t byte);

  // The events since the last call, in order: text changes as they came (insertions that follow
  // each other joined into one), then the caret and the selection where they now stand, if they
  // moved.
  std::vector<Event> TakeEvents();

 private:
  struct Located {
    std::size_t byte;
    int offset;
  };

  std::pair<int, int> SentenceAt(Located at);

  void Changed(const RichEditChange& change) override;
  void TextChanged(const RichEditChange& change);
  // How many offsets units (UTF-16) make.
  int CountOf(std::u16string_view units) const;

  // The character holding byteLimit, or the one holding offsetLimit, whichever comes first; the
  // end of the text when neither is in it.
  Located Walk(std::size_t byteLimit, int offsetLimit);
  Located NearestKnownStart(std::size_t byteLimit, int offsetLimit) const;
  void ForgetFrom(std::size_t position);
  // Reports a change whose removed bytes are known: what differs between the text around it
  // decoded before and now. Returns the change of length in units.
  int ReportChange(Located start, std::size_t position, std::size_t added, const DecodedBytes& now,
                   const std::string& bytesNow, const std::string& removedBytes);
  void Push(Event event);
  void Schedule();

  EditView& view_;
  BoxEditor& editor_;
  RichEditControl& control_;
  const CodePage& codePage_;
  EventSink& sink_;
  Unit unit_;

  // Character starts with their offsets, every few thousand bytes from the start, as far as
  // anything asked; recent_ is the last one found, for edits that follow each other.
  std::vector<Located> marks_{{0, 0}};
  std::optional<Located> recent_;
  std::optional<int> length_;

  std::vector<Event> pending_;
  bool scheduled_ = false;
  std::size_t reportedCaret_;
  std::pair<std::size_t, std::size_t> reportedSelection_;
};

}  // namespace sys
