// The box's view without a toolkit: the caret over the control's selection, focus and blink, the
// visible lines drawn through a painter, mouse selection and input methods; it brings together the
// layout cache, the viewport, text boundaries and editing commands. A backend measures and draws
// text; the box controller turns its input into the calls below; the text, its colours, the
// selection and the undo history live in the control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ClipboardText.h"
#include "CodePage.h"
#include "LayoutCache.h"
#include "LinePainter.h"
#include "RichEditControl.h"
#include "TextBoundaries.h"
#include "TextEditing.h"
#include "TextLayout.h"
#include "Viewport.h"

namespace sys {

// What the view asks of its backend.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Something on screen changed: paint again.
  virtual void Repaint() = 0;
};

class EditView final : public RichEditWatcher {
 public:
  enum class Motion {
    kCharacterLeft, kCharacterRight, kWordLeft, kWordRight, kLineUp, kLineDown, kLineStart, kLineEnd,
    kPageUp, kPageDown, kDocumentStart, kDocumentEnd,
  };

  // The view observes control for as long as it lives.
  EditView(RichEditControl& control, const CodePage& codePage, TextMeasurer& measurer, ViewHost& host);
  ~EditView();
  EditView(const EditView&) = delete;
  EditView& operator=(const EditView&) = delete;

  // The text's area: width and height in pixels; the text starts at the area's top left.
  void Resize(double width, double height);
  double Width() const { return width_; }
  double Height() const { return viewport_.Height(); }
  // The font changed: advances are measured anew.
  void FontChanged();

  void Paint(TextPainter& painter);

  // Focus: the selection is shown only while the view has it (or while showSelection says so,
  // as while its context menu is open). Neither scrolls.
  void SetFocused(bool focused);
  void SetSelectionShownUnfocused(bool shown);
  bool SelectionShown() const { return focused_ || selectionShownUnfocused_; }
  // The caret's blink phase, as the backend's timer has it.
  void SetCaretVisible(bool visible);

  // Caret and selection. The anchor stays where a selection began; the caret moves.
  // The selection is the control's, held nowhere else; the view keeps only which end the caret is at.
  std::size_t Caret() const { return caretAtStart_ ? control_.SelectionStart() : control_.SelectionEnd(); }
  std::size_t Anchor() const { return caretAtStart_ ? control_.SelectionEnd() : control_.SelectionStart(); }
  bool HasSelection() const { return control_.SelectionStart() != control_.SelectionEnd(); }
  void Move(Motion motion, bool extend);
  void SetCaret(std::size_t position, bool extend);
  void SelectAll();
  void Select(std::size_t anchor, std::size_t caret);

  // Mouse, in the area's pixels: clicks 1 places the caret, 2 selects a word, 3 the line.
  void MousePress(double x, double y, int clicks, bool extend);
  void MouseDrag(double x, double y);
  void MouseRelease();
  // Whether a double-click's word takes the spaces after it (the platform's convention).
  void SetWordTakesSpacesAfter(bool takes) { wordTakesSpacesAfter_ = takes; }
  // Scrolls by lines (negative: up), without moving the caret.
  void ScrollLines(int lines);

