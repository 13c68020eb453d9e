// Which command a key with its modifiers gives in the box, the same on every platform; a backend
// turns its key event into a BoxKey and asks.
#pragma once

#include <cstdint>
#include <optional>

#include "BoxCommand.h"

namespace box {

// A key as the box knows it: a letter as its upper-case ASCII code, other keys by name.
enum class BoxKey : char32_t {
  kLeft = 0xE000, kRight, kUp, kDown, kHome, kEnd, kPageUp, kPageDown, kBackspace, kDelete, kReturn, kInsert,
};
constexpr BoxKey LetterKey(char upperCase) { return static_cast<BoxKey>(static_cast<unsigned char>(upperCase)); }

// Modifier keys held, as a set of flags.
enum KeyModifier : std::uint8_t { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };
using KeyModifiers = std::uint8_t;

class KeyTable {
 public:
  // The command of key with modifiers held; none when the box leaves the key to others (typed
  // text, focus keys, the system's menu keys).
  static std::optional<BoxCommand> CommandFor(BoxKey key, KeyModifiers modifiers);
};

}  // namespace box
