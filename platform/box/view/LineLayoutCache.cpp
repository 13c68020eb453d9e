// The cache of laid-out visual lines: finding, keeping, evicting, and following edits.
#include "LineLayoutCache.h"

#include <algorithm>
#include <utility>

namespace box {

std::vector<LineLayoutCache::Kept>::iterator LineLayoutCache::At(std::size_t start) {
  return std::lower_bound(lines_.begin(), lines_.end(), start, [](const Kept& kept, std::size_t wanted) {
    return kept.start < wanted;
  });
}

const LineLayout* LineLayoutCache::Find(std::size_t start, std::size_t end) {
  const auto found = At(start);
  if (found == lines_.end() || found->start != start || found->layout->ByteLength() != end - start) return nullptr;
  found->lastUse = ++uses_;
  return found->layout.get();
}

const LineLayout& LineLayoutCache::Keep(std::size_t start, LineLayout layout) {
  auto found = At(start);
  if (found != lines_.end() && found->start == start) {
    characters_ -= CostOf(*found->layout);
    *found->layout = std::move(layout);
    found->lastUse = ++uses_;
  } else {
    found = lines_.insert(found, Kept{start, ++uses_, std::make_unique<LineLayout>(std::move(layout))});
  }
  const LineLayout& kept = *found->layout;
  characters_ += CostOf(kept);
  if (characters_ > budget_) EvictAllBut(start);
  return kept;
}

// Evicts down to three quarters of the budget, so that a run of new lines evicts now and then
// rather than at every line.
void LineLayoutCache::EvictAllBut(std::size_t start) {
  std::vector<std::pair<std::uint64_t, std::size_t>> byUse;  // (last use, start), the oldest first
  byUse.reserve(lines_.size());
  for (const Kept& kept : lines_) {
    if (kept.start != start) byUse.emplace_back(kept.lastUse, kept.start);
  }
  std::sort(byUse.begin(), byUse.end());
  const std::size_t target = budget_ / 4 * 3;
  std::vector<std::size_t> evicted;
  std::size_t remaining = characters_;
  for (const auto& [use, evictedStart] : byUse) {
    if (remaining <= target) break;
    remaining -= CostOf(*At(evictedStart)->layout);
    evicted.push_back(evictedStart);
  }
  std::sort(evicted.begin(), evicted.end());
  std::erase_if(lines_, [&](const Kept& kept) { return std::binary_search(evicted.begin(), evicted.end(), kept.start); });
  characters_ = remaining;
}

void LineLayoutCache::TextChanged(std::size_t position, std::size_t removed, std::size_t added) {
  if (removed == 0 && added == 0) return;
  const std::size_t changedEnd = position + removed;
  // A line goes when it held a replaced byte, when an insertion falls strictly inside it, or when
  // it is an empty one at the change (which side of it the change falls is not known).
  std::erase_if(lines_, [&](const Kept& kept) {
    const std::size_t end = kept.start + kept.layout->ByteLength();
    const bool touched = kept.start == end ? kept.start >= position && kept.start <= changedEnd
                                           : kept.start < changedEnd && end > position;
    if (touched) characters_ -= CostOf(*kept.layout);
    return touched;
  });
  // Those left after the change move with their bytes; they stay after those before it.
  for (Kept& kept : lines_) {
    if (kept.start >= changedEnd) kept.start = kept.start - removed + added;
  }
}

void LineLayoutCache::Clear() {
  lines_.clear();
  characters_ = 0;
}

}  // namespace box
