// Where loading's bytes go the short way: the end of a text that nobody watches and that has no
// history, with the selection empty there. A byte in the last run's format is written in place in
// the last block's room, and only counted here; the text's lengths catch up when the control
// settles them (SettleInto), before anything else reads or changes the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Document.h"
#include "FormatRuns.h"

namespace box {

class AppendPoint {
 public:
  using Format = FormatRuns::Format;
  static constexpr std::size_t kNone = ~std::size_t{0};

  // The settled point, where the insertion point has the format the byte before it gives it
  // (selecting the end again changes nothing): the text's length, bytes appended in place
  // included; else kNone. Zero-extended, a 32-bit position never reaches kNone.
  std::size_t End() const { return end_; }
  // A byte in the last run's format has room at the settled point: the last block's room and the
  // text limit both go beyond it. One compare, false unless settled.
  bool HasRoom() const { return end_ < room_; }
  // At the end with the insertion point's format starting a run (after a marker, or in an empty
  // control): the text is settled, and a byte below RunRoom() starts the run in place.
  bool RunPending() const { return runPending_; }
  std::size_t RunRoom() const { return room_; }
  bool Here() const { return end_ != kNone || runPending_; }

  // The settled point's byte, written in place.
  [[gnu::always_inline]] void Append(Document& document, char byte, bool lineBreak) {
    const std::size_t at = end_;
    document.WriteInPlace(base_, at, byte, lineBreak);
    end_ = at + 1;
  }
  // With a run pending, the byte at at (the text's length, below RunRoom()) starts the run; the
  // point is settled again.
  void StartRun(Document& document, std::size_t at, char byte, Format format) {
    document.StartRunInPlace(base_, at, byte, format);
    end_ = at + 1;
    runPending_ = false;
  }
  // At the settled point, with its appends settled, the insertion point took a format that starts
  // a run: the last block's room stays for the run.
  void AwaitRun() {
    end_ = kNone;
    runPending_ = true;
  }
  // Sets the point from the settled text: atEnd tells that nobody watches, there is no history
  // and the selection is empty at the text's end.
  void Update(const Document& document, bool atEnd, Format insertionFormat, std::size_t textLimit);

 private:
  std::size_t end_ = 0;
  // Where the last block's room or the text limit ends, whichever comes first, at the point; else 0.
  std::size_t room_ = 0;
  std::uintptr_t base_ = 0;  // the last block's TailBase()
  bool runPending_ = true;
};

}  // namespace box
