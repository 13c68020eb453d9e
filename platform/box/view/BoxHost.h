// What the box's controller asks of its backend beyond drawing: timers for auto-scrolling and the
// caret's blink, and the clipboard's transport.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ClipboardText.h"
#include "TextSource.h"

namespace box {

class BoxHost {
 public:
  virtual ~BoxHost() = default;
  // Calls the controller's AutoScrollTick every interval until stopped.
  virtual void StartAutoScrollTimer(int intervalMilliseconds) = 0;
  virtual void StopAutoScrollTimer() = 0;
  // Calls the controller's CaretBlinkTick every interval until stopped; where the system blinks
  // the caret itself, these do nothing.
  virtual void StartCaretBlinkTimer(int intervalMilliseconds) { (void)intervalMilliseconds; }
  virtual void StopCaretBlinkTimer() {}
  // The clipboard: puts text there (formats made when a program asks) and says whether the
  // clipboard took it; or gives its text, none when it holds no text. The text is read from
  // where the system delivered it, without a copy, and let go of when the source goes.
  virtual bool SetClipboard(ClipboardText text) = 0;
  virtual std::unique_ptr<TextSource> ClipboardContents() = 0;
  virtual bool ClipboardHasText() = 0;
  // The box's selection as it stands when called, none when nothing is selected; callable while
  // the box lives.
  using SelectionSource = std::function<std::optional<ClipboardText>()>;
  // Offers the selection to other programs as the primary selection, where the system has one.
  // What they get is the selection at the moment they ask, taken from current then (nothing is
  // made or copied when it is offered).
  virtual void OfferSelection(SelectionSource current) { (void)current; }
  // The primary selection's text, for the middle button to paste, as the clipboard's is given;
  // none where the system has none (an empty source where it has one that holds no text).
  virtual std::unique_ptr<TextSource> PrimarySelectionContents() { return nullptr; }
  // Starts dragging text to other programs, where the toolkit can; returns how it ended.
  enum class DragOutcome { kNotStarted, kCancelled, kCopied, kMoved };
  virtual DragOutcome DragOut(ClipboardText text) {
    (void)text;
    return DragOutcome::kNotStarted;
  }
};

}  // namespace box
