// The box's view: layout on demand, painting, caret, selection, scrolling and editing commands.
#include "EditView.h"

#include <algorithm>
#include <cmath>

namespace sys {
namespace {

// Line breaks of any kind as LF, the way the box keeps them.
std::u16string WithLineFeeds(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR followed by LF yields one LF and the LF is skipped; a lone CR becomes LF; NUL units are
    // dropped, so u"a\r\nb\rc" gives u"a\nb\nc".
    if (text[i] == u'\r') {
      result += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (text[i] != u'\0') {
      result += text[i];
    }
  }
  return result;
}

}  // namespace

// The view mirrors the control's selection as anchor_ and caret_, and registers itself as the
// control's observer so that TextChanged and SelectionChanged reach it. The destructor removes
// that registration.
EditView::EditView(RichEditControl& control, const CodePage& codePage, TextMeasurer& measurer, ViewHost& host)
    : control_(control), codePage_(codePage), measurer_(measurer), host_(host), advances_(measurer) {
  // The control keeps its selection ordered, so the caret starts at its end.
  anchor_ = control_.SelectionStart();
  caret_ = control_.SelectionEnd();
  // UpdateLayouts compares the next paragraph count with this one to learn how many paragraphs an
  // edit added or removed.
  paragraphCount_ = control_.Lines().ParagraphCount();
  control_.SetObserver(this);
}

EditView::~EditView() { control_.SetObserver(nullptr); }

// Only a width change alters wrapping. A height change only alters VisibleLineCount and the
// repaint.
void EditView::Resize(double width, double height) {
  const bool rewrap = width != width_;
  width_ = width;
  height_ = height;
  if (rewrap) {
    layouts_.clear();
    // The old top may no longer start a wrapped line, so it snaps back to the start of the line
    // that now holds it.
    top_ = LineAt(top_, false).start;
  }
  host_.Repaint();
}

void EditView::FontChanged() {
  // Advances depend on the font, so the cached widths and every layout built from them are
  // dropped.
  advances_.Clear();
  layouts_.clear();
  top_ = LineAt(top_, false).start;
  host_.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Lines

const EditView::ParagraphLayout& EditView::LayoutOf(std::size_t paragraph) {
  // Layouts are cached per paragraph. A returned reference survives later insertions, but a later
  // call that finds more than 512 entries clears the map and leaves earlier references dangling.
  const auto found = layouts_.find(paragraph);
  if (found != layouts_.end()) return found->second;
  // Only paragraphs on screen or passed on the way are laid out; a handful is all that stays.
  if (layouts_.size() > 512) layouts_.clear();
  const LineIndex& lines = control_.Lines();
  const std::size_t start = lines.ParagraphStart(paragraph);
  const std::size_t end = lines.ParagraphEnd(paragraph, control_.Length());
  // The width is kept at least 1, so a view that is zero or negative wide still wraps to a
  // positive width.
  ParagraphLayout layout{WrapParagraph(control_, codePage_, start, end, std::max(width_, 1.0), advances_,
                                       measurer_.TabStopDistance())};
  return layouts_.emplace(paragraph, std::move(layout)).first->second;
}

// For lineStarts {0, 10, 25} in a paragraph starting at 100, index 1 gives [110, 125). The last
// index ends at the paragraph's end.
EditView::Line EditView::MakeLine(std::size_t paragraph, std::size_t index) {
  const LineIndex& lines = control_.Lines();
  const std::size_t start = lines.ParagraphStart(paragraph);
  const std::vector<std::uint32_t>& starts = LayoutOf(paragraph).lineStarts;
  const bool last = index + 1 >= starts.size();
  return Line{start + starts[index], last ? lines.ParagraphEnd(paragraph, control_.Length()) : start + starts[index + 1],
              paragraph, static_cast<std::uint32_t>(index), last};
}

EditView::Line EditView::LineAt(std::size_t position, bool atLineEnd) {
  position = std::min(position, control_.Length());
  const std::size_t paragraph = control_.Lines().ParagraphIndex(position);
  const std::size_t offset = position - control_.Lines().ParagraphStart(paragraph);
  const std::vector<std::uint32_t>& starts = LayoutOf(paragraph).lineStarts;
  // upper_bound minus one gives the last line start not above offset. For starts {0, 10, 25},
  // offset 10 gives index 1. With atLineEnd it gives index 0, the line that ends there.
  auto index = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
  if (atLineEnd && index > 0 && starts[index] == offset) --index;
  return MakeLine(paragraph, index);
}

std::optional<EditView::Line> EditView::NextLine(const Line& line) {
  // Wrapped lines of one paragraph come first. After the last line of the last paragraph there is
  // none.
  if (!line.lastInParagraph) return MakeLine(line.paragraph, line.indexInParagraph + std::size_t{1});
  if (line.paragraph + 1 >= control_.Lines().ParagraphCount()) return std::nullopt;
  return MakeLine(line.paragraph + 1, 0);
}

std::optional<EditView::Line> EditView::PreviousLine(const Line& line) {
  if (line.indexInParagraph > 0) return MakeLine(line.paragraph, line.indexInParagraph - std::size_t{1});
  if (line.paragraph == 0) return std::nullopt;
  // Reaching the previous paragraph's last line lays that paragraph out.
  return MakeLine(line.paragraph - 1, LayoutOf(line.paragraph - 1).lineStarts.size() - 1);
}

int EditView::VisibleLineCount() const {
  const double lineHeight = measurer_.LineHeight();
  // Only whole lines count, with at least one. Height 100 and line height 16 give 6. A line height
  // of zero or less counts as 1.
  return std::max(1, lineHeight > 0 ? static_cast<int>(height_ / lineHeight) : 1);
}

double EditView::XOf(const Line& line, std::size_t position) {
  double x = 0;
  const double tabStop = measurer_.TabStopDistance();
  // A position past the line's end is measured at the line's end. A tab jumps to the next tab stop
  // instead of adding its advance.
  ForEachCharacter(control_, codePage_, line.start, std::min(position, line.end), [&](const Character& character) {
    x = character.code == '\t' ? NextTabStop(x, tabStop) : x + advances_.Of(character.code);
    return true;
  });
  return x;
}

// Returns the first character whose midpoint lies right of x, or the line's end. With advances of
// 8, an x of 13 passes midpoints 4 and 12 and stops before the third character, whose midpoint is
// 20.
std::size_t EditView::PositionInLine(const Line& line, double x) {
  double pen = 0;
  std::size_t found = line.end;
  const double tabStop = measurer_.TabStopDistance();
  ForEachCharacter(control_, codePage_, line.start, line.end, [&](const Character& character) {
    const double next = character.code == '\t' ? NextTabStop(pen, tabStop) : pen + advances_.Of(character.code);
    if (x < (pen + next) / 2) {
      found = character.position;
      return false;
    }
    pen = next;
    return true;
  });
  return found;
}

EditView::Line EditView::LineAtY(double y) {
  Line line = LineAt(top_, false);
  const double lineHeight = measurer_.LineHeight();
  // Walks down from the top line one line per whole line height in y, stopping at the text's last
  // line. A y of 0 or less gives the top line.
  for (int row = lineHeight > 0 && y > 0 ? static_cast<int>(y / lineHeight) : 0; row > 0; --row) {
    const auto next = NextLine(line);
    if (!next) break;
    line = *next;
  }
  return line;
}

std::size_t EditView::PositionAt(double x, double y) { return PositionInLine(LineAtY(y), x); }

// ---------------------------------------------------------------------------------------------
// Painting

void EditView::Paint(TextPainter& painter) {
  const double lineHeight = measurer_.LineHeight();
  std::optional<Line> line = LineAt(top_, false);
  // The loop runs while a line's top is inside the view, so a partly shown last line is painted
  // too.
  for (double top = 0; line && top < height_; top += lineHeight) {
    PaintLine(painter, *line, top);
    line = NextLine(*line);
  }
}

// Runs of characters with the same colour and selection state go to DrawText as one piece. Tabs
// end a piece and are only filled when selected. The preedit is drawn in the flow at the caret,
// pushing the following text right.
void EditView::PaintLine(TextPainter& painter, const Line& line, double top) {
  const bool showSelection = SelectionShown() && HasSelection();
  const std::size_t selectionStart = SelectionStart();
  const std::size_t selectionEnd = SelectionEnd();
  // caretAtLineEnd_ decides which of two wrapped lines owns a caret at their shared boundary, so
  // only one line draws it.
  const Line caretLine = LineAt(caret_, caretAtLineEnd_);
  const bool caretHere = caretLine.start == line.start;
  const double tabStop = measurer_.TabStopDistance();

  std::u16string piece;
  double pieceX = 0;
  ColorRef pieceColor = 0;
  bool pieceSelected = false;
  double x = 0;
  double caretX = -1;
  const auto flush = [&] {
    if (!piece.empty()) painter.DrawText(pieceX, top, piece, pieceColor, pieceSelected);
    piece.clear();
  };
  // Preedit text is only inserted at the caret on the caret's line. caretX is set only here, even
  // for an empty preedit. It lands at the preedit's start plus the units before preeditCursor_.
  const auto preeditAt = [&](std::size_t position) {
    if (!caretHere || position != caret_) return;
    double preeditX = x;
    for (char16_t unit : preedit_) x += advances_.Of(unit);
    flush();
    if (!preedit_.empty()) painter.DrawPreedit(preeditX, top, preedit_);
    caretX = preeditX;
    for (int i = 0; i < preeditCursor_ && i < static_cast<int>(preedit_.size()); ++i) caretX += advances_.Of(preedit_[static_cast<std::size_t>(i)]);
  };
  ForEachCharacter(control_, codePage_, line.start, line.end, [&](const Character& character) {
    preeditAt(character.position);
    // The selection is half-open: selectionEnd itself is not selected.
    const bool selected = showSelection && character.position >= selectionStart && character.position < selectionEnd;
    if (character.code == '\t') {
      flush();
      const double next = NextTabStop(x, tabStop);
      if (selected) painter.FillSelection(x, top, next - x);
      x = next;
      return true;
    }
    const ColorRef color = control_.ColorAt(character.position);
    if (!piece.empty() && (color != pieceColor || selected != pieceSelected)) flush();
    if (piece.empty()) {
      pieceX = x;
      pieceColor = color;
      pieceSelected = selected;
    }
    piece.append(character.units);
    x += advances_.Of(character.code);
    return true;
  });
  // This call covers a caret or preedit at the line's end, after the last character.
  preeditAt(line.end);
  flush();
  // When a paragraph's last line is followed by a break inside the selection, a space-wide box
  // marks the selected break.
  if (line.lastInParagraph && showSelection && line.end < control_.Length() && line.end >= selectionStart &&
      line.end < selectionEnd) {
    painter.FillSelection(x, top, advances_.Of(' '));  // the selected line break
  }
  if (caretHere && focused_ && caretVisible_ && caretX >= 0) painter.DrawCaret(caretX, top);
}

// ---------------------------------------------------------------------------------------------
// Focus and caret

void EditView::SetFocused(bool focused) {
  focused_ = focused;
  // Focus changes restart the caret as visible, so it shows at once rather than at the next blink.
  caretVisible_ = true;
  host_.Repaint();
}

void EditView::SetSelectionShownUnfocused(bool shown) {
  selectionShownUnfocused_ = shown;
  host_.Repaint();
}

void EditView::SetCaretVisible(bool visible) {
  // Returns early on no change, so repeated calls do not repaint.
  if (caretVisible_ == visible) return;
  caretVisible_ = visible;
  host_.Repaint();
}

// All selection changes made by the view pass through here. The control receives the ordered
// range, while the direction is kept in anchor_ and caret_.
void EditView::SetCaretAndAnchor(std::size_t anchor, std::size_t caret, bool atLineEnd) {
  anchor_ = std::min(anchor, control_.Length());
  caret_ = std::min(caret, control_.Length());
  caretAtLineEnd_ = atLineEnd;
  // moving_ makes SelectionChanged ignore the control's echo. Without it the echo would reset
  // caretAtLineEnd_ and desiredX_ and turn the caret into the range's end.
  moving_ = true;
  control_.SetSelection(static_cast<std::int32_t>(std::min(anchor_, caret_)), static_cast<std::int32_t>(std::max(anchor_, caret_)));
  moving_ = false;
  caretVisible_ = true;
  host_.Repaint();
  if (listener_) listener_->CaretChanged();
}

void EditView::SetCaret(std::size_t position, bool extend) {
  position = std::min(position, control_.Length());
  desiredX_.reset();
  SetCaretAndAnchor(extend ? anchor_ : position, position, false);
  EnsureCaretVisible();
}

void EditView::Select(std::size_t anchor, std::size_t caret) {
  desiredX_.reset();
  SetCaretAndAnchor(std::min(anchor, control_.Length()), std::min(caret, control_.Length()), false);
  EnsureCaretVisible();
}

void EditView::SelectAll() { Select(0, control_.Length()); }

// Also sets caretAtLineEnd_, which Move reads back. Going past the first or last line of the text
// yields 0 or Length. For example, five lines down from the second of three lines gives Length.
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
  // A caret placed at the end of a wrapped line must stay on that line, not on the next line's
  // start.
  caretAtLineEnd_ = position == line.end && !line.lastInParagraph;
  return position;
}

void EditView::Move(Motion motion, bool extend) {
  std::size_t caret = caret_;
  bool atLineEnd = false;
  bool keepX = false;
  // With a selection and no extend, Left and Right land on the selection's near or far edge
  // instead of stepping a character.
  const auto collapse = [&](bool toStart) {
    if (HasSelection() && !extend) {
      caret = toStart ? SelectionStart() : SelectionEnd();
      return true;
    }
    return false;
  };
  switch (motion) {
    case Motion::kCharacterLeft:
      if (!collapse(true)) caret = PreviousCharacter(caret_);
      break;
    case Motion::kCharacterRight:
      if (!collapse(false)) caret = NextCharacter(caret_);
      break;
    case Motion::kWordLeft: caret = WordLeft(caret_); break;
    case Motion::kWordRight: caret = WordRight(caret_); break;
    case Motion::kLineUp:
    case Motion::kLineDown:
    case Motion::kPageUp:
    case Motion::kPageDown: {
      const Line line = LineAt(caret_, caretAtLineEnd_);
      // desiredX_ survives consecutive vertical moves, so passing through a short line does not
      // lose the column. Every other motion resets it at the end.
      if (!desiredX_) desiredX_ = XOf(line, caret_);
      // A page is the visible line count minus one, at least one: 10 visible lines move by 9.
      int lines = motion == Motion::kLineUp ? -1 : motion == Motion::kLineDown ? 1 : std::max(1, VisibleLineCount() - 1);
      if (motion == Motion::kPageUp) lines = -lines;
      // The view scrolls by the same amount first, so the caret keeps its row on screen.
      if (motion == Motion::kPageUp || motion == Motion::kPageDown) ScrollLines(lines);
      caret = MoveLines(caret_, lines, *desiredX_);
      atLineEnd = caretAtLineEnd_;
      keepX = true;
      break;
    }
    case Motion::kLineStart: caret = LineAt(caret_, caretAtLineEnd_).start; break;
    case Motion::kLineEnd: {
      const Line line = LineAt(caret_, caretAtLineEnd_);
      caret = line.end;
      // On a wrapped line the end equals the next line's start, so atLineEnd keeps the caret on
      // this line.
      atLineEnd = !line.lastInParagraph;
      break;
    }
    case Motion::kDocumentStart: caret = 0; break;
    case Motion::kDocumentEnd: caret = control_.Length(); break;
  }
  if (!keepX) desiredX_.reset();
  SetCaretAndAnchor(extend ? anchor_ : caret, caret, atLineEnd);
  EnsureCaretVisible();
}

void EditView::ShowPosition(std::size_t position) { EnsureVisible(std::min(position, control_.Length()), false); }

// A line above the top becomes the top. A line within the visible lines leaves the view unchanged.
// Otherwise the target becomes the bottom line: with 5 visible lines, the top moves to 4 lines
// above it.
void EditView::EnsureVisible(std::size_t position, bool atLineEnd) {
  const Line caretLine = LineAt(position, atLineEnd);
  const int visible = VisibleLineCount();
  if (caretLine.start < top_) {
    top_ = caretLine.start;
  } else {
    // Visible when it is among the lines from the top down; only that many are looked at.
    std::optional<Line> line = LineAt(top_, false);
    for (int i = 0; i < visible && line; ++i, line = NextLine(*line)) {
      if (line->start == caretLine.start) return;
    }
    Line top = caretLine;
    for (int i = 1; i < visible; ++i) {
      const auto previous = PreviousLine(top);
      if (!previous) break;
      top = *previous;
    }
    top_ = top.start;
  }
  host_.Repaint();
}

// Scrolling up stops at the first line. Scrolling down never leaves fewer than a view's worth of
// lines below the top.
void EditView::ScrollLines(int lines) {
  Line line = LineAt(top_, false);
  if (lines < 0) {
    for (int i = 0; i < -lines; ++i) {
      const auto previous = PreviousLine(line);
      if (!previous) break;
      line = *previous;
    }
  } else if (lines > 0) {
    // Down as far as asked, while the lines below still fill the view.
    std::vector<std::size_t> starts{line.start};
    const int visible = VisibleLineCount();
    for (std::optional<Line> next = NextLine(line); next && starts.size() < static_cast<std::size_t>(lines + visible);
         next = NextLine(*next)) {
      starts.push_back(next->start);
    }
    // For example, with 12 lines from the top on, 10 visible and lines of 5, only 12 starts exist,
    // room is 2, and the top moves down 2 lines.
    const auto room = starts.size() > static_cast<std::size_t>(visible) ? starts.size() - static_cast<std::size_t>(visible) : 0;
    top_ = starts[std::min(room, static_cast<std::size_t>(lines))];
    host_.Repaint();
    return;
  }
  top_ = line.start;
  host_.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Characters and words

std::size_t EditView::PreviousCharacter(std::size_t position) {
  if (position == 0) return 0;
  position = std::min(position, control_.Length());
  const LineIndex& lines = control_.Lines();
  // At a paragraph's start the byte before is its line break, taken as one position.
  if (position == lines.ParagraphStart(lines.ParagraphIndex(position))) return position - 1;  // the line break
  std::size_t previous = position - 1;
  // A trail byte can look like a lead byte, so the previous boundary is found by decoding forward
  // from the line's start and keeping the last character's start. atLineEnd makes a position at a
  // wrap point scan its own line.
  ForEachCharacter(control_, codePage_, LineAt(position, true).start, position, [&](const Character& character) {
    previous = character.position;
    return true;
  });
  return previous;
}

std::size_t EditView::NextCharacter(std::size_t position) {
  const std::size_t length = control_.Length();
  if (position >= length) return length;
  if (LineIndex::IsLineBreak(control_.ByteAt(position))) return position + 1;
  std::size_t next = position + 1;
  const LineIndex& lines = control_.Lines();
  const std::size_t end = lines.ParagraphEnd(lines.ParagraphIndex(position), length);
  // One character is decoded, at most 4 bytes ahead and never past the paragraph's end. Its byte
  // count gives the next boundary.
  ForEachCharacter(control_, codePage_, position, std::min(end, position + 4), [&](const Character& character) {
    next = character.position + character.byteCount;
    return false;
  });
  return next;
}

namespace {
CharacterClass ClassAt(const RichEditControl& control, const CodePage& codePage, std::size_t position) {
  // kLineBreak is kept when no character is reported at position, as at the text's end.
  CharacterClass kind = CharacterClass::kLineBreak;
  ForEachCharacter(control, codePage, position, position + 4, [&](const Character& character) {
    kind = ClassOf(character.code);
    return false;
  });
  return kind;
}
}  // namespace

// Returns the half-open run of one character class around position, within its paragraph. In "foo
// bar", position 5 gives {4, 7}.
std::pair<std::size_t, std::size_t> EditView::WordAround(std::size_t position) {
  const LineIndex& lines = control_.Lines();
  const std::size_t length = control_.Length();
  position = std::min(position, length);
  const std::size_t paragraph = lines.ParagraphIndex(position);
  const std::size_t start = lines.ParagraphStart(paragraph);
  const std::size_t end = lines.ParagraphEnd(paragraph, length);
  if (start == end) return {position, position};
  if (position == end) position = PreviousCharacter(position);  // past the last word: that word
  const CharacterClass kind = ClassAt(control_, codePage_, position);
  std::size_t wordEnd = end;
  ForEachCharacter(control_, codePage_, position, end, [&](const Character& character) {
    if (ClassOf(character.code) == kind) return true;
    wordEnd = character.position;
    return false;
  });
  // Backwards, line by line, as far as the class holds.
  std::size_t wordStart = position;
  Line line = LineAt(position, false);
  std::size_t upTo = position;
  while (true) {
    std::size_t runStart = upTo;
    // runStart ends as the start of the trailing run of the class that reaches upTo, or as upTo
    // when the character just before upTo differs.
    ForEachCharacter(control_, codePage_, line.start, upTo, [&](const Character& character) {
      if (ClassOf(character.code) != kind) runStart = upTo;
      else if (runStart == upTo) runStart = character.position;
      return true;
    });
    if (runStart == upTo && upTo != line.start) break;  // at a line's start, the line before may go on
    wordStart = runStart;
    // The run reached this line's start and an earlier wrapped line of the same paragraph exists,
    // so the scan continues there. PreviousLine cannot be empty then.
    if (runStart != line.start || line.indexInParagraph == 0) break;
    line = *PreviousLine(line);
    upTo = line.end;
  }
  return {wordStart, wordEnd};
}

std::size_t EditView::WordRight(std::size_t position) {
  const std::size_t length = control_.Length();
  if (position >= length) return length;
  if (LineIndex::IsLineBreak(control_.ByteAt(position))) return position + 1;
  std::size_t next = WordAround(position).second;
  // A run of spaces after the word is skipped as well. In "foo  bar", position 0 gives 3, then 5.
  if (next < length && ClassAt(control_, codePage_, next) == CharacterClass::kSpace) next = WordAround(next).second;
  return next;
}

std::size_t EditView::WordLeft(std::size_t position) {
  if (position == 0) return 0;
  std::size_t previous = PreviousCharacter(position);
  if (LineIndex::IsLineBreak(control_.ByteAt(previous))) return previous;
  // Spaces before the caret are skipped to the word before them, unless the spaces start the
  // paragraph. In "foo  bar", position 5 steps to 4, the run start is 3, one character back is 2,
  // and the result is 0.
  if (ClassAt(control_, codePage_, previous) == CharacterClass::kSpace) {
    previous = WordAround(previous).first;
    if (previous == 0 || LineIndex::IsLineBreak(control_.ByteAt(previous - 1))) return previous;
    previous = PreviousCharacter(previous);
  }
  return WordAround(previous).first;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void EditView::MousePress(double x, double y, int clicks, bool extend) {
  desiredX_.reset();
  // A wrapped line's end is also the next line's start: the line clicked says which one the caret shows on.
  const Line clicked = LineAtY(y);
  const std::size_t position = PositionInLine(clicked, x);
  dragClicks_ = clicks;
  // Three or more clicks select the paragraph and two select a word. dragUnit_ keeps that first
  // unit so a drag grows by whole units around it.
  if (clicks >= 3) {
    const LineIndex& lines = control_.Lines();
    const std::size_t paragraph = lines.ParagraphIndex(position);
    dragUnit_ = {lines.ParagraphStart(paragraph), lines.ParagraphEnd(paragraph, control_.Length())};
    SetCaretAndAnchor(dragUnit_.first, dragUnit_.second, false);
  } else if (clicks == 2) {
    dragUnit_ = WordAround(position);
    SetCaretAndAnchor(dragUnit_.first, dragUnit_.second, false);
  } else {
    // A click at a wrapped line's end keeps the caret on the line clicked.
    const bool atLineEnd = position == clicked.end && !clicked.lastInParagraph;
    SetCaretAndAnchor(extend ? anchor_ : position, position, atLineEnd);
  }
}

void EditView::MouseDrag(double x, double y) {
  // Dragging past the top or the bottom scrolls, a line at a time.
  if (y < 0) ScrollLines(-1);
  if (y >= height_) ScrollLines(1);
  const double lineHeight = measurer_.LineHeight();
  // y is kept between 0 and half a line above the bottom edge, so a pointer outside the view picks
  // the top or the bottom rows.
  const Line dragged = LineAtY(std::clamp(y, 0.0, std::max(0.0, height_ - lineHeight / 2)));
  const std::size_t position = PositionInLine(dragged, x);
  if (dragClicks_ >= 2) {
    std::pair<std::size_t, std::size_t> unit = WordAround(position);
    if (dragClicks_ >= 3) {
      const LineIndex& lines = control_.Lines();
      const std::size_t paragraph = lines.ParagraphIndex(position);
      unit = {lines.ParagraphStart(paragraph), lines.ParagraphEnd(paragraph, control_.Length())};
    }
    // Before the first unit, the anchor sits at its end and the caret at the start of the unit
    // under the pointer. Otherwise the first unit stays selected up to the farther end.
    if (position < dragUnit_.first) {
      SetCaretAndAnchor(dragUnit_.second, unit.first, false);
    } else {
      SetCaretAndAnchor(dragUnit_.first, std::max(unit.second, dragUnit_.second), false);
    }
  } else {
    SetCaretAndAnchor(anchor_, position, position == dragged.end && !dragged.lastInParagraph);
  }
  EnsureCaretVisible();
}

// Ends unit dragging, so a later MouseDrag moves by position.
void EditView::MouseRelease() { dragClicks_ = 0; }

// ---------------------------------------------------------------------------------------------
// Editing

void EditView::EditBytes(std::string_view bytes, RichEditControl::EditKind kind) {
  // An edit changes the text under the remembered column, so vertical moves start over.
  desiredX_.reset();
  SetCaretAndAnchor(anchor_, caret_, false);  // the control's selection is the view's
  control_.EditSelection(bytes, kind);
  EnsureCaretVisible();
}

void EditView::ReplaceSelectionWith(std::u16string_view text, RichEditControl::EditKind kind) {
  std::string bytes = codePage_.Encode(WithLineFeeds(text));
  // Only whole characters go in, as many as the text limit has room for.
  const std::size_t room = control_.TextLimit() - std::min(control_.TextLimit(), control_.Length() - SelectionBytes());
  if (bytes.size() > room) {
    std::size_t fits = 0;
    // Decoding room + 1 bytes shows whether a character starts exactly at room. fits is the last
    // character start not above room. With room 3 and bytes for 'a' and two pair characters, the
    // starts are 0, 1 and 3, so 3 bytes stay. The scratch buffer gives Decode the units it needs.
    codePage_.Decode(std::string_view(bytes).substr(0, room + 1), std::u16string(room + 1, u'\0').data(),
                     [&](std::size_t byte, std::size_t) {
                       if (byte <= room) fits = byte;
                     });
    bytes.resize(fits);
  }
  // With nothing to insert and nothing to replace, the control is not asked to edit.
  if (bytes.empty() && !HasSelection()) return;
  EditBytes(bytes, kind);
}

void EditView::Type(std::u16string_view text) { ReplaceSelectionWith(text, RichEditControl::EditKind::kTyping); }

void EditView::Paste(std::u16string_view text) {
  if (text.empty()) return;
  ReplaceSelectionWith(text, RichEditControl::EditKind::kOther);
}

void EditView::InsertLineBreak() { EditBytes("\n", RichEditControl::EditKind::kOther); }

void EditView::DeleteSelection() {
  if (HasSelection()) EditBytes({}, RichEditControl::EditKind::kOther);
}

void EditView::DeleteBackward(bool word) {
  if (!HasSelection()) {
    // Without a selection, the span to the previous character or word is selected with the anchor
    // at the caret and then deleted. At the start of the text nothing happens.
    const std::size_t from = word ? WordLeft(caret_) : PreviousCharacter(caret_);
    if (from == caret_) return;
    SetCaretAndAnchor(caret_, from, false);
  }
  DeleteSelection();
}

void EditView::DeleteForward(bool word) {
  if (!HasSelection()) {
    const std::size_t to = word ? WordRight(caret_) : NextCharacter(caret_);
    if (to == caret_) return;
    SetCaretAndAnchor(caret_, to, false);
  }
  DeleteSelection();
}

bool EditView::Undo() {
  // false passes the control's own result on and leaves the view untouched.
  if (!control_.Undo()) return false;
  EnsureCaretVisible();
  return true;
}

bool EditView::Redo() {
  if (!control_.Redo()) return false;
  EnsureCaretVisible();
  return true;
}

ClipboardText EditView::Selection() const {
  return ClipboardText(control_, SelectionStart(), SelectionEnd(), codePage_);
}

std::size_t EditView::SelectedText(char16_t* out) const { return Selection().Text(out); }

std::u16string EditView::TextOf(std::size_t begin, std::size_t end) const {
  std::u16string text;
  ForEachCharacter(control_, codePage_, begin, end, [&](const Character& character) {
    // A CR unit becomes LF, the form the box keeps.
    for (char16_t unit : character.units) text += unit == u'\r' ? u'\n' : unit;
    return true;
  });
  return text;
}

void EditView::SelectedHtml(const std::function<void(std::string_view)>& sink) const { Selection().Html(sink); }

// ---------------------------------------------------------------------------------------------
// Input methods

void EditView::SetPreedit(std::u16string text, int cursor) {
  preedit_ = std::move(text);
  // The cursor is clamped into the preedit, so 9 on a 3-unit preedit gives 3.
  preeditCursor_ = std::clamp(cursor, 0, static_cast<int>(preedit_.size()));
  if (!preedit_.empty()) EnsureCaretVisible();  // what is being composed is in sight
  host_.Repaint();
}

EditView::CaretBox EditView::CaretRectangle() {
  CaretBox box = BoxAt(caret_, caretAtLineEnd_);
  // Moves right by the same preedit units PaintLine adds for caretX, so the box matches the drawn
  // caret.
  for (int i = 0; i < preeditCursor_ && i < static_cast<int>(preedit_.size()); ++i) box.x += advances_.Of(preedit_[static_cast<std::size_t>(i)]);
  return box;
}

EditView::CaretBox EditView::BoxAt(std::size_t position) { return BoxAt(position, false); }

EditView::CaretBox EditView::BoxAt(std::size_t position, bool atLineEnd) {
  const double lineHeight = measurer_.LineHeight();
  const Line target = LineAt(position, atLineEnd);
  const double x = XOf(target, position);
  std::optional<Line> line = LineAt(top_, false);
  // Rows run up to VisibleLineCount inclusive, so a partly shown line below the whole ones still
  // gets its row. A line outside is placed just above or just below the view.
  for (int row = 0; row <= VisibleLineCount() && line; ++row, line = NextLine(*line)) {
    if (line->start == target.start) return {x, row * lineHeight, lineHeight};
  }
  return {x, target.start < top_ ? -lineHeight : height_, lineHeight};  // off the view
}

// ---------------------------------------------------------------------------------------------
// The control's changes

void EditView::TextChanged(std::size_t position, std::size_t removed, std::size_t added) {
  ++revision_;
  UpdateLayouts(position, removed, added);
  // Positions up to the edit stay, those inside the removed range collapse to its start, and later
  // ones shift. With position 10, removed 3 and added 5, 12 becomes 10 and 20 becomes 22.
  const auto shifted = [&](std::size_t at) {
    if (at <= position) return at;
    if (at < position + removed) return position;
    return at - removed + added;
  };
  // UpdateLayouts must come first, since LineAt wraps with the cached layouts.
  top_ = LineAt(shifted(top_), false).start;
  dragClicks_ = 0;  // a word or line picked before the change may be gone
  anchor_ = std::min(shifted(anchor_), control_.Length());
  caret_ = std::min(shifted(caret_), control_.Length());
  host_.Repaint();
  if (listener_) listener_->TextChanged(position, removed, added);
}

// Paragraphs before the change keep their lines, those after it keep them under their new
// numbers; a change within one paragraph wraps it again from the line before the change only as
// far as its lines differ from before.
void EditView::UpdateLayouts(std::size_t position, std::size_t removed, std::size_t added) {
  const LineIndex& lines = control_.Lines();
  const std::size_t count = lines.ParagraphCount();
  // shift is the net number of paragraphs added. Touched paragraphs run from first to lastNew in
  // new numbering, and from first to lastOld in old numbering. Only an edit that stays within one
  // paragraph keeps and rewraps that paragraph's layout; other touched paragraphs are rewrapped on
  // demand.
  const auto shift = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(paragraphCount_);
  paragraphCount_ = count;
  const std::size_t first = lines.ParagraphIndex(position);
  const std::size_t lastNew = lines.ParagraphIndex(position + added);
  const auto lastOld = static_cast<std::ptrdiff_t>(lastNew) - shift;

  std::optional<ParagraphLayout> edited;
  if (first == lastNew && shift == 0) {
    if (const auto found = layouts_.find(first); found != layouts_.end()) edited = std::move(found->second);
  }
  std::unordered_map<std::size_t, ParagraphLayout> kept;
  // Keys change, so a new map is built. For example, going from 10 to 12 paragraphs with an edit
  // from paragraph 3 into 5 gives lastOld 3, and old paragraphs 4 to 9 become 6 to 11.
  for (auto& [paragraph, layout] : layouts_) {
    if (paragraph < first) {
      kept.emplace(paragraph, std::move(layout));
    } else if (static_cast<std::ptrdiff_t>(paragraph) > lastOld) {
      kept.emplace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraph) + shift), std::move(layout));
    }
  }
  layouts_ = std::move(kept);
  if (edited) layouts_.emplace(first, Rewrap(first, std::move(*edited), position, removed, added));
}

