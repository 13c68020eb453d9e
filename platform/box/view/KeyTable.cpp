// The box's keys: motions, their Shift forms, and the editing and clipboard shortcuts.
#include "KeyTable.h"

#include <iterator>

namespace box {
namespace {

// One row of a key table: the key, the modifier set it is matched against, and the command it
// gives; kMotions rows hold the set without Shift, kEditing rows the exact set held.
struct KeyBinding {
  BoxKey key;
  KeyModifiers modifiers;
  BoxCommand command;
};

constexpr KeyModifiers kCtrlShift = kControl | kShift;

// Motions: with Shift, the same motion extending the selection.
constexpr KeyBinding kMotions[] = {
    {BoxKey::kLeft, kNoModifier, BoxCommand::kCharacterLeft},   {BoxKey::kRight, kNoModifier, BoxCommand::kCharacterRight},
    {BoxKey::kLeft, kControl, BoxCommand::kWordLeft},           {BoxKey::kRight, kControl, BoxCommand::kWordRight},
    {BoxKey::kUp, kNoModifier, BoxCommand::kLineUp},            {BoxKey::kDown, kNoModifier, BoxCommand::kLineDown},
    {BoxKey::kUp, kControl, BoxCommand::kLineUp},               {BoxKey::kDown, kControl, BoxCommand::kLineDown},
    {BoxKey::kHome, kNoModifier, BoxCommand::kLineStart},       {BoxKey::kEnd, kNoModifier, BoxCommand::kLineEnd},
    {BoxKey::kHome, kControl, BoxCommand::kDocumentStart},      {BoxKey::kEnd, kControl, BoxCommand::kDocumentEnd},
    {BoxKey::kPageUp, kNoModifier, BoxCommand::kPageUp},        {BoxKey::kPageDown, kNoModifier, BoxCommand::kPageDown},
    {BoxKey::kPageUp, kControl, BoxCommand::kPageUp},           {BoxKey::kPageDown, kControl, BoxCommand::kPageDown},
};

// Matched against the whole modifier set, Shift included, so Shift+Delete cuts and Shift+Insert
// pastes while Shift+Backspace and Shift+Return act as they do alone; a set not listed here, such
// as Ctrl+Shift+Delete, gives no command.
constexpr KeyBinding kEditing[] = {
    {BoxKey::kBackspace, kNoModifier, BoxCommand::kDeleteBackward},
    {BoxKey::kBackspace, kShift, BoxCommand::kDeleteBackward},
    {BoxKey::kBackspace, kControl, BoxCommand::kDeleteWordBackward},
    {BoxKey::kDelete, kNoModifier, BoxCommand::kDeleteForward},
    {BoxKey::kDelete, kControl, BoxCommand::kDeleteWordForward},
    {BoxKey::kDelete, kShift, BoxCommand::kCut},
    {BoxKey::kReturn, kNoModifier, BoxCommand::kInsertLineBreak},
    {BoxKey::kReturn, kShift, BoxCommand::kInsertLineBreak},
    {BoxKey::kInsert, kControl, BoxCommand::kCopy},
    {BoxKey::kInsert, kShift, BoxCommand::kPaste},
    {LetterKey('A'), kControl, BoxCommand::kSelectAll},
    {LetterKey('C'), kControl, BoxCommand::kCopy},
    {LetterKey('X'), kControl, BoxCommand::kCut},
    {LetterKey('V'), kControl, BoxCommand::kPaste},
    {LetterKey('Z'), kControl, BoxCommand::kUndo},
    {LetterKey('Z'), kCtrlShift, BoxCommand::kRedo},
    {LetterKey('Y'), kControl, BoxCommand::kRedo},
};

// A motion's form that extends the selection: the extending commands follow the plain ones in the
// same order.
BoxCommand Extending(BoxCommand motion) {
  // The sum maps kCharacterLeft onto kExtendCharacterLeft only while kCharacterLeft's value is 0
  // and every extending command stands at the same distance from its motion; reordering BoxCommand
  // shifts every Shift motion onto another command.
  return static_cast<BoxCommand>(static_cast<int>(motion) + static_cast<int>(BoxCommand::kExtendCharacterLeft));
}

}  // namespace

std::optional<BoxCommand> KeyTable::CommandFor(BoxKey key, KeyModifiers modifiers) {
  // Alt and AltGr combinations are the system's menus or typed text.
  if (modifiers & kAlt) return std::nullopt;
  // Shift is cleared so that one motion row serves both forms: Ctrl+Shift+Left gives shiftless
  // kControl, matches the kWordLeft row, and Shift then turns it into Extending(kWordLeft).
  const auto shiftless = static_cast<KeyModifiers>(modifiers & ~kShift);
  for (const KeyBinding& binding : kMotions) {
    if (binding.key == key && binding.modifiers == shiftless) {
      return (modifiers & kShift) ? Extending(binding.command) : binding.command;
    }
  }
  // Only keys no motion row matched get here, so Shift+Backspace reaches its own row here and is
  // not taken for an extending motion.
  for (const KeyBinding& binding : kEditing) {
    if (binding.key == key && binding.modifiers == modifiers) return binding.command;
  }
  // Letters without Control, and any key or set in neither table, are left to typed text or the
  // platform.
  return std::nullopt;
}

}  // namespace box
