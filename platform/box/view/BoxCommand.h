// The box's commands, whatever key, menu item or mouse gesture gives them.
#pragma once

namespace box {

enum class BoxCommand {
  // Caret motions; the "Extend" ones move the caret and keep the anchor.
  kCharacterLeft, kCharacterRight, kWordLeft, kWordRight, kLineUp, kLineDown, kLineStart, kLineEnd,
  kPageUp, kPageDown, kDocumentStart, kDocumentEnd,
  kExtendCharacterLeft, kExtendCharacterRight, kExtendWordLeft, kExtendWordRight, kExtendLineUp, kExtendLineDown,
  kExtendLineStart, kExtendLineEnd, kExtendPageUp, kExtendPageDown, kExtendDocumentStart, kExtendDocumentEnd,
  // Editing.
  kDeleteBackward, kDeleteWordBackward, kDeleteForward, kDeleteWordForward, kDeleteSelection, kInsertLineBreak,
  kUndo, kRedo, kCut, kCopy, kPaste, kSelectAll,
};

}  // namespace box
