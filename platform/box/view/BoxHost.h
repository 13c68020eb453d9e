// What the box's controller asks of its backend beyond drawing: a timer for auto-scrolling, and
// the clipboard's transport.
#pragma once

#include <optional>
#include <string>

#include "ClipboardText.h"

namespace sys {

class BoxHost {
 public:
  virtual ~BoxHost() = default;
  // Calls the controller's AutoScrollTick every interval until stopped.
  virtual void StartAutoScrollTimer(int intervalMilliseconds) = 0;
  virtual void StopAutoScrollTimer() = 0;
  // The clipboard: puts text there (formats made when a program asks) and says whether the
  // clipboard took it; or gives its text, none when it holds no text.
  virtual bool SetClipboard(ClipboardText text) = 0;
  virtual std::optional<std::u16string> ClipboardContents() = 0;
  virtual bool ClipboardHasText() = 0;
  // Offers the selection to other programs as the primary selection, where the system has one.
  virtual void OfferSelection(ClipboardText text) { (void)text; }
  // The primary selection's text, for the middle button to paste; none where the system has none.
  virtual std::optional<std::u16string> PrimarySelectionContents() { return std::nullopt; }
  // Starts dragging text to other programs, where the toolkit can; returns how it ended.
  enum class DragOutcome { kNotStarted, kCancelled, kCopied, kMoved };
  virtual DragOutcome DragOut(ClipboardText text) {
    (void)text;
    return DragOutcome::kNotStarted;
  }
};

}  // namespace sys
