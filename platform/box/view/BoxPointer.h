// The pointer in the box: presses counted into single, double and triple clicks, drags that
// select or move the selection, auto-scroll while a selecting drag is held past an edge, the
// middle button's paste of the primary selection, and the wheel. Positions are in the text area's
// pixels; the box's controller hands it the backend's pointer events.
#pragma once

#include <cstdint>

#include "BoxEditor.h"
#include "BoxHost.h"
#include "ClickCounter.h"
#include "BoxView.h"
#include "KeyTable.h"
#include "MouseSelection.h"

namespace box {

class BoxPointer {
 public:
  // The auto-scroll timer's interval.
  static constexpr int kAutoScrollInterval = 40;
  enum class Button { kLeft, kMiddle, kRight };

  // The pointer drives editor and view (which shows editor), and asks host for timers, the
  // primary selection and drags out, for as long as it lives.
  BoxPointer(BoxEditor& editor, BoxView& view, BoxHost& host);
  BoxPointer(const BoxPointer&) = delete;
  BoxPointer& operator=(const BoxPointer&) = delete;

  // The platform's double-click time and distance, and how far the pointer moves before a press
  // on the selection becomes a drag of it.
  void SetClickRules(const ClickRules& rules, double dragDistance);
  // Something else came between (another button, a menu): the next press is a single click.
  void ResetClicks() { clicks_.Reset(); }

  // Time in milliseconds, for counting clicks.
  void Press(Button button, double x, double y, std::int64_t time, KeyModifiers modifiers);
  // The toolkit reported a double click, after the second press or in its place: the press
  // counts as a second click if it did not already.
  void DoubleClick(double x, double y, std::int64_t time);
  void Move(double x, double y);
  // True when a selecting drag ended: the selection is the one the user just made.
  bool Release(double x, double y, KeyModifiers modifiers);
  // The backend lost the pointer (another window took it): any drag ends where it stands.
  void CaptureLost();
  void AutoScrollTick();
  bool Dragging() const { return drag_ != Drag::kNone; }
  // Lines scrolled per second while a drag is held distance pixels past an edge.
  static double AutoScrollSpeed(double distance);

  // The box's selection dropped at x, y: moved there, or copied when copy.
  void DropSelection(double x, double y, bool copy);

  // The wheel turned by delta, of which deltaPerNotch make a notch; linesPerNotch < 1: a page.
  void Wheel(int delta, int deltaPerNotch, int linesPerNotch);

 private:
  enum class Drag { kNone, kSelecting, kPressedOnSelection, kMovingSelection };

  void PressLeft(double x, double y, std::int64_t time, KeyModifiers modifiers);
  void PressMiddle(double x, double y);
  bool OnSelection(double x, double y);
  void UpdateAutoScroll();
  void StopAutoScroll();
  void MoveSelectionOut();

  BoxEditor& editor_;
  BoxView& view_;
  BoxHost& host_;
  MouseSelection mouse_;
  ClickCounter clicks_;
  double dragDistance_ = 4;
  Drag drag_ = Drag::kNone;
  double pressX_ = 0, pressY_ = 0;
  double pointerX_ = 0, pointerY_ = 0;
  bool autoScrolling_ = false;
  double pendingLines_ = 0;  // auto-scroll's fraction of a line not yet scrolled
  int wheelRemainder_ = 0;   // turned since the last whole notch
};

}  // namespace box