  // Editing; each is one step of the undo history, except that continued typing, and a run of
  // Backspace or of Delete, joins one step.
  void Type(std::u16string_view text);
  // Text from outside: its line breaks as the box has them (BoxRules::PastedText).
  void Paste(std::u16string_view text);
  // Moves (or copies) the selection's bytes to position, in one undo step; the text lands in the
  // colour of the character before it, as all inserted text does; it stays selected. Nothing
  // happens when position is within the selection.
  void MoveSelectionTo(std::size_t position, bool copy);
  void DeleteBackward(bool word);
  void DeleteForward(bool word);
  void DeleteSelection();
  void InsertLineBreak();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return control_.CanUndo(); }
  bool CanRedo() const { return control_.CanRedo(); }

  // The selection's bytes and colours as they are now, for the clipboard.
  ClipboardText Selection() const;
  std::size_t SelectionBytes() const { return SelectionEnd() - SelectionStart(); }
  // [begin, end) decoded, line breaks as LF.
  std::u16string TextOf(std::size_t begin, std::size_t end) const;

  // Input methods: the text being composed is shown at the caret, its own cursor at cursor
  // (in its UTF-16 units); committing inserts it.
  void SetPreedit(std::u16string text, int cursor);
  const std::u16string& Preedit() const { return preedit_; }
  // Where the caret stands: x, top, and the line's height.
  struct CaretBox {
    double x, top, height;
  };
  CaretBox CaretRectangle();
  // Where the character at position stands (its left edge), as for the caret there.
  CaretBox BoxAt(std::size_t position);
  // Scrolls, if need be, so that position is on screen.
  void ShowPosition(std::size_t position);
  int VisibleLineCount() const { return viewport_.VisibleLineCount(); }
  // The byte position at a point of the area.
  std::size_t PositionAt(double x, double y);

  const RichEditControl& Control() const { return control_; }
  RichEditControl& Control() { return control_; }
  // The word around position (a run of one character class, never past its paragraph) and the
  // visual line holding position, as byte ranges [start, end), line breaks not included.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t position) { return boundaries_.WordAround(position); }
  std::pair<std::size_t, std::size_t> VisualLineAt(std::size_t position) {
    const Line line = LineAt(position, false);
    return {line.start, line.end};
  }

  // Whether every paragraph's lines, as kept through edits, are what wrapping it afresh gives
  // (for tests and fuzzing: it wraps every kept paragraph again).
  bool LayoutsMatchFreshWrapping();

  void Changed(const RichEditChange& change) override;

 private:
  // Editing sets the selection and brings the caret into sight as the view's own commands do.
  friend class TextEditing;
  using Line = LayoutCache::Line;

  std::size_t SelectionStart() const { return control_.SelectionStart(); }
  std::size_t SelectionEnd() const { return control_.SelectionEnd(); }

  // The layout's and the boundaries' answers, by the names the view's code uses.
  Line LineAt(std::size_t position, bool atLineEnd) { return layout_.LineAt(position, atLineEnd); }
  std::optional<Line> NextLine(const Line& line) { return layout_.NextLine(line); }
  std::optional<Line> PreviousLine(const Line& line) { return layout_.PreviousLine(line); }
  double XOf(const Line& line, std::size_t position) { return layout_.XOf(line, position); }
  std::size_t PositionInLine(const Line& line, double x) { return layout_.PositionInLine(line, x); }

  std::size_t MoveLines(std::size_t from, int lines, double x);
  // The word a double-click at position selects, by the platform's convention.
  std::pair<std::size_t, std::size_t> ClickedWord(std::size_t position) {
    return wordTakesSpacesAfter_ ? boundaries_.WordAndSpacesAfter(position) : boundaries_.WordAround(position);
  }

  void SetCaretAndAnchor(std::size_t anchor, std::size_t caret, bool atLineEnd);
  CaretBox BoxAt(std::size_t position, bool atLineEnd);
  void EnsureCaretVisible() { EnsureVisible(Caret(), caretAtLineEnd_); }
  void EnsureVisible(std::size_t position, bool atLineEnd);


  RichEditControl& control_;
  const CodePage& codePage_;
  TextMeasurer& measurer_;
  ViewHost& host_;
  LayoutCache layout_;
  AdvanceCache& advances_;  // the layout's
  TextBoundaries boundaries_;
  Viewport viewport_;
  LinePainter linePainter_;

  double width_ = 0;
  bool caretAtStart_ = false;        // the caret at the selection's start, the anchor at its end
  bool caretAtLineEnd_ = false;      // the caret shows at the end of a wrapped line, not the next's start
  std::optional<double> desiredX_;   // kept by vertical moves
  bool focused_ = false;
  bool selectionShownUnfocused_ = false;
  bool caretVisible_ = true;
  std::u16string preedit_;
  int preeditCursor_ = 0;
  // A drag after a double or triple click extends by words or lines from this range.
  std::pair<std::size_t, std::size_t> dragUnit_{0, 0};
  bool wordTakesSpacesAfter_ = false;
  int dragClicks_ = 0;
  TextEditing editing_;
};

}  // namespace sys
