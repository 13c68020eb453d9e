// What a change made stale on screen: the view's rows whose drawing differs between what it showed
// before and what it shows after (their lines, the highlighted bytes on them, the text being
// composed), and the caret's old and new places; the rest of the screen is left as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "LayoutCache.h"
#include "RichEditChange.h"
#include "ViewRect.h"

namespace box {

class ScreenDamage {
 public:
  // What the view shows, as far as deciding what to paint again needs it.
  struct Shown {
    std::vector<LayoutCache::Line> rows;  // the line on each row, top first
    std::optional<ViewRect> caret;        // where the caret is drawn; none while it is not
    ByteRange selection;                  // the highlighted bytes; none when start == end
    std::optional<std::size_t> preeditRow;  // the row the text being composed shows on
    std::u16string preedit;
    int preeditCursor = 0;
  };
  // The control's bytes [position, position + removed) became inserted bytes.
  struct TextEdit {
    std::size_t position;
    std::size_t removed;
    std::size_t inserted;
  };

  // The area to paint again, rows of rowHeight from the top, so that a screen showing before
  // shows after; edit is the change of the text between them, if the text changed. Empty when
  // nothing on screen differs.
  static ViewRect Between(const Shown& before, const Shown& after, const std::optional<TextEdit>& edit,
                          double rowHeight);

 private:
  static bool LineChanged(const LayoutCache::Line& before, const LayoutCache::Line& after,
                          const std::optional<TextEdit>& edit);
  // Where a byte before the edit stands after it (a removed one: where the edit was).
  static std::size_t Moved(std::size_t position, const std::optional<TextEdit>& edit);
  // The stretches whose highlight differs between two highlighted ranges.
  static std::vector<ByteRange> HighlightChanges(ByteRange before, ByteRange after);
  // Whether line's drawing depends on any byte of range: its characters, and for a paragraph's
  // last line its line break (shown when selected).
  static bool Shows(const LayoutCache::Line& line, ByteRange range);
};

}  // namespace box
