// The box's view without a toolkit: lays out only the paragraphs it shows or passes through,
// draws the visible lines through a painter, and keeps the caret, the selection, scrolling and
// the editing commands. A backend measures and draws text, and turns its input events into the
// calls below; the text, its colours and its undo history live in the control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ClipboardText.h"
#include "CodePage.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace sys {

// What a backend draws for the view, within one paint, in the view's own pixels.
class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Text (no tabs, no line breaks) from x with its line's top at top; selected text on the
  // selection's background.
  virtual void DrawText(double x, double top, std::u16string_view text, ColorRef color, bool selected) = 0;
  // The selection's background where no text stands (a selected line break, a tab).
  virtual void FillSelection(double x, double top, double width) = 0;
  // Text being composed by an input method, before it is committed.
  virtual void DrawPreedit(double x, double top, std::u16string_view text) = 0;
  virtual void DrawCaret(double x, double top) = 0;
};

// What the view asks of its backend.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Something on screen changed: paint again.
  virtual void Repaint() = 0;
};

class EditView final : public RichEditControl::Observer {
 public:
  enum class Motion {
    kCharacterLeft, kCharacterRight, kWordLeft, kWordRight, kLineUp, kLineDown, kLineStart, kLineEnd,
    kPageUp, kPageDown, kDocumentStart, kDocumentEnd,
  };

  // The view observes control for as long as it lives.
  EditView(RichEditControl& control, const CodePage& codePage, TextMeasurer& measurer, ViewHost& host);
  ~EditView() override;
  EditView(const EditView&) = delete;
  EditView& operator=(const EditView&) = delete;

  // The text's area: width and height in pixels; the text starts at the area's top left.
  void Resize(double width, double height);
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
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  void Move(Motion motion, bool extend);
  void SetCaret(std::size_t position, bool extend);
  void SelectAll();
  void Select(std::size_t anchor, std::size_t caret);

  // Mouse, in the area's pixels: clicks 1 places the caret, 2 selects a word, 3 the line.
  void MousePress(double x, double y, int clicks, bool extend);
  void MouseDrag(double x, double y);
  void MouseRelease();
  // Scrolls by lines (negative: up), without moving the caret.
  void ScrollLines(int lines);

  // Editing; each is one step of the undo history.
  void Type(std::u16string_view text);  // typed text: continued typing joins one step
  void Paste(std::u16string_view text);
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
  // The selection decoded: line breaks as LF. out needs room for the selection's byte count.
  std::size_t SelectedText(char16_t* out) const;
  std::size_t SelectionBytes() const { return SelectionEnd() - SelectionStart(); }
  // The selection as HTML with its colours, written in pieces to sink.
  void SelectedHtml(const std::function<void(std::string_view)>& sink) const;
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
  // Counts the control's changes of text, so that what was worked out from the text can tell it
  // is out of date.
  std::uint64_t Revision() const { return revision_; }

  // The first byte of the topmost visible line.
  std::size_t TopLineStart() const { return top_; }
  int VisibleLineCount() const;
  // The byte position at a point of the area.
  std::size_t PositionAt(double x, double y);

  const RichEditControl& Control() const { return control_; }
  // The word around position (a run of one character class, never past its paragraph) and the
  // visual line holding position, as byte ranges [start, end), line breaks not included.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t position) { return WordAround(position); }
  std::pair<std::size_t, std::size_t> VisualLineAt(std::size_t position) {
    const Line line = LineAt(position, false);
    return {line.start, line.end};
  }

  // Told after the view has followed a change, whoever made it: of the text (the bytes in
  // [position, position + removed) replaced by added bytes), or of the caret and anchor.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void TextChanged(std::size_t position, std::size_t removed, std::size_t added) = 0;
    virtual void CaretChanged() = 0;
  };
  void SetListener(Listener* listener) { listener_ = listener; }
  // Whether every paragraph's lines, as kept through edits, are what wrapping it afresh gives
  // (for tests and fuzzing: it wraps every kept paragraph again).
  bool LayoutsMatchFreshWrapping();

  // RichEditControl::Observer
  void TextChanged(std::size_t position, std::size_t removed, std::size_t added) override;
  void SelectionChanged() override;

 private:
  // One visual line: bytes [start, end) of one paragraph (the line break not included).
  struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t paragraph;      // index in the control's line index
    std::uint32_t indexInParagraph;
    bool lastInParagraph;
  };
  struct ParagraphLayout {
    std::vector<std::uint32_t> lineStarts;
  };

  std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }

  const ParagraphLayout& LayoutOf(std::size_t paragraph);
  Line MakeLine(std::size_t paragraph, std::size_t index);
  // The line holding position; at a place where a paragraph wraps, the line it ends when
  // atLineEnd, the line it starts otherwise.
  Line LineAt(std::size_t position, bool atLineEnd);
  std::optional<Line> NextLine(const Line& line);
  std::optional<Line> PreviousLine(const Line& line);

  // Pen x of each character boundary of line, tabs and preedit included.
  double XOf(const Line& line, std::size_t position);
  std::size_t PositionInLine(const Line& line, double x);
  // The line shown at y of the area (the last one when y is below the text).
  Line LineAtY(double y);

  std::size_t PreviousCharacter(std::size_t position);
  std::size_t NextCharacter(std::size_t position);
  std::size_t WordLeft(std::size_t position);
  std::size_t WordRight(std::size_t position);
  // The run of characters of one class around position, within its paragraph.
  std::pair<std::size_t, std::size_t> WordAround(std::size_t position);
  std::size_t MoveLines(std::size_t from, int lines, double x);

  void SetCaretAndAnchor(std::size_t anchor, std::size_t caret, bool atLineEnd);
  CaretBox BoxAt(std::size_t position, bool atLineEnd);
  void EnsureCaretVisible() { EnsureVisible(caret_, caretAtLineEnd_); }
  void EnsureVisible(std::size_t position, bool atLineEnd);
  void ReplaceSelectionWith(std::u16string_view text, RichEditControl::EditKind kind);
  void EditBytes(std::string_view bytes, RichEditControl::EditKind kind);

  void PaintLine(TextPainter& painter, const Line& line, double top);
  void UpdateLayouts(std::size_t position, std::size_t removed, std::size_t added);
  ParagraphLayout Rewrap(std::size_t paragraph, ParagraphLayout old, std::size_t position, std::size_t removed,
                         std::size_t added);

  RichEditControl& control_;
  const CodePage& codePage_;
  TextMeasurer& measurer_;
  ViewHost& host_;
  AdvanceCache advances_;
  std::unordered_map<std::size_t, ParagraphLayout> layouts_;  // by paragraph index

  double width_ = 0;
  double height_ = 0;
  std::size_t top_ = 0;  // start of the first visible line
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  bool caretAtLineEnd_ = false;      // the caret shows at the end of a wrapped line, not the next's start
  std::optional<double> desiredX_;   // kept by vertical moves
  bool focused_ = false;
  bool selectionShownUnfocused_ = false;
  bool caretVisible_ = true;
  bool moving_ = false;              // while the view sets the control's selection itself
  std::u16string preedit_;
  int preeditCursor_ = 0;
  // A drag after a double or triple click extends by words or lines from this range.
  std::pair<std::size_t, std::size_t> dragUnit_{0, 0};
  int dragClicks_ = 0;
  std::uint64_t revision_ = 0;
  std::size_t paragraphCount_ = 1;  // as the layouts know it
  Listener* listener_ = nullptr;
};

}  // namespace sys
