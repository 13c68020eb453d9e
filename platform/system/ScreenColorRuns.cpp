// Colour runs of the screen's text under edits.
#include "ScreenColorRuns.h"

#include <algorithm>

namespace sys {

ScreenColorRuns::ScreenColorRuns(std::vector<ColorRun> runs, std::size_t length, ColorRef defaultColor)
    : runs_(std::move(runs)), length_(length), defaultColor_(defaultColor) {}

std::vector<ColorRun>::const_iterator ScreenColorRuns::RunAt(std::size_t position) const {
  // The last run starting at or before position.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                [](std::size_t p, const ColorRun& run) { return p < run.start; });
  return after == runs_.begin() ? after : after - 1;
}

ColorRef ScreenColorRuns::ColorAt(std::size_t position) const {
  if (runs_.empty() || position >= length_) return defaultColor_;
  return RunAt(position)->color;
}

void ScreenColorRuns::Replace(std::size_t position, std::size_t removed, std::size_t added) {
  position = std::min(position, length_);
  removed = std::min(removed, length_ - position);
  ColorRef color = defaultColor_;
  if (removed > 0) color = ColorAt(position);
  else if (position > 0) color = ColorAt(position - 1);
  else if (length_ > 0) color = ColorAt(0);

  // Rebuild the runs: those before position, the added stretch, those after the removed range.
  std::vector<ColorRun> runs;
  runs.reserve(runs_.size() + 2);
  auto push = [&runs](std::size_t start, ColorRef c) {
    const auto at = static_cast<std::uint32_t>(start);
    if (!runs.empty() && runs.back().color == c) return;
    if (!runs.empty() && runs.back().start == at) {
      runs.back().color = c;
      if (runs.size() > 1 && runs[runs.size() - 2].color == c) runs.pop_back();
      return;
    }
    runs.push_back({at, c});
  };
  const std::size_t removedEnd = position + removed;
  for (auto run = runs_.cbegin(); run != runs_.cend() && run->start < position; ++run) push(run->start, run->color);
  if (added > 0) push(position, color);
  // What follows the removed range keeps its colour: the colour in force at removedEnd.
  if (removedEnd < length_) {
    push(position + added, ColorAt(removedEnd));
    for (auto run = RunAt(removedEnd) + 1; run < runs_.cend(); ++run) push(run->start - removed + added, run->color);
  }
  runs_ = std::move(runs);
  length_ = length_ - removed + added;
}

}  // namespace sys
