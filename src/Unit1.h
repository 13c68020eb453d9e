// The main window: a form with one rich-text box, filled from 1.txt when the form is created.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace unit1_detail {

// LoadMarkedText's state between the characters it is given; see there.
class MarkedTextLoader {
 public:
  MarkedTextLoader(TRichEdit& box, std::int32_t lastPosition) : box_(box), lastPosition_(lastPosition) {}

  // Takes characters from the front of bytes, as many as the load wants, and returns how many.
  // Once Done(), it wants no more.
  std::size_t Take(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !done_) {
      const char first = bytes[i];
      if (batch_.IsEmpty() || IsMarkerOrNul(first) || BatchLength() == kBatchLimit) StartBatch(first);
      std::size_t end = i + 1;
      if (first == '\0') {
        box_.SelText = AnsiString(&first, 1);  // the NUL byte inserts nothing: text ends at a NUL
      } else {
        // The plain characters after it join it, as far as the batch, the room and the positions go.
        const std::size_t positionsLeft = lastPosition_ >= position_
                                              ? static_cast<std::size_t>(lastPosition_ - position_ + 1)
                                              : std::numeric_limits<std::size_t>::max();
        const std::size_t roomLeft = room_ > BatchLength() ? room_ - BatchLength() : 1;
        const std::size_t most = std::min({bytes.size() - i, kBatchLimit - BatchLength(), roomLeft, positionsLeft});
        const std::size_t limit = i + std::max<std::size_t>(most, 1);
        end = FindMarkerOrNul(bytes.data(), end, limit);
        batch_.Append(bytes.data() + i, end - i);
      }
      position_ += static_cast<std::int64_t>(end - i);  // now that of the next character
      i = end;
      // Full once the batch is in: nothing more could show.
      if (position_ - 1 == lastPosition_ || BatchLength() >= room_) done_ = true;
    }
    return i;
  }

  bool Done() const { return done_; }

  // Inserts what was taken and is not in the box yet; after a failure, only if the failure did not
  // come from inserting it.
  void Finish() { InsertBatch(); }
  void FinishAfterFailure() {
    if (!inserting_) InsertBatch();
  }

 private:
  static constexpr std::size_t kBatchLimit = std::size_t{1} << 12;

  static bool IsMarkerOrNul(char c) { return c == '\0' || (c >= 'A' && c <= 'C'); }

  // The index of the first marker or NUL in data[begin, end), or end; sixteen bytes a step where
  // the processor has SSE2 (every x86-64 one).
  static std::size_t FindMarkerOrNul(const char* data, std::size_t begin, std::size_t end) {
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8('A');
    const __m128i two = _mm_set1_epi8(2);
    const __m128i zero = _mm_setzero_si128();
    for (; begin + 16 <= end; begin += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + begin));
      const __m128i fromA = _mm_sub_epi8(bytes, a);  // 0, 1, 2 for A, B, C
      const __m128i marker = _mm_cmpeq_epi8(_mm_min_epu8(fromA, two), fromA);
      const __m128i found = _mm_or_si128(marker, _mm_cmpeq_epi8(bytes, zero));
      if (const int mask = _mm_movemask_epi8(found)) return begin + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (begin < end && !IsMarkerOrNul(data[begin])) ++begin;
    return begin;
  }
  std::size_t BatchLength() const { return static_cast<std::size_t>(batch_.Length()); }

  // The messages the batch's first character would have got on its own.
  void StartBatch(char first) {
    InsertBatch();
    box_.SelStart = static_cast<int>(position_);
    switch (first) {
      case 'A': box_.SelAttributes->Color = clBlue; break;
      case 'B': box_.SelAttributes->Color = clRed; break;
      case 'C': box_.SelAttributes->Color = clGreen; break;
      default: break;
    }
    const win::RichEditControl& control = box_.Control();
    room_ = control.TextLimit() - std::min(control.TextLimit(), control.Length());
  }

  void InsertBatch() {
    if (batch_.IsEmpty()) return;
    inserting_ = true;
    box_.SelText = batch_;
    inserting_ = false;
    batch_.SetLength(0);
  }

  TRichEdit& box_;
  const std::int64_t lastPosition_;
  std::int64_t position_ = 0;  // of the next character
  AnsiString batch_;           // taken but not inserted yet; never a NUL
  std::size_t room_ = 0;       // what the control takes before it is full, as of the batch's start
  bool inserting_ = false;
  bool done_ = false;
};

}  // namespace unit1_detail

// Inserts every character input delivers into box, one at a time at the next position, switching
// the insertion colour at each marker: from an A on the text is blue, from a B red, from a C
// green; the marker itself shows in its new colour. Stops at the end of input, once the box's
// control is full (nothing more could show), or when the position counter would pass
// lastPosition. Input has int Get(), returning a byte or a negative value at the end; an input
// that also lends its buffered bytes (std::string_view Peek(), empty at the end, and
// Consume(count), as count Get()s would) is read a buffer at a time.
//
// Consecutive characters go in together, as one text: inserted one by one at consecutive
// positions, each would take the format of the one before it, which is the format the first one
// takes, and each SelStart after the first would select the insertion point already there; so
// the box ends up exactly as byte by byte, while the per-byte messages were nearly all of the
// cost of loading. A batch gets the messages its first character would have got (the position,
// and for a marker the colour); a marker or a NUL byte starts a new one, and no character is
// taken past the one that fills the control or the one at lastPosition.
template <class Input>
void LoadMarkedText(Input& input, TRichEdit& box, std::int32_t lastPosition = std::numeric_limits<std::int32_t>::max()) {
  unit1_detail::MarkedTextLoader loader(box, lastPosition);
  try {
    if constexpr (requires(std::size_t count) {
                    { input.Peek() } -> std::convertible_to<std::string_view>;
                    input.Consume(count);
                  }) {
      while (!loader.Done()) {
        const std::string_view bytes = input.Peek();
        if (bytes.empty()) break;
        input.Consume(loader.Take(bytes));
      }
    } else {
      while (!loader.Done()) {
        const int next = input.Get();
        if (next < 0) break;
        const char character = static_cast<char>(next);
        loader.Take(std::string_view(&character, 1));
      }
    }
  } catch (...) {
    loader.FinishAfterFailure();  // what was read shows, as it would have byte by byte
    throw;
  }
  loader.Finish();
}
