// The visual lines laid out so far, by their first byte: bounded by the characters they hold, the
// least recently used going first, and kept through edits that leave their bytes alone (moved with
// those bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "LineLayout.h"

namespace box {

class LineLayoutCache {
 public:
  // Enough for several screens of long lines, a few megabytes at most.
  static constexpr std::size_t kDefaultCharacterBudget = std::size_t{1} << 17;

  explicit LineLayoutCache(std::size_t characterBudget = kDefaultCharacterBudget) : budget_(characterBudget) {}

  // The kept layout of the line [start, end), or null; a find is a use.
  const LineLayout* Find(std::size_t start, std::size_t end);
  // Keeps layout as that of the line starting at start (in place of any other kept there), then
  // lets the least recently used others go while the kept lines hold more characters than the
  // budget. The layout stays valid until the next Keep, TextChanged or Clear.
  const LineLayout& Keep(std::size_t start, LineLayout layout);

  // The text's bytes [position, position + removed) were replaced with added bytes: lines that
  // held a replaced byte, or straddle the place of an insertion, go; those after it move.
  void TextChanged(std::size_t position, std::size_t removed, std::size_t added);
  void Clear();

  std::size_t LineCount() const { return lines_.size(); }
  // Calls visit(start, layout) for each kept line, in order of start, while it returns true; returns
  // whether it ran to the end.
  template <class Visit>
  bool Every(Visit&& visit) const {
    for (const Kept& kept : lines_) {
      if (!visit(kept.start, *kept.layout)) return false;
    }
    return true;
  }

 private:
  struct Kept {
    std::size_t start;
    std::uint64_t lastUse;
    std::unique_ptr<LineLayout> layout;
  };
  static std::size_t CostOf(const LineLayout& layout) { return layout.CharacterCount() + 1; }
  std::vector<Kept>::iterator At(std::size_t start);
  void EvictAllBut(std::size_t start);

  std::size_t budget_;
  std::size_t characters_ = 0;  // held by the kept lines, as CostOf counts them
  std::uint64_t uses_ = 0;
  std::vector<Kept> lines_;     // by start
};

}  // namespace box
