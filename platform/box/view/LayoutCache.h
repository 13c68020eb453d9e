// The box's layout cache: the visual lines of the paragraphs on screen or passed on the way,
// wrapped on demand from cached character advances, kept through edits (only the lines an edit
// touches are wrapped again), and each such line's positions, laid out once and kept likewise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CodePage.h"
#include "LineLayout.h"
#include "LineLayoutCache.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace box {

class LayoutCache {
 public:
  // One visual line: bytes [start, end) of one paragraph (the line break not included).
  struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t paragraph;      // index in the control's paragraph index
    std::uint32_t indexInParagraph;
    bool lastInParagraph;
  };

  // lineBudget bounds the characters of the laid-out lines kept.
  LayoutCache(const RichEditControl& control, const sys::CodePage& codePage, TextMeasurer& measurer,
              std::size_t lineBudget = LineLayoutCache::kDefaultCharacterBudget);
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // The width lines wrap at; a new width wraps everything again.
  void SetWidth(double width);
  // The font changed: advances are measured anew, lines wrapped anew.
  void FontChanged();
  AdvanceCache& Advances() { return advances_; }
  double TabStopDistance() { return measurer_.TabStopDistance(); }

  // The line holding position; at a place where a paragraph wraps, the line it ends when
  // atLineEnd, the line it starts otherwise.
  Line LineAt(std::size_t position, bool atLineEnd);
  std::optional<Line> NextLine(const Line& line);
  std::optional<Line> PreviousLine(const Line& line);

  // The positions of line's characters; valid until the next call that lays out or edits.
  const LineLayout& PositionsOf(const Line& line);
  // Pen x of a character boundary of line, tabs included.
  double XOf(const Line& line, std::size_t position);
  // The boundary of line nearest to x.
  std::size_t PositionInLine(const Line& line, double x);

  // The control replaced [position, position + removed) with added bytes.
  void TextChanged(std::size_t position, std::size_t removed, std::size_t added);
  // Whether every kept paragraph's lines are what wrapping it afresh gives, and every kept line's
  // positions what laying it out afresh gives (for tests and fuzzing).
  bool MatchesFreshLayout();
  const LineLayoutCache& LaidOutLines() const { return lines_; }

 private:
  struct ParagraphLayout {
    std::vector<std::uint32_t> lineStarts;
  };

  const ParagraphLayout& LayoutOf(std::size_t paragraph);
  Line MakeLine(std::size_t paragraph, std::size_t index);
  ParagraphLayout Rewrap(std::size_t paragraph, ParagraphLayout old, std::size_t position, std::size_t removed,
                         std::size_t added);

  const RichEditControl& control_;
  const sys::CodePage& codePage_;
  TextMeasurer& measurer_;
  AdvanceCache advances_;
  LineLayoutCache lines_;
  std::unordered_map<std::size_t, ParagraphLayout> layouts_;  // by paragraph index
  double width_ = 0;
  std::size_t paragraphCount_;  // as the layouts know it
};

}  // namespace box