EditView::ParagraphLayout EditView::Rewrap(std::size_t paragraph, ParagraphLayout old, std::size_t position,
                                           std::size_t removed, std::size_t added) {
  const LineIndex& lines = control_.Lines();
  const std::size_t start = lines.ParagraphStart(paragraph);
  const std::size_t end = lines.ParagraphEnd(paragraph, control_.Length());
  const auto edit = static_cast<std::uint32_t>(position - start);
  const std::vector<std::uint32_t>& before = old.lineStarts;
  // The line before the one holding the change may take in what the change freed.
  auto line = static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), edit) - before.begin()) - 1;
  // Wrapping restarts one line earlier, since removed text may let the line before take in words
  // from the edited line.
  if (line > 0) --line;
  ParagraphLayout layout;
  layout.lineStarts.assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line) + 1);
  const auto delta = static_cast<std::int64_t>(added) - static_cast<std::int64_t>(removed);
  const std::uint64_t changedEnd = edit + added;
  std::size_t resumeAt = before.size();  // where the old lines take over again
  // The callback stops wrapping at a new line start past the changed part that equals an old start
  // moved by delta. For example, with delta 2, old starts {0, 20, 40, 60} and an edit at 25, new
  // start 42 matches 40, resumeAt becomes 3, and 62 is appended.
  const bool finished = WrapLines(control_, codePage_, start, start + before[line], end, std::max(width_, 1.0), advances_,
                                  measurer_.TabStopDistance(), layout.lineStarts, [&](std::uint32_t offset) {
                                    // Starts inside the changed bytes have no old counterpart.
                                    if (offset <= changedEnd) return false;
                                    const std::int64_t was = static_cast<std::int64_t>(offset) - delta;
                                    const auto found = std::lower_bound(before.begin(), before.end(), static_cast<std::uint64_t>(was));
                                    if (found == before.end() || *found != was) return false;
                                    resumeAt = static_cast<std::size_t>(found - before.begin()) + 1;
                                    return true;
                                  });
  if (!finished) {
    for (std::size_t i = resumeAt; i < before.size(); ++i) {
      layout.lineStarts.push_back(static_cast<std::uint32_t>(static_cast<std::int64_t>(before[i]) + delta));
    }
  }
  return layout;
}

// Checks every cached layout against a fresh wrap. A cached paragraph number past the current
// count also fails.
bool EditView::LayoutsMatchFreshWrapping() {
  const LineIndex& lines = control_.Lines();
  for (const auto& [paragraph, layout] : layouts_) {
    if (paragraph >= lines.ParagraphCount()) return false;
    const std::size_t start = lines.ParagraphStart(paragraph);
    const std::size_t end = lines.ParagraphEnd(paragraph, control_.Length());
    if (layout.lineStarts != WrapParagraph(control_, codePage_, start, end, std::max(width_, 1.0), advances_,
                                           measurer_.TabStopDistance())) {
      return false;
    }
  }
  return true;
}

void EditView::SelectionChanged() {
  // The view's own SetSelection calls are skipped. Any other change loses the direction, so the
  // anchor takes the start and the caret the end.
  if (moving_) return;
  anchor_ = control_.SelectionStart();
  caret_ = control_.SelectionEnd();
  caretAtLineEnd_ = false;
  desiredX_.reset();
  host_.Repaint();
  if (listener_) listener_->CaretChanged();
}

}  // namespace sys
