// The line-break index under edits.
#include "ParagraphIndex.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace box {
namespace {

// Calls onBreak(offset) for each line break in bytes, in order. Sixteen bytes at a time where the
// processor has the instructions: breaks are one in dozens of bytes, and a restored text may be
// hundreds of megabytes.
template <class OnBreak>
void ForEachBreak(std::string_view bytes, OnBreak&& onBreak) {
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(breaks)); mask != 0; mask &= mask - 1) {
      onBreak(i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
  }
#endif
  for (; i < size; ++i) {
    if (ParagraphIndex::IsLineBreak(data[i])) onBreak(i);
  }
}

}  // namespace

void ParagraphIndex::Inserted(std::size_t position, std::string_view bytes, std::size_t /*oldLength*/) {
  if (bytes.empty()) return;
  std::size_t index = breaks_.FirstFrom(position);
  breaks_.Shift(index, static_cast<std::ptrdiff_t>(bytes.size()));
  ForEachBreak(bytes, [&](std::size_t offset) { breaks_.Insert(index++, {static_cast<std::uint32_t>(position + offset)}); });
}

void ParagraphIndex::Erased(std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  const std::size_t first = breaks_.FirstFrom(begin);
  const std::size_t last = breaks_.FirstFrom(end);
  breaks_.Erase(first, last);
  breaks_.Shift(first, -static_cast<std::ptrdiff_t>(end - begin));
}

}  // namespace box
