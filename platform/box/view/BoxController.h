// The box's behaviour without a toolkit: keys to commands, the pointer's events (handled by its
// BoxPointer: clicks, drags, auto-scroll, the wheel), the context menu, the clipboard's commands
// and drops, input methods, the focus and the caret's blink, and where the text stands in the box.
// A backend turns its toolkit's events into these calls (positions in the text area's pixels) and
// draws; nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "BoxCommand.h"
#include "BoxComposition.h"
#include "BoxEditor.h"
#include "BoxHost.h"
#include "BoxPointer.h"
#include "BoxRules.h"
#include "ClickCounter.h"
#include "ClipboardText.h"
#include "ContextMenuModel.h"
#include "BoxView.h"
#include "KeyTable.h"
#include "TextSource.h"
#include "TypedText.h"

namespace box {

class BoxController {
 public:
  // The auto-scroll timer's interval.
  static constexpr int kAutoScrollInterval = BoxPointer::kAutoScrollInterval;
  using Button = BoxPointer::Button;

  // The controller drives editor and view (which shows editor) for as long as it lives.
  BoxController(BoxEditor& editor, BoxView& view, BoxHost& host);
  BoxController(const BoxController&) = delete;
  BoxController& operator=(const BoxController&) = delete;

  // The platform's double-click time and distance, and how far the pointer moves before a press
  // on the selection becomes a drag of it.
  void SetClickRules(const ClickRules& rules, double dragDistance) { pointer_.SetClickRules(rules, dragDistance); }

  // The box's inside (within its border) is width by height: the text's area in it is the view's.
  void Resize(double width, double height);
  // Where the text's area stands within the box's inside.
  BoxRules::Area TextArea() const { return textArea_; }

  // The focus came or went; the caret blinks while the box has it, half of flashMilliseconds
  // shown and half hidden (0: it does not blink, or the system blinks it).
  void SetCaretFlashTime(int flashMilliseconds) { flashTime_ = flashMilliseconds; }
  void FocusChanged(bool focused);
  void CaretBlinkTick();

  // Input methods: what is being composed, committed, cancelled.
  BoxComposition& Composition() { return composition_; }

  // A key pressed: true when the box used it.
  bool Key(BoxKey key, KeyModifiers modifiers);
  // Text typed (or committed by an input method), as the toolkit gives it, in one piece or a unit
  // at a time: only its characters that are text go in (TypedText).
  void Type(std::u16string_view text);
  void Execute(BoxCommand command);

  // The pointer, in the text area's pixels; time in milliseconds for counting clicks.
  void MousePress(Button button, double x, double y, std::int64_t time, KeyModifiers modifiers);
  // The toolkit reported a double click, after the second press or in its place: the press
  // counts as a second click if it did not already.
  void MouseDoubleClick(double x, double y, std::int64_t time) { pointer_.DoubleClick(x, y, time); }
  void MouseMove(double x, double y) { pointer_.Move(x, y); }
  void MouseRelease(double x, double y, KeyModifiers modifiers);
  // The backend lost the pointer (another window took it): any drag ends where it stands.
  void MouseCaptureLost() { pointer_.CaptureLost(); }
  void AutoScrollTick() { pointer_.AutoScrollTick(); }
  bool Dragging() const { return pointer_.Dragging(); }
  // Lines scrolled per second while a drag is held distance pixels past an edge.
  static double AutoScrollSpeed(double distance) { return BoxPointer::AutoScrollSpeed(distance); }

  // The wheel turned by delta, of which deltaPerNotch make a notch; linesPerNotch < 1: a page.
  void Wheel(int delta, int deltaPerNotch, int linesPerNotch) { pointer_.Wheel(delta, deltaPerNotch, linesPerNotch); }

  // The context menu: its items as they apply now (the selection stays shown meanwhile); then the
  // command chosen, or none when it was dismissed.
  std::vector<ContextMenuItem> OpenContextMenu();
  void CloseContextMenu(std::optional<BoxCommand> chosen);

  // Text dropped from another program at x, y (nothing happens when there is none); the box's own
  // selection dropped at x, y.
  void Drop(double x, double y, std::unique_ptr<TextSource> text);
  void DropSelection(double x, double y, bool copy) { pointer_.DropSelection(x, y, copy); }

 private:
  // Offers the selection as the primary selection, to be read from the box when asked.
  void OfferSelection();
  std::optional<ClipboardText> CurrentSelection() const;
  void Copy();
  void Cut();
  void Paste();

  void Move(BoxCommand motion, bool extend);
  // The user did something in the box: the caret shows, and blinks from now.
  void RestartCaretBlink();

  BoxEditor& editor_;
  BoxView& view_;
  BoxHost& host_;
  BoxPointer pointer_;
  BoxComposition composition_;
  BoxRules::Area textArea_{0, 0, 0, 0};
  int flashTime_ = 0;
  TypedText typed_;
};

}  // namespace box
