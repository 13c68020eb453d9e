// The box's editor: the selection (which end the caret is at, the line it shows on, the x that
// vertical moves keep), the editing commands and their undo steps, and snapshots for the
// clipboard, all on the control alone. How the text is laid out and shown is the view's; the
// editor only tells a follower when the caret was placed or should come into sight.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ClipboardText.h"
#include "CodePage.h"
#include "LayoutCache.h"
#include "RichEditControl.h"
#include "TextBoundaries.h"
#include "TextSource.h"

namespace box {

// Who shows the caret: told when the editor placed it, and when a command wants it in sight.
class CaretFollower {
 public:
  virtual void CaretPlaced() = 0;
  virtual void RevealCaret() = 0;

 protected:
  ~CaretFollower() = default;
};

// Where a placed caret shows: at the end of a wrapped line rather than the next line's start, and
// the x a run of vertical moves keeps.
struct CaretPlacement {
  bool atLineEnd = false;
  std::optional<double> desiredX;
};

class BoxEditor final : public RichEditWatcher {
 public:
  // Motions that need no layout; lines and pages are the view's.
  enum class Step { kCharacterLeft, kCharacterRight, kWordLeft, kWordRight, kDocumentStart, kDocumentEnd };

  // The editor watches control for as long as it lives; layout gives character boundaries a
  // place to decode from.
  BoxEditor(RichEditControl& control, const sys::CodePage& codePage, LayoutCache& layout);
  ~BoxEditor();
  BoxEditor(const BoxEditor&) = delete;
  BoxEditor& operator=(const BoxEditor&) = delete;

  // One follower at a time; none to stop.
  void SetFollower(CaretFollower* follower) { follower_ = follower; }

  const RichEditControl& Control() const { return control_; }
  // For those that watch it alongside the editor.
  RichEditControl& Control() { return control_; }

  // The selection is the control's, held nowhere else; the editor keeps which end the caret is at.
  std::size_t SelectionStart() const { return control_.SelectionStart(); }
  std::size_t SelectionEnd() const { return control_.SelectionEnd(); }
  std::size_t Caret() const { return caretAtStart_ ? SelectionStart() : SelectionEnd(); }
  std::size_t Anchor() const { return caretAtStart_ ? SelectionEnd() : SelectionStart(); }
  bool HasSelection() const { return SelectionStart() != SelectionEnd(); }
  std::size_t SelectionBytes() const { return SelectionEnd() - SelectionStart(); }
  bool CaretAtLineEnd() const { return caretAtLineEnd_; }
  std::optional<double> DesiredX() const { return desiredX_; }

  // Selects from anchor to caret (each capped at the text's end), without bringing it into sight.
  void Place(std::size_t anchor, std::size_t caret, CaretPlacement placement = {});
  // The same, brought into sight.
  void Select(std::size_t anchor, std::size_t caret, CaretPlacement placement = {});
  void SetCaret(std::size_t position, bool extend);
  // Selects the whole text, the caret at its end, and leaves the view where it is, as text boxes
  // do: a huge text's end is not laid out and drawn for nothing; the next caret move scrolls to it.
  void SelectAll() { Place(0, control_.Length(), {}); }
  void Move(Step step, bool extend);

  // The word around position (a run of one character class within its paragraph), with the
  // spaces after it when asked; the paragraph around position, its line break not included.
  std::pair<std::size_t, std::size_t> WordAt(std::size_t position, bool withSpacesAfter = false);
  std::pair<std::size_t, std::size_t> ParagraphAt(std::size_t position) const;

  // Editing; each is one step of the undo history, except that continued typing, and a run of
  // Backspace or of Delete, joins one step. Text goes in encoded in the box's code page, as much
  // as the text limit takes, in whole characters, in the colour of the character before it.
  void Type(std::u16string_view text);
  // Text from outside: its line breaks as the box has them (BoxRules::PastedText). The source is
  // read a piece at a time, encoded into blocks the text then takes over, and let go of before the
  // text changes: the pasted bytes stand in memory once, and what does not fit is not read.
  void Paste(std::unique_ptr<TextSource> source);
  void Paste(std::u16string_view text);
  void InsertLineBreak();
  void DeleteSelection();
  void DeleteBackward(bool word);
  void DeleteForward(bool word);
  // Moves (or copies) the selection's bytes to position, in one undo step; it stays selected.
  // Nothing happens when position is within the selection.
  void MoveSelectionTo(std::size_t position, bool copy);
  bool Undo();
  bool Redo();
  bool CanUndo() const { return control_.CanUndo(); }
  bool CanRedo() const { return control_.CanRedo(); }

  // The selection's bytes and colours as they are now, for the clipboard.
  ClipboardText Selection() const { return ClipboardText(control_, SelectionStart(), SelectionEnd(), codePage_); }
  // [begin, end) decoded, line breaks as LF.
  std::u16string TextOf(std::size_t begin, std::size_t end) const;

  // Whoever moved the selection, the caret stands at its end, on the line that follows.
  void Changed(const RichEditChange& change) override;

 private:
  // What the text limit leaves for replacing the selection.
  std::size_t Room() const;
  void EditBytes(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind);
  void Reveal();

  RichEditControl& control_;
  const sys::CodePage& codePage_;
  TextBoundaries boundaries_;
  CaretFollower* follower_ = nullptr;
  bool caretAtStart_ = false;    // the caret at the selection's start, the anchor at its end
  bool caretAtLineEnd_ = false;  // the caret shows at the end of a wrapped line, not the next's start
  std::optional<double> desiredX_;
};

}  // namespace box
