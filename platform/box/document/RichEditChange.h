// One change of the rich-edit control as its watchers are told it: where, what went, what came,
// what kind of edit made it, and the selection before and after.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "ColorRef.h"

namespace box {

// What a user's edit, or the control itself, did.
enum class EditKind {
  kTyping,     // text typed (a line break included)
  kDeletion,   // Backspace, Delete, or deleting a selection
  kPaste,      // text from outside replacing the selection
  kDrop,       // the selection moved or copied elsewhere
  kUndo,
  kRedo,
  kProgram,    // program code replaced the selection or coloured it
  kSelection,  // only the selection moved
};

// A stretch of the control's bytes, [start, end).
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The bytes a change removed and their colours, as the control still holds them while it tells
// the change: a view, valid only for the duration of the call.
class RemovedText {
 public:
  using OnRun = std::function<void(std::size_t from, std::size_t to, sys::ColorRef color)>;
  virtual std::size_t Length() const = 0;
  // The bytes of [begin, end), clamped to Length(), appended to out.
  virtual void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const = 0;
  // onRun for each stretch of one colour within [begin, end).
  virtual void ForEachColorRun(std::size_t begin, std::size_t end, const OnRun& onRun) const = 0;

 protected:
  ~RemovedText() = default;
};

// The bytes in [position, position + removed.Length()) were replaced by the inserted bytes, which
// now stand at [position, position + inserted) in the control. A change of kind kSelection
// changes no byte; a program's recolouring removes and inserts the same bytes.
struct RichEditChange {
  EditKind kind;
  std::size_t position;
  const RemovedText& removed;
  std::size_t inserted;
  ByteRange selectionBefore;
  ByteRange selectionAfter;

  bool ChangesText() const { return inserted > 0 || removed.Length() > 0; }
};

// Told of every change, once, after it is made, whoever makes it.
class RichEditWatcher {
 public:
  virtual void Changed(const RichEditChange& change) = 0;

 protected:
  ~RichEditWatcher() = default;
};

}  // namespace box
