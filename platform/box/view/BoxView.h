// The box's view without a toolkit: the visible lines of the editor's text laid out and drawn
// through a painter, the viewport and scrolling, hit-testing, the caret's place on screen, focus
// and the caret's blink phase, and the text an input method is composing, shown at the caret.
// It watches the control (to lay out again what an edit touched) and follows the editor's caret.
// A backend measures and draws text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "BoxEditor.h"
#include "CodePage.h"
#include "LayoutCache.h"
#include "LinePainter.h"
#include "RichEditControl.h"
#include "ScreenDamage.h"
#include "TextLayout.h"
#include "ViewRect.h"
#include "Viewport.h"

namespace box {

// What the view asks of its backend.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Everything on screen changed (a scroll, a new size or font): paint the whole area again.
  virtual void Repaint() = 0;
  // Only area changed: paint again what meets it, at the next paint. One change of the view asks
  // once, its stale parts joined.
  virtual void Repaint(const ViewRect& area) = 0;
};

class BoxView final : public RichEditWatcher, private CaretFollower {
 public:
  // Motions over the laid-out lines.
  enum class LineMotion { kLineUp, kLineDown, kPageUp, kPageDown, kLineStart, kLineEnd };
  // A place on screen in the text: its byte, and whether it is the end of a wrapped line rather
  // than the next line's start.
  struct Hit {
    std::size_t position;
    bool atLineEnd;
  };

  // The view shows editor's text, laid out by layout, for as long as it lives.
  BoxView(BoxEditor& editor, LayoutCache& layout, TextMeasurer& measurer, ViewHost& host);
  ~BoxView();
  BoxView(const BoxView&) = delete;
  BoxView& operator=(const BoxView&) = delete;

  // The editor whose text and selection the view shows.
  BoxEditor& Editor() { return editor_; }
  const BoxEditor& Editor() const { return editor_; }
  double LineHeight() { return measurer_.LineHeight(); }

  // The text's area: width and height in pixels; the text starts at the area's top left.
  void Resize(double width, double height);
  double Width() const { return width_; }
  double Height() const { return viewport_.Height(); }
  // The font changed: advances are measured anew.
  void FontChanged();

  // Draws every line; or those that meet area (and their neighbours, whose ink may reach into
  // it), for a backend that clips to area.
  void Paint(TextPainter& painter) { Paint(painter, ViewRect::Band(-ViewRect::kEveryColumn, ViewRect::kEveryColumn)); }
  void Paint(TextPainter& painter, const ViewRect& area);

  // Focus: the selection is shown only while the view has it (or while shownUnfocused says so,
  // as while its context menu is open). Neither scrolls.
  void SetFocused(bool focused);
  bool Focused() const { return focused_; }
  void SetSelectionShownUnfocused(bool shown);
  bool SelectionShown() const { return focused_ || selectionShownUnfocused_; }
  // The caret's blink phase.
  void SetCaretVisible(bool visible);
  bool CaretVisible() const { return caretVisible_; }

  // Where motion takes the editor's caret, the x that a run of vertical moves keeps with it. Page
  // motions scroll the view by a page first.
  struct Target {
    Hit hit;
    std::optional<double> desiredX;
  };
  Target MotionTarget(LineMotion motion);

  // The text's place at a point of the area (the last line when below the text).
  Hit HitAt(double x, double y);
  std::size_t PositionAt(double x, double y) { return HitAt(x, y).position; }
  // Scrolls by lines (negative: up), without moving the caret.
  void ScrollLines(int lines);
  int VisibleLineCount() const { return viewport_.VisibleLineCount(); }
  // Scrolls, if need be, so that position is on screen.
  void ShowPosition(std::size_t position);

  // Input methods: the text being composed is shown at the caret, its own cursor at cursor (in its
  // UTF-16 units).
  void SetPreedit(std::u16string text, int cursor);
  const std::u16string& Preedit() const { return preedit_; }
  // Where the caret stands: x, top, and the line's height; the composing text's cursor included.
  struct CaretBox {
    double x, top, height;
  };
  CaretBox CaretRectangle();
  // Where the character at position stands (its left edge), as for the caret there.
  CaretBox BoxAt(std::size_t position) { return BoxAt(position, false); }
  // The visual line holding position, as a byte range [start, end), its line break not included.
  std::pair<std::size_t, std::size_t> VisualLineAt(std::size_t position);

  void Changed(const RichEditChange& change) override;

 private:
  using Line = LayoutCache::Line;

  // CaretFollower
  void CaretPlaced() override;
  void RevealCaret() override;

  Hit MoveLines(Hit from, int lines, double x);
  CaretBox BoxAt(std::size_t position, bool atLineEnd);
  void EnsureVisible(std::size_t position, bool atLineEnd);

  // What the view shows now, for working out what a change made stale.
  ScreenDamage::Shown Showing();
  // Asks the host to paint again what differs from what was shown (edit: how the text changed
  // since), and takes the view as it is for shown.
  void Refresh(const std::optional<ScreenDamage::TextEdit>& edit = std::nullopt);
  // Asks the host to paint everything again.
  void RefreshAll();

  BoxEditor& editor_;
  LayoutCache& layout_;
  TextMeasurer& measurer_;
  ViewHost& host_;
  Viewport viewport_;
  LinePainter linePainter_;

  double width_ = 0;
  bool focused_ = false;
  bool selectionShownUnfocused_ = false;
  bool caretVisible_ = true;
  std::u16string preedit_;
  int preeditCursor_ = 0;
  ScreenDamage::Shown shown_;  // what the screen shows once the host has painted what was asked
};

}  // namespace box
