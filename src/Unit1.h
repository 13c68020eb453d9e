// The main window: a form with one rich-text box, filled from 1.txt when the form is created.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "TForm.h"
#include "TRichEdit.h"

class TForm1 : public TForm {
 public:  // published
  TRichEdit* RichEdit1 = nullptr;
  void FormCreate(TObject* Sender);

 public:
  explicit TForm1(TComponent* Owner);
  const PublishedTable& Published() const override;
};

extern TForm1* Form1;

// Inserts every character input delivers into box, one at a time at the next position, switching
// the insertion colour at each marker: from an A on the text is blue, from a B red, from a C
// green; the marker itself shows in its new colour. Stops at the end of input, once the box's
// control is full (nothing more could show), or when the position counter would pass
// lastPosition. Input has int Get(), returning a byte or a negative value at the end.
//
// Consecutive characters go in together, as one text: inserted one by one at consecutive
// positions, each would take the format of the one before it, which is the format the first one
// takes, and each SelStart after the first would select the insertion point already there; so
// the box ends up exactly as byte by byte, while the per-byte messages were nearly all of the
// cost of loading. A batch gets the messages its first character would have got (the position,
// and for a marker the colour); a marker or a NUL byte starts a new one, and no character is read
// past the one that fills the control.
template <class Input>
void LoadMarkedText(Input& input, TRichEdit& box, std::int32_t lastPosition = std::numeric_limits<std::int32_t>::max()) {
  constexpr int kBatchLimit = 1 << 12;
  AnsiString batch;       // read but not inserted yet; never a NUL
  std::size_t room = 0;   // what the control takes before it is full, as of the batch's start
  bool inserting = false;
  const auto insertBatch = [&] {
    if (batch.IsEmpty()) return;
    inserting = true;
    box.SelText = batch;
    inserting = false;
    batch.SetLength(0);
  };
  try {
    for (std::int32_t position = 0;; ++position) {
      const int next = input.Get();
      if (next < 0) break;
      const bool marker = next == 'A' || next == 'B' || next == 'C';
      if (batch.IsEmpty() || marker || next == 0 || batch.Length() == kBatchLimit) {
        insertBatch();
        box.SelStart = position;
        switch (next) {
          case 'A': box.SelAttributes->Color = clBlue; break;
          case 'B': box.SelAttributes->Color = clRed; break;
          case 'C': box.SelAttributes->Color = clGreen; break;
          default: break;
        }
        const win::RichEditControl& control = box.Control();
        room = control.TextLimit() - std::min(control.TextLimit(), control.Length());
      }
      const char character = static_cast<char>(next);
      if (next == 0) {
        box.SelText = AnsiString(&character, 1);  // the NUL byte inserts nothing: text ends at a NUL
      } else {
        batch += character;
      }
      if (position == lastPosition || static_cast<std::size_t>(batch.Length()) >= room) break;  // full once in
    }
  } catch (...) {
    if (!inserting) insertBatch();  // what was read shows, as it would have byte by byte
    throw;
  }
  insertBatch();
}
