// The context menu's items and their enable rules.
#include "ContextMenuModel.h"

namespace box {

std::vector<ContextMenuItem> ContextMenuModel::Items(const State& state) {
  // Each item's enabled flag comes straight from State: Cut, Copy and Delete need a selection and
  // Select All needs text; separators stand before Cut and before Select All, so the menu has
  // three groups.
  return {
      {BoxCommand::kUndo, "&Undo", state.canUndo, false},
      {BoxCommand::kRedo, "&Redo", state.canRedo, false},
      {BoxCommand::kCut, "Cu&t", state.hasSelection, true},
      {BoxCommand::kCopy, "&Copy", state.hasSelection, false},
      {BoxCommand::kPaste, "&Paste", state.canPaste, false},
      {BoxCommand::kDeleteSelection, "&Delete", state.hasSelection, false},
      {BoxCommand::kSelectAll, "Select &All", state.hasText, true},
  };
}

}  // namespace box
