// The box's context menu: its items, their labels (with the mnemonic after '&') and which of them
// apply now. A backend shows the items and reports the one chosen.
#pragma once

#include <string>
#include <vector>

#include "BoxCommand.h"

namespace box {

struct ContextMenuItem {
  BoxCommand command;
  std::string label;  // UTF-8, '&' before the mnemonic
  bool enabled;
  bool separatorBefore;
};

class ContextMenuModel {
 public:
  // What the items depend on.
  struct State {
    bool canUndo, canRedo, hasSelection, canPaste, hasText;
  };
  static std::vector<ContextMenuItem> Items(const State& state);
};

}  // namespace box
