// What a change made stale on screen.
#include "ScreenDamage.h"

#include <algorithm>

namespace box {

ViewRect ScreenDamage::Between(const Shown& before, const Shown& after, const std::optional<TextEdit>& edit,
                               double rowHeight) {
  ViewRect damage;
  const auto addRow = [&](std::size_t row) {
    damage = damage.United(ViewRect::Band(static_cast<double>(row) * rowHeight, static_cast<double>(row + 1) * rowHeight));
  };
  const std::size_t rows = std::max(before.rows.size(), after.rows.size());
  for (std::size_t row = 0; row < rows; ++row) {
    if (row >= before.rows.size() || row >= after.rows.size() || LineChanged(before.rows[row], after.rows[row], edit)) {
      addRow(row);
    }
  }
  const ByteRange selectionBefore{Moved(before.selection.start, edit), Moved(before.selection.end, edit)};
  for (const ByteRange& changed : HighlightChanges(selectionBefore, after.selection)) {
    for (std::size_t row = 0; row < after.rows.size(); ++row) {
      if (Shows(after.rows[row], changed)) addRow(row);
    }
  }
  if (before.preeditRow != after.preeditRow || before.preedit != after.preedit ||
      before.preeditCursor != after.preeditCursor) {
    if (before.preeditRow) addRow(*before.preeditRow);
    if (after.preeditRow) addRow(*after.preeditRow);
  }
  if (before.caret != after.caret) {
    if (before.caret) damage = damage.United(*before.caret);
    if (after.caret) damage = damage.United(*after.caret);
  }
  return damage;
}

bool ScreenDamage::LineChanged(const LayoutCache::Line& before, const LayoutCache::Line& after,
                               const std::optional<TextEdit>& edit) {
  if (edit) {
    // A line that reaches the edit (its line break, or the character after its end, included)
    // shows other bytes or decodes them otherwise; one wholly before or after it shows the same
    // bytes, moved, and is the same drawing if it still has the same bounds.
    const bool wholeBefore = before.end + 1 <= edit->position;
    const bool wholeAfter = before.start >= edit->position + edit->removed;
    if (!wholeBefore && !wholeAfter) return true;
  }
  return Moved(before.start, edit) != after.start || Moved(before.end, edit) != after.end ||
         before.lastInParagraph != after.lastInParagraph;
}

std::size_t ScreenDamage::Moved(std::size_t position, const std::optional<TextEdit>& edit) {
  if (!edit || position < edit->position) return position;
  if (position >= edit->position + edit->removed) return position - edit->removed + edit->inserted;
  return edit->position;
}

std::vector<ByteRange> ScreenDamage::HighlightChanges(ByteRange before, ByteRange after) {
  const bool wasShown = before.start < before.end;
  const bool isShown = after.start < after.end;
  if (!wasShown && !isShown) return {};
  if (!wasShown) return {after};
  if (!isShown) return {before};
  // Moving one end changes the highlight only between its old and new places.
  std::vector<ByteRange> changes;
  if (before.start != after.start) changes.push_back({std::min(before.start, after.start), std::max(before.start, after.start)});
  if (before.end != after.end) changes.push_back({std::min(before.end, after.end), std::max(before.end, after.end)});
  return changes;
}

bool ScreenDamage::Shows(const LayoutCache::Line& line, ByteRange range) {
  const std::size_t end = line.lastInParagraph ? line.end + 1 : line.end;
  return range.start < end && line.start < range.end;
}

}  // namespace box
