// The main window: a form with one rich-text box, filled from 1.txt when the form is created.
#pragma once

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
template <class Input>
void LoadMarkedText(Input& input, TRichEdit& box, std::int32_t lastPosition = std::numeric_limits<std::int32_t>::max()) {
  for (std::int32_t position = 0;; ++position) {
    const int next = input.Get();
    if (next < 0) return;
    box.SelStart = position;
    if (next >= 'A' && next <= 'C') [[unlikely]] {  // one compare passes every other byte
      switch (next) {
        case 'A': box.SelAttributes->Color = clBlue; break;
        case 'B': box.SelAttributes->Color = clRed; break;
        default: box.SelAttributes->Color = clGreen; break;
      }
    }
    const char character = static_cast<char>(next);
    box.SelText = AnsiString(&character, 1);  // the NUL byte inserts nothing: text ends at a NUL
    if (position == lastPosition || box.Full()) return;
  }
}
