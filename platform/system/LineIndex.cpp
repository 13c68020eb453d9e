// The line-break index under edits.
#include "LineIndex.h"

#include <algorithm>

namespace sys {

void LineIndex::Inserted(std::size_t position, std::string_view bytes, std::size_t oldLength) {
  if (bytes.empty()) return;
  const auto first = std::lower_bound(breaks_.begin(), breaks_.end(), position);
  std::vector<std::uint32_t> added;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsLineBreak(bytes[i])) added.push_back(static_cast<std::uint32_t>(position + i));
  }
  const auto index = first - breaks_.begin();
  if (position < oldLength) {
    for (auto it = first; it != breaks_.end(); ++it) *it += static_cast<std::uint32_t>(bytes.size());
  }
  breaks_.insert(breaks_.begin() + index, added.begin(), added.end());
}

void LineIndex::Erased(std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  const auto first = std::lower_bound(breaks_.begin(), breaks_.end(), begin);
  const auto last = std::lower_bound(first, breaks_.end(), end);
  const auto kept = breaks_.erase(first, last);
  for (auto it = kept; it != breaks_.end(); ++it) *it -= static_cast<std::uint32_t>(end - begin);
}

std::size_t LineIndex::ParagraphIndex(std::size_t position) const {
  return static_cast<std::size_t>(std::lower_bound(breaks_.begin(), breaks_.end(), position) - breaks_.begin());
}

}  // namespace sys
