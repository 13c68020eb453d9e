// The box's view: caret and selection, focus and blink, painting the visible lines, the mouse, input methods.
#include "EditView.h"


#include <algorithm>
#include <cmath>

namespace sys {

// Members are built in declaration order, so layout_ exists before advances_ binds to its cache
// and before boundaries_ and viewport_ take it.
EditView::EditView(RichEditControl& control, const CodePage& codePage, TextMeasurer& measurer, ViewHost& host)
    : control_(control),
      codePage_(codePage),
      measurer_(measurer),
      host_(host),
      layout_(control, codePage, measurer),
      advances_(layout_.Advances()),
      boundaries_(control, codePage, layout_),
      viewport_(layout_, measurer),
      linePainter_(control, codePage, layout_.Advances(), measurer),
      editing_(*this, control, codePage) {
  // The control calls Changed on every edit or selection change from now on; the destructor
  // unregisters, so the control never calls a destroyed view.
  control_.AddWatcher(*this);
}

EditView::~EditView() { control_.RemoveWatcher(*this); }

void EditView::Resize(double width, double height) {
  // Only a new width rewraps lines; a new height only changes how many rows the viewport holds.
  const bool rewrap = width != width_;
  width_ = width;
  viewport_.SetHeight(height);
  if (rewrap) {
    layout_.SetWidth(width);
    // Rewrapping moves line starts, so the viewport is realigned to the new lines before painting.
    viewport_.Realign();
  }
  host_.Repaint();
}

void EditView::FontChanged() {
  layout_.FontChanged();
  viewport_.Realign();
  host_.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Lines

std::size_t EditView::PositionAt(double x, double y) { return PositionInLine(viewport_.LineAtY(y), x); }

// ---------------------------------------------------------------------------------------------
// Painting

void EditView::Paint(TextPainter& painter) {
  // Everything painting needs is gathered once: the selection only when shown and non-empty, the
  // caret's line start, the caret only while focused and in its visible blink phase, and the
  // preedit with its cursor.
  const LinePainter::Shown shown{
      SelectionShown() && HasSelection(), SelectionStart(), SelectionEnd(),
      LineAt(Caret(), caretAtLineEnd_).start, Caret(), focused_ && caretVisible_, preedit_, preeditCursor_};
  const double lineHeight = measurer_.LineHeight();
  // Rows go down from the line holding the viewport's top, one lineHeight each, until the view's
  // height is filled or the text runs out.
  std::optional<Line> line = LineAt(viewport_.Top(), false);
  for (double top = 0; line && top < viewport_.Height(); top += lineHeight) {
    linePainter_.Paint(painter, *line, top, shown);
    line = NextLine(*line);
  }
}

// ---------------------------------------------------------------------------------------------
// Focus and caret

void EditView::SetFocused(bool focused) {
  focused_ = focused;
  // Any focus change restarts the blink visible, so the caret appears at once.
  caretVisible_ = true;
  host_.Repaint();
}

void EditView::SetSelectionShownUnfocused(bool shown) {
  selectionShownUnfocused_ = shown;
  host_.Repaint();
}

void EditView::SetCaretVisible(bool visible) {
  // The blink timer calls this often; an unchanged phase costs no repaint.
  if (caretVisible_ == visible) return;
  caretVisible_ = visible;
  host_.Repaint();
}

void EditView::SetCaretAndAnchor(std::size_t anchor, std::size_t caret, bool atLineEnd) {
  anchor = std::min(anchor, control_.Length());
  caret = std::min(caret, control_.Length());
  // Changed, called from inside SetSelection, clears desiredX_ and both caret flags; desiredX_ is
  // saved here and every one is set again after the call.
  const std::optional<double> desiredX = desiredX_;
  // The control tells the view of the change (SelectionChanged), which forgets where the caret
  // stood; it is set again here.
  control_.SetSelection(static_cast<std::int32_t>(std::min(anchor, caret)), static_cast<std::int32_t>(std::max(anchor, caret)));
  desiredX_ = desiredX;
  // Equal ends leave the caret at the end. For example, anchor 10 and caret 4 make the selection
  // [4, 10) with caretAtStart_ true.
  caretAtStart_ = caret < anchor;
  caretAtLineEnd_ = atLineEnd;
  caretVisible_ = true;
  host_.Repaint();
}

void EditView::SetCaret(std::size_t position, bool extend) {
  position = std::min(position, control_.Length());
  // Placing the caret directly forgets the column that vertical moves keep.
  desiredX_.reset();
  SetCaretAndAnchor(extend ? Anchor() : position, position, false);
  EnsureCaretVisible();
}

void EditView::Select(std::size_t anchor, std::size_t caret) {
  desiredX_.reset();
  SetCaretAndAnchor(std::min(anchor, control_.Length()), std::min(caret, control_.Length()), false);
  EnsureCaretVisible();
}

void EditView::SelectAll() { Select(0, control_.Length()); }

// Steps one line at a time; running out of lines goes to the start or end of the text. For
// example, 3 lines up from the second line returns 0.
std::size_t EditView::MoveLines(std::size_t from, int lines, double x) {
  Line line = LineAt(from, caretAtLineEnd_);
  for (int i = 0; i < std::abs(lines); ++i) {
    const auto next = lines > 0 ? NextLine(line) : PreviousLine(line);
    if (!next) {
      // Past the first or last line: the start or the end of the text.
      caretAtLineEnd_ = false;
      return lines > 0 ? control_.Length() : 0;
    }
    line = *next;
  }
  const std::size_t position = PositionInLine(line, x);
  // Landing on the end of a wrapped line shows the caret there rather than at the next line's
  // start, which is the same byte position.
  caretAtLineEnd_ = position == line.end && !line.lastInParagraph;
  return position;
}

void EditView::Move(Motion motion, bool extend) {
  std::size_t caret = Caret();
  bool atLineEnd = false;
  bool keepX = false;
  // With a selection and no extend, Left and Right only collapse it to its start or end instead of
  // moving a character.
  const auto collapse = [&](bool toStart) {
    if (HasSelection() && !extend) {
      caret = toStart ? SelectionStart() : SelectionEnd();
      return true;
    }
    return false;
  };
  switch (motion) {
    case Motion::kCharacterLeft:
      if (!collapse(true)) caret = boundaries_.PreviousCharacter(Caret());
      break;
    case Motion::kCharacterRight:
      if (!collapse(false)) caret = boundaries_.NextCharacter(Caret());
      break;
    case Motion::kWordLeft: caret = boundaries_.WordLeft(Caret()); break;
    case Motion::kWordRight: caret = boundaries_.WordRight(Caret()); break;
    case Motion::kLineUp:
    case Motion::kLineDown:
    case Motion::kPageUp:
    case Motion::kPageDown: {
      const Line line = LineAt(Caret(), caretAtLineEnd_);
      // The first vertical move records the caret's x; later ones reuse it, so crossing a short
      // line does not lose the column.
      if (!desiredX_) desiredX_ = XOf(line, Caret());
      // A page moves by the visible lines less one, at least one: 20 visible lines move 19, 1
      // visible line moves 1.
      int lines = motion == Motion::kLineUp ? -1 : motion == Motion::kLineDown ? 1 : std::max(1, viewport_.VisibleLineCount() - 1);
      if (motion == Motion::kPageUp) lines = -lines;
      // Page moves also scroll the view by the same number of lines.
      if (motion == Motion::kPageUp || motion == Motion::kPageDown) ScrollLines(lines);
      caret = MoveLines(Caret(), lines, *desiredX_);
      atLineEnd = caretAtLineEnd_;
      keepX = true;
      break;
    }
    case Motion::kLineStart: caret = LineAt(Caret(), caretAtLineEnd_).start; break;
    case Motion::kLineEnd: {
      const Line line = LineAt(Caret(), caretAtLineEnd_);
      caret = line.end;
      // Only a line that wraps has an end shared with the next line's start; a paragraph's last
      // line needs no flag.
      atLineEnd = !line.lastInParagraph;
      break;
    }
    case Motion::kDocumentStart: caret = 0; break;
    case Motion::kDocumentEnd: caret = control_.Length(); break;
  }
  // Every motion except the vertical ones forgets the kept column.
  if (!keepX) desiredX_.reset();
  SetCaretAndAnchor(extend ? Anchor() : caret, caret, atLineEnd);
  EnsureCaretVisible();
}

void EditView::ShowPosition(std::size_t position) { EnsureVisible(std::min(position, control_.Length()), false); }

void EditView::EnsureVisible(std::size_t position, bool atLineEnd) {
  // The host repaints only when the viewport actually scrolled.
  if (viewport_.EnsureVisible(position, atLineEnd)) host_.Repaint();
}

void EditView::ScrollLines(int lines) {
  viewport_.ScrollLines(lines);
  host_.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void EditView::MousePress(double x, double y, int clicks, bool extend) {
  desiredX_.reset();
  // A wrapped line's end is also the next line's start: the line clicked says which one the caret shows on.
  const Line clicked = viewport_.LineAtY(y);
  const std::size_t position = PositionInLine(clicked, x);
  dragClicks_ = clicks;
  // A triple click selects the whole paragraph; dragUnit_ keeps it, so a drag extends by
  // paragraphs from it.
  if (clicks >= 3) {
    const ParagraphIndex& paragraphs = control_.Paragraphs();
    const std::size_t paragraph = paragraphs.ParagraphAt(position);
    dragUnit_ = {paragraphs.ParagraphStart(paragraph), paragraphs.ParagraphEnd(paragraph, control_.Length())};
    SetCaretAndAnchor(dragUnit_.first, dragUnit_.second, false);
  } else if (clicks == 2) {
    dragUnit_ = ClickedWord(position);
    SetCaretAndAnchor(dragUnit_.first, dragUnit_.second, false);
  } else {
    const bool atLineEnd = position == clicked.end && !clicked.lastInParagraph;
    // With extend the anchor stays, so the press selects from the old anchor to the clicked
    // position.
    SetCaretAndAnchor(extend ? Anchor() : position, position, atLineEnd);
  }
}

void EditView::MouseDrag(double x, double y) {
  // Dragging past the top or the bottom scrolls, a line at a time.
  if (y < 0) ScrollLines(-1);
  if (y >= viewport_.Height()) ScrollLines(1);
  const double lineHeight = measurer_.LineHeight();
  // y is clamped to the view, at most half a line above its bottom, so a point below the view
  // picks the last row. For example, height 100 and lineHeight 20 give the range [0, 90].
  const Line dragged = viewport_.LineAtY(std::clamp(y, 0.0, std::max(0.0, viewport_.Height() - lineHeight / 2)));
  const std::size_t position = PositionInLine(dragged, x);
  if (dragClicks_ >= 2) {
    // The unit under the pointer is a word, or a paragraph after a triple click.
    std::pair<std::size_t, std::size_t> unit = ClickedWord(position);
    if (dragClicks_ >= 3) {
      const ParagraphIndex& paragraphs = control_.Paragraphs();
      const std::size_t paragraph = paragraphs.ParagraphAt(position);
      unit = {paragraphs.ParagraphStart(paragraph), paragraphs.ParagraphEnd(paragraph, control_.Length())};
    }
    // Before the first unit, the anchor moves to its end and the caret to the start of the unit
    // under the pointer; otherwise the first unit stays selected and the caret reaches the farther
    // end.
    if (position < dragUnit_.first) {
      SetCaretAndAnchor(dragUnit_.second, unit.first, false);
    } else {
      SetCaretAndAnchor(dragUnit_.first, std::max(unit.second, dragUnit_.second), false);
    }
  } else {
    // A plain drag keeps the anchor and moves only the caret.
    SetCaretAndAnchor(Anchor(), position, position == dragged.end && !dragged.lastInParagraph);
  }
  EnsureCaretVisible();
}

// Later drags extend by characters until the next double or triple click.
void EditView::MouseRelease() { dragClicks_ = 0; }

// ---------------------------------------------------------------------------------------------
// Editing

void EditView::Type(std::u16string_view text) { editing_.Type(text); }
// Editing commands go to TextEditing, which, as a friend, sets the selection and shows the caret
// through this view.
void EditView::Paste(std::u16string_view text) { editing_.Paste(text); }
void EditView::InsertLineBreak() { editing_.InsertLineBreak(); }
void EditView::DeleteSelection() { editing_.DeleteSelection(); }
void EditView::DeleteBackward(bool word) { editing_.DeleteBackward(word); }
void EditView::DeleteForward(bool word) { editing_.DeleteForward(word); }
void EditView::MoveSelectionTo(std::size_t position, bool copy) { editing_.MoveSelectionTo(position, copy); }
bool EditView::Undo() { return editing_.Undo(); }
bool EditView::Redo() { return editing_.Redo(); }

// A snapshot of the selection's bytes and colours at this moment; later edits do not change it.
ClipboardText EditView::Selection() const {
  return ClipboardText(control_, SelectionStart(), SelectionEnd(), codePage_);
}

std::u16string EditView::TextOf(std::size_t begin, std::size_t end) const {
  std::u16string text;
  ForEachCharacter(control_, codePage_, begin, end, [&](const Character& character) {
    // Each CR unit is written as LF.
    for (char16_t unit : character.units) text += unit == u'\r' ? u'\n' : unit;
    return true;
  });
  return text;
}

// ---------------------------------------------------------------------------------------------
// Input methods

void EditView::SetPreedit(std::u16string text, int cursor) {
  preedit_ = std::move(text);
  // Cursor is clamped to the preedit's units: 5 on a 3-unit text gives 3, and -1 gives 0.
  preeditCursor_ = std::clamp(cursor, 0, static_cast<int>(preedit_.size()));
  // An empty preedit, as when composing ends, does not scroll.
  if (!preedit_.empty()) EnsureCaretVisible();  // what is being composed is in sight
  host_.Repaint();
}

EditView::CaretBox EditView::CaretRectangle() {
  CaretBox box = BoxAt(Caret(), caretAtLineEnd_);
  // x moves right by the value ForEachPreeditCharacter returns for the preedit and its cursor; its
  // callback does nothing, so only that value is used.
  box.x += LinePainter::ForEachPreeditCharacter(advances_, preedit_, preeditCursor_, [](std::u16string_view, double) {});
  return box;
}

EditView::CaretBox EditView::BoxAt(std::size_t position) { return BoxAt(position, false); }

EditView::CaretBox EditView::BoxAt(std::size_t position, bool atLineEnd) {
  const double lineHeight = measurer_.LineHeight();
  const Line target = LineAt(position, atLineEnd);
  const double x = XOf(target, position);
  if (const std::optional<int> row = viewport_.RowOf(target)) return {x, *row * lineHeight, lineHeight};
  // Off the view, the box sits one line above the top or at the bottom edge, by whether its line
  // starts before the viewport's top.
  return {x, target.start < viewport_.Top() ? -lineHeight : viewport_.Height(), lineHeight};  // off the view
}

// ---------------------------------------------------------------------------------------------
// The control's changes

void EditView::Changed(const RichEditChange& change) {
  // Only text changes touch layout and viewport; a change of selection alone skips them.
  if (change.ChangesText()) {
    const std::size_t removed = change.removed.Length();
    layout_.TextChanged(change.position, removed, change.inserted);
    viewport_.TextChanged(change.position, removed, change.inserted);
    dragClicks_ = 0;  // a word or line picked before the change may be gone
  }
  // Whoever moved the selection, the caret stands at its end, on the line that follows.
  caretAtStart_ = false;
  caretAtLineEnd_ = false;
  // The view's own SetCaretAndAnchor saves desiredX_ before this runs and restores it after.
  desiredX_.reset();
  host_.Repaint();
}

bool EditView::LayoutsMatchFreshWrapping() { return layout_.MatchesFreshWrapping(); }

}  // namespace sys
