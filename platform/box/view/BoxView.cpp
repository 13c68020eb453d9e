// The box's view: layout, viewport, hit-testing, caret geometry, focus, composing text, painting.
#include "BoxView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace box {

// Registers the view with the control as a watcher and with the editor as its caret follower; the
// destructor undoes both, in reverse order. The viewport and the line painter are built over the
// same layout cache the view reads.
BoxView::BoxView(BoxEditor& editor, LayoutCache& layout, TextMeasurer& measurer, ViewHost& host)
    : editor_(editor),
      layout_(layout),
      measurer_(measurer),
      host_(host),
      viewport_(layout, measurer),
      linePainter_(editor.Control(), layout) {
  editor_.Control().AddWatcher(*this);
  editor_.SetFollower(this);
}

BoxView::~BoxView() {
  editor_.SetFollower(nullptr);
  editor_.Control().RemoveWatcher(*this);
}

void BoxView::Resize(double width, double height) {
  // Only a change of width rewraps: the layout takes the new width and the viewport realigns its
  // top to the new lines. A change of height only resizes the viewport. Either way the whole area
  // is painted again.
  const bool rewrap = width != width_;
  width_ = width;
  viewport_.SetHeight(height);
  if (rewrap) {
    layout_.SetWidth(width);
    viewport_.Realign();
  }
  RefreshAll();
}

// Advances are measured again, so the viewport realigns to the new lines before everything is
// repainted.
void BoxView::FontChanged() {
  layout_.FontChanged();
  viewport_.Realign();
  RefreshAll();
}

// ---------------------------------------------------------------------------------------------
// Painting, focus and the caret's blink

void BoxView::Paint(TextPainter& painter, const ViewRect& area) {
  const std::size_t caret = editor_.Caret();
  // A width of 0, before the first Resize, becomes an infinite width for the line painter. The
  // caret's line start is looked up with the caret's line-end flag, so a caret at a wrap shows on
  // the right row.
  const LinePainter::Shown shown{SelectionShown() && editor_.HasSelection(),
                                 editor_.SelectionStart(),
                                 editor_.SelectionEnd(),
                                 layout_.LineAt(caret, editor_.CaretAtLineEnd()).start,
                                 caret,
                                 focused_ && caretVisible_,
                                 preedit_,
                                 preeditCursor_,
                                 width_ > 0 ? width_ : std::numeric_limits<double>::infinity()};
  const double lineHeight = measurer_.LineHeight();
  std::optional<Line> line = layout_.LineAt(viewport_.Top(), false);
  // Rows step down one line height from the viewport's top. They stop when the text runs out, past
  // the viewport's height, or more than a row below area. A row is painted when its top is less
  // than two rows above area.top: with line height 10 and area.top 35, the row at 20 is painted
  // (20 + 20 > 35) and the row at 10 is not.
  for (double top = 0; line && top < viewport_.Height() && top < area.bottom + lineHeight; top += lineHeight) {
    // A line's ink may reach a little into its neighbours' rows, so one more row each side.
    if (top + 2 * lineHeight > area.top) linePainter_.Paint(painter, *line, top, shown);
    line = layout_.NextLine(*line);
  }
}

void BoxView::SetFocused(bool focused) {
  // Gaining or losing focus restarts the blink phase with the caret shown.
  focused_ = focused;
  caretVisible_ = true;
  Refresh();
}

void BoxView::SetSelectionShownUnfocused(bool shown) {
  selectionShownUnfocused_ = shown;
  Refresh();
}

void BoxView::SetCaretVisible(bool visible) {
  // An unchanged phase asks for no repaint.
  if (caretVisible_ == visible) return;
  caretVisible_ = visible;
  Refresh();
}

