// The layout cache: wrapping paragraphs on demand and keeping their lines through edits.
#include "LayoutCache.h"

#include <algorithm>

namespace box {

// paragraphCount_ starts as the control's count here so that the first TextChanged can tell how
// many paragraphs an edit added or removed.
LayoutCache::LayoutCache(const RichEditControl& control, const sys::CodePage& codePage, TextMeasurer& measurer,
                         std::size_t lineBudget)
    : control_(control), codePage_(codePage), measurer_(measurer), advances_(measurer), lines_(lineBudget),
      paragraphCount_(control.Paragraphs().ParagraphCount()) {}

// Only the paragraphs' line starts depend on the width; lines_ is kept, since laid-out lines are
// found by their start and end and a line wrapped differently has other bounds.
void LayoutCache::SetWidth(double width) {
  if (width == width_) return;
  width_ = width;
  layouts_.clear();
}

// Every cache holds measured advances or what was built from them, so all three are emptied.
void LayoutCache::FontChanged() {
  advances_.Clear();
  layouts_.clear();
  lines_.Clear();
}

// The reference points into layouts_ and stays valid until the map is cleared or replaced: by a
// later call that misses with more than 512 kept, by SetWidth, FontChanged or TextChanged.
const LayoutCache::ParagraphLayout& LayoutCache::LayoutOf(std::size_t paragraph) {
  const auto found = layouts_.find(paragraph);
  if (found != layouts_.end()) return found->second;
  // Only paragraphs on screen or passed on the way are laid out; a handful is all that stays.
  if (layouts_.size() > 512) layouts_.clear();
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t start = paragraphs.ParagraphStart(paragraph);
  const std::size_t end = paragraphs.ParagraphEnd(paragraph, control_.Length());
  // The width is held at no less than 1, so a cache whose width was never set, still 0, wraps at
  // 1.
  ParagraphLayout layout{WrapParagraph(control_, codePage_, start, end, std::max(width_, 1.0), advances_,
                                       measurer_.TabStopDistance())};
  return layouts_.emplace(paragraph, std::move(layout)).first->second;
}

LayoutCache::Line LayoutCache::MakeLine(std::size_t paragraph, std::size_t index) {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t start = paragraphs.ParagraphStart(paragraph);
  const std::vector<std::uint32_t>& starts = LayoutOf(paragraph).lineStarts;
  // The last line ends at the paragraph's end, the others at the next line's start: with starts
  // {0, 40, 75} in a paragraph of bytes [1000, 1100), index 1 gives [1040, 1075) and index 2 gives
  // [1075, 1100), marked last.
  const bool last = index + 1 >= starts.size();
  return Line{start + starts[index], last ? paragraphs.ParagraphEnd(paragraph, control_.Length()) : start + starts[index + 1],
              paragraph, static_cast<std::uint32_t>(index), last};
}

LayoutCache::Line LayoutCache::LineAt(std::size_t position, bool atLineEnd) {
  position = std::min(position, control_.Length());
  const std::size_t paragraph = control_.Paragraphs().ParagraphAt(position);
  const std::size_t offset = position - control_.Paragraphs().ParagraphStart(paragraph);
  const std::vector<std::uint32_t>& starts = LayoutOf(paragraph).lineStarts;
  // Index of the last line starting at or before offset: with starts {0, 40, 75}, offset 40 gives
  // 1, offset 39 gives 0.
  auto index = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
  if (atLineEnd && index > 0 && starts[index] == offset) --index;
  return MakeLine(paragraph, index);
}

std::optional<LayoutCache::Line> LayoutCache::NextLine(const Line& line) {
  if (!line.lastInParagraph) return MakeLine(line.paragraph, line.indexInParagraph + std::size_t{1});
  if (line.paragraph + 1 >= control_.Paragraphs().ParagraphCount()) return std::nullopt;
  return MakeLine(line.paragraph + 1, 0);
}

std::optional<LayoutCache::Line> LayoutCache::PreviousLine(const Line& line) {
  if (line.indexInParagraph > 0) return MakeLine(line.paragraph, line.indexInParagraph - std::size_t{1});
  if (line.paragraph == 0) return std::nullopt;
  // The previous paragraph's last line, laying that paragraph out first when it is not kept.
  return MakeLine(line.paragraph - 1, LayoutOf(line.paragraph - 1).lineStarts.size() - 1);
}

const LineLayout& LayoutCache::PositionsOf(const Line& line) {
  // Laid-out lines are found by both bounds, so a line that an edit or a new width gave other
  // bounds is laid out anew.
  if (const LineLayout* kept = lines_.Find(line.start, line.end)) return *kept;
  return lines_.Keep(line.start, LineLayout(control_, codePage_, line.start, line.end, advances_, measurer_.TabStopDistance()));
}

double LayoutCache::XOf(const Line& line, std::size_t position) {
  // Positions before the line give 0 and those past it the line's end, so callers may pass any
  // position.
  if (position <= line.start) return 0;
  const std::size_t offset = std::min(position, line.end) - line.start;
  return PositionsOf(line).XAt(static_cast<std::uint32_t>(offset));
}

std::size_t LayoutCache::PositionInLine(const Line& line, double x) {
  const LineLayout& positions = PositionsOf(line);
  // The nearest character boundary, turned back into a byte position in the control.
  return line.start + positions.ByteOffset(positions.CharacterNearest(x));
}

// Paragraphs before the change keep their lines, those after it keep them under their new
// numbers; a change within one paragraph wraps it again from the line before the change only as
// far as its lines differ from before.
void LayoutCache::TextChanged(std::size_t position, std::size_t removed, std::size_t added) {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t count = paragraphs.ParagraphCount();
  // How many paragraphs the edit added (positive) or removed (negative): pasting two line breaks
  // into paragraph 3 of 10 gives count 12, shift 2.
  const auto shift = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(paragraphCount_);
  paragraphCount_ = count;
  const std::size_t first = paragraphs.ParagraphAt(position);
  const std::size_t lastNew = paragraphs.ParagraphAt(position + added);
  // In that example first is 3, lastNew is 5 and lastOld is 3: paragraphs 0 to 2 keep their
  // numbers, old paragraph 4 becomes 6, and paragraph 3 is dropped, wrapped again when next asked
  // for.
  const auto lastOld = static_cast<std::ptrdiff_t>(lastNew) - shift;

  std::optional<ParagraphLayout> edited;
  // Only an edit inside one paragraph that leaves the count as it was is mended in place; its
  // layout is moved out first, and the loop below then drops its entry, since first equals
  // lastOld.
  if (first == lastNew && shift == 0) {
    if (const auto found = layouts_.find(first); found != layouts_.end()) edited = std::move(found->second);
  }
  // A new map is built so that a paragraph moved to a higher number never meets one not yet moved.
  std::unordered_map<std::size_t, ParagraphLayout> kept;
  for (auto& [paragraph, layout] : layouts_) {
    if (paragraph < first) {
      kept.emplace(paragraph, std::move(layout));
    } else if (static_cast<std::ptrdiff_t>(paragraph) > lastOld) {
      kept.emplace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(paragraph) + shift), std::move(layout));
    }
  }
  layouts_ = std::move(kept);
  lines_.TextChanged(position, removed, added);
  // Mended only after layouts_ is replaced, so the mended layout is not dropped or renumbered with
  // the rest.
  if (edited) layouts_.emplace(first, Rewrap(first, std::move(*edited), position, removed, added));
}

