// Accessibility's events, written once for every backend: one for every change of text, caret or
// selection, whoever made it, worked out from the control's record of the change while something
// listens, and handed to the backend when it takes them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "AccessibleOffsets.h"
#include "BoxEditor.h"
#include "CodePage.h"
#include "RichEditChange.h"
#include "RichEditControl.h"

namespace box {

struct DecodedBytes;

class AccessibilityEvents final : private RichEditWatcher {
 public:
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

  // Watches editor's control for as long as this lives; offsets are the model's, told of every
  // change of text here.
  AccessibilityEvents(BoxEditor& editor, const sys::CodePage& codePage, AccessibleOffsets& offsets, EventSink& sink);
  ~AccessibilityEvents();
  AccessibilityEvents(const AccessibilityEvents&) = delete;
  AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

  // The events since the last call, in order: text changes as they came (insertions that follow
  // each other joined into one), then the caret and the selection where they now stand, if they
  // moved.
  std::vector<Event> TakeEvents();

 private:
  using Located = AccessibleOffsets::Located;

  void Changed(const RichEditChange& change) override;
  void TextChanged(const RichEditChange& change);
  // Reports a change whose removed bytes are known: what differs between the text around it
  // decoded before and now. Returns the change of length in offsets.
  int ReportChange(Located start, std::size_t position, std::size_t added, const DecodedBytes& now,
                   const std::string& bytesNow, const std::string& removedBytes);
  void Push(Event event);
  void Schedule();

  BoxEditor& editor_;
  RichEditControl& control_;
  const sys::CodePage& codePage_;
  AccessibleOffsets& offsets_;
  EventSink& sink_;

  std::vector<Event> pending_;
  bool scheduled_ = false;
  std::size_t reportedCaret_;
  std::pair<std::size_t, std::size_t> reportedSelection_;
};

}  // namespace box