void BoxView::CaretPlaced() {
  // A placed caret shows at once, restarting its blink.
  caretVisible_ = true;
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// What to paint again

ScreenDamage::Shown BoxView::Showing() {
  ScreenDamage::Shown shown;
  const double lineHeight = measurer_.LineHeight();
  // With no width or height there are no rows, so neither the caret nor the composing text finds a
  // row, and nothing of them is recorded.
  if (width_ > 0 && viewport_.Height() > 0) {
    std::optional<Line> line = layout_.LineAt(viewport_.Top(), false);
    for (double top = 0; line && top < viewport_.Height(); top += lineHeight) {
      shown.rows.push_back(*line);
      line = layout_.NextLine(*line);
    }
  }
  if (SelectionShown() && editor_.HasSelection()) shown.selection = {editor_.SelectionStart(), editor_.SelectionEnd()};
  const bool caretDrawn = focused_ && caretVisible_;
  if (!caretDrawn && preedit_.empty()) return shown;
  // The caret's line is looked for among the rows only: one off screen is not drawn.
  const Line caretLine = layout_.LineAt(editor_.Caret(), editor_.CaretAtLineEnd());
  const auto row = std::find_if(shown.rows.begin(), shown.rows.end(), [&](const Line& each) { return each.start == caretLine.start; });
  if (row == shown.rows.end()) return shown;
  const auto index = static_cast<std::size_t>(row - shown.rows.begin());
  if (!preedit_.empty()) {
    shown.preeditRow = index;
    shown.preedit = preedit_;
    shown.preeditCursor = preeditCursor_;
  }
  if (caretDrawn) {
    const double x = CaretRectangle().x;
    // The caret's bar and the pixels a backend's rounding may give it.
    shown.caret = ViewRect{x - 2, static_cast<double>(index) * lineHeight, x + 3, static_cast<double>(index + 1) * lineHeight};
  }
  return shown;
}

void BoxView::Refresh(const std::optional<ScreenDamage::TextEdit>& edit) {
  ScreenDamage::Shown now = Showing();
  // The edit lets Between account for text that shifted. The new state becomes shown_ even when
  // nothing is stale, so the next refresh compares against it.
  const ViewRect stale = ScreenDamage::Between(shown_, now, edit, measurer_.LineHeight());
  shown_ = std::move(now);
  if (!stale.Empty()) host_.Repaint(stale);
}

void BoxView::RefreshAll() {
  // shown_ is still taken anew, so a later Refresh compares against what this full repaint shows.
  shown_ = Showing();
  host_.Repaint();
}

void BoxView::RevealCaret() { EnsureVisible(editor_.Caret(), editor_.CaretAtLineEnd()); }

// ---------------------------------------------------------------------------------------------
// Lines, motions, scrolling

BoxView::Hit BoxView::HitAt(double x, double y) {
  // A wrapped line's end is also the next line's start: the line hit says which one.
  const Line line = viewport_.LineAtY(y);
  const std::size_t position = layout_.PositionInLine(line, x);
  // atLineEnd only when x falls at the end of a wrapped line that is not its paragraph's last, so
  // the caret stays on that row and not on the next one's start.
  return {position, position == line.end && !line.lastInParagraph};
}

std::pair<std::size_t, std::size_t> BoxView::VisualLineAt(std::size_t position) {
  const Line line = layout_.LineAt(position, false);
  return {line.start, line.end};
}

BoxView::Hit BoxView::MoveLines(Hit from, int lines, double x) {
  Line line = layout_.LineAt(from.position, from.atLineEnd);
  for (int i = 0; i < std::abs(lines); ++i) {
    const auto next = lines > 0 ? layout_.NextLine(line) : layout_.PreviousLine(line);
    // Running off the first or last line lands on 0 or the text's length, and x is not applied.
    if (!next) return {lines > 0 ? editor_.Control().Length() : 0, false};  // the start or the end of the text
    line = *next;
  }
  const std::size_t position = layout_.PositionInLine(line, x);
  return {position, position == line.end && !line.lastInParagraph};
}

BoxView::Target BoxView::MotionTarget(LineMotion motion) {
  const Hit caret{editor_.Caret(), editor_.CaretAtLineEnd()};
  const Line line = layout_.LineAt(caret.position, caret.atLineEnd);
  switch (motion) {
    case LineMotion::kLineStart: return {{line.start, false}, std::nullopt};
    case LineMotion::kLineEnd: return {{line.end, !line.lastInParagraph}, std::nullopt};
    default: break;
  }
  // The x kept from earlier vertical moves, or else the caret's own x. Pages move by the visible
  // count less one, at least 1: with 10 visible lines, a page down scrolls 9 lines and then moves
  // the caret 9.
  const double x = editor_.DesiredX().value_or(layout_.XOf(line, caret.position));
  int lines = motion == LineMotion::kLineUp ? -1 : motion == LineMotion::kLineDown ? 1 : std::max(1, VisibleLineCount() - 1);
  if (motion == LineMotion::kPageUp) lines = -lines;
  if (motion == LineMotion::kPageUp || motion == LineMotion::kPageDown) ScrollLines(lines);
  return {MoveLines(caret, lines, x), x};
}

void BoxView::ShowPosition(std::size_t position) {
  // A position past the text is clamped to its length.
  EnsureVisible(std::min(position, editor_.Control().Length()), false);
}

void BoxView::EnsureVisible(std::size_t position, bool atLineEnd) {
  // The view is repainted only when the viewport actually scrolled.
  if (viewport_.EnsureVisible(position, atLineEnd)) RefreshAll();
}

void BoxView::ScrollLines(int lines) {
  viewport_.ScrollLines(lines);
  RefreshAll();
}

// ---------------------------------------------------------------------------------------------
// Input methods and the caret's place

void BoxView::SetPreedit(std::u16string text, int cursor) {
  preedit_ = std::move(text);
  // A cursor of 5 in a 3-unit composition becomes 3, and a negative one becomes 0.
  preeditCursor_ = std::clamp(cursor, 0, static_cast<int>(preedit_.size()));
  if (!preedit_.empty()) RevealCaret();  // what is being composed is in sight
  Refresh();
}

BoxView::CaretBox BoxView::CaretRectangle() {
  CaretBox box = BoxAt(editor_.Caret(), editor_.CaretAtLineEnd());
  // The callback does nothing, so only the returned value, taken from the composing text up to its
  // cursor, counts, and it is added to the caret's x.
  box.x += LinePainter::ForEachPreeditCharacter(layout_.Advances(), preedit_, preeditCursor_,
                                                [](std::u16string_view, double) {});
  return box;
}

BoxView::CaretBox BoxView::BoxAt(std::size_t position, bool atLineEnd) {
  const double lineHeight = measurer_.LineHeight();
  const Line target = layout_.LineAt(position, atLineEnd);
  const double x = layout_.XOf(target, position);
  if (const std::optional<int> row = viewport_.RowOf(target)) return {x, *row * lineHeight, lineHeight};
  // A line before the viewport's top is placed one line height above the view, and any other line
  // at the viewport's bottom edge.
  return {x, target.start < viewport_.Top() ? -lineHeight : viewport_.Height(), lineHeight};  // off the view
}

// ---------------------------------------------------------------------------------------------
// The control's changes

void BoxView::Changed(const RichEditChange& change) {
  // Changes that leave the text alone only refresh what differs. Text edits update the layout and
  // then the viewport before refreshing, because Showing reads both.
  if (!change.ChangesText()) {
    Refresh();
    return;
  }
  const ScreenDamage::TextEdit edit{change.position, change.removed.Length(), change.inserted};
  layout_.TextChanged(edit.position, edit.removed, edit.inserted);
  viewport_.TextChanged(edit.position, edit.removed, edit.inserted);
  Refresh(edit);
}

}  // namespace box