LayoutCache::ParagraphLayout LayoutCache::Rewrap(std::size_t paragraph, ParagraphLayout old, std::size_t position,
                                              std::size_t removed, std::size_t added) {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t start = paragraphs.ParagraphStart(paragraph);
  const std::size_t end = paragraphs.ParagraphEnd(paragraph, control_.Length());
  // The edit's offset within the paragraph, and the wrapping below counts in such offsets.
  const auto edit = static_cast<std::uint32_t>(position - start);
  // The lines are mended in place: those the change touched are wrapped anew, and those after
  // them, where the wrapping meets the old lines again, only move; a paragraph of many lines is
  // not copied for a key.
  std::vector<std::uint32_t>& lines = old.lineStarts;
  // The line before the one holding the change may take in what the change freed.
  auto line = static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), edit) - lines.begin()) - 1;
  if (line > 0) --line;
  const auto delta = static_cast<std::int64_t>(added) - static_cast<std::int64_t>(removed);
  // The end of the added bytes, in the paragraph's new offsets.
  const std::uint64_t changedEnd = edit + added;
  // Left at lines.size() when the new starts never meet the old ones, so every old line after the
  // first wrapped is replaced.
  std::size_t resumeAt = lines.size();  // where the old lines take over again
  std::vector<std::uint32_t> wrapped;
  WrapLines(control_, codePage_, start, start + lines[line], end, std::max(width_, 1.0), advances_,
            measurer_.TabStopDistance(), wrapped, [&](std::uint32_t offset) {
              // A line start at or before the added bytes' end lies in the changed part, and an
              // old start there says nothing of the lines after it.
              if (offset <= changedEnd) return false;
              // The offset this start had before the edit: after 3 bytes typed, delta is 3, so a
              // new start at 120 was 117; if 117 is an old start, the lines after it are unchanged
              // and only move.
              const std::int64_t was = static_cast<std::int64_t>(offset) - delta;
              const auto found = std::lower_bound(lines.begin(), lines.end(), static_cast<std::uint64_t>(was));
              if (found == lines.end() || *found != was) return false;
              resumeAt = static_cast<std::size_t>(found - lines.begin()) + 1;
              return true;
            });
  // Shifted before the erase, while resumeAt still indexes the old starts.
  for (std::size_t i = resumeAt; i < lines.size(); ++i) {
    lines[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(lines[i]) + delta);
  }
  const auto replacedFrom = lines.begin() + static_cast<std::ptrdiff_t>(line) + 1;
  // The old starts after line up to the matched one, index resumeAt - 1, give way to the new ones.
  lines.erase(replacedFrom, lines.begin() + static_cast<std::ptrdiff_t>(resumeAt));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line) + 1, wrapped.begin(), wrapped.end());
  return old;
}

// The layouts are checked under the control's current paragraph count, so an entry left under a
// number past it fails.
bool LayoutCache::MatchesFreshLayout() {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  for (const auto& [paragraph, layout] : layouts_) {
    if (paragraph >= paragraphs.ParagraphCount()) return false;
    const std::size_t start = paragraphs.ParagraphStart(paragraph);
    const std::size_t end = paragraphs.ParagraphEnd(paragraph, control_.Length());
    if (layout.lineStarts != WrapParagraph(control_, codePage_, start, end, std::max(width_, 1.0), advances_,
                                           measurer_.TabStopDistance())) {
      return false;
    }
  }
  // Each kept line is laid out again from its start and byte length and compared whole.
  return lines_.Every([&](std::size_t start, const LineLayout& kept) {
    const std::size_t end = start + kept.ByteLength();
    return end <= control_.Length() &&
           kept == LineLayout(control_, codePage_, start, end, advances_, measurer_.TabStopDistance());
  });
}

}  // namespace box
