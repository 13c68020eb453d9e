// The walk over one visible line for a paint: its laid-out characters gathered into runs of one
// colour and selection state, each unit placed where the line's layout put it, tabs and a selected
// line break as selection fills, the text being composed at the caret, and the caret.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "LayoutCache.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace box {

// Text as the view laid it out: its UTF-16 units (no tabs, no line breaks) and where each stands.
// x has one entry per unit and one more: x[i] is the pen's x for unit i, and x[size] the run's
// end. A character stands at the x of its first unit; its further units (a surrogate pair's
// second) stand at its end, so that each unit's advance is x[i + 1] - x[i].
struct PlacedText {
  std::u16string_view text;
  std::span<const double> x;
  double Left() const { return x.front(); }
  double Right() const { return x.back(); }
};

// What a backend draws for the view, within one paint, in the view's own pixels. Glyphs go where
// the view placed them, so that the caret, the selection and clicks meet the ink.
class TextPainter {
 public:
  virtual ~TextPainter() = default;
  // Text with its line's top at top; selected text on the selection's background, which spans
  // from the text's left to its right.
  virtual void DrawText(double top, const PlacedText& text, sys::ColorRef color, bool selected) = 0;
  // The selection's background where no text stands (a selected line break, a tab).
  virtual void FillSelection(double x, double top, double width) = 0;
  // Text being composed by an input method, before it is committed.
  virtual void DrawPreedit(double top, const PlacedText& text) = 0;
  virtual void DrawCaret(double x, double top) = 0;
};

class LinePainter {
 public:
  using Line = LayoutCache::Line;
  // What a paint shows besides the text.
  struct Shown {
    bool selection;  // whether the selection is highlighted
    std::size_t selectionStart;
    std::size_t selectionEnd;
    std::size_t caretLineStart;  // the start of the line the caret shows on
    std::size_t caret;
    bool caretVisible;  // focused, and in the blink's visible phase
    std::u16string_view preedit;
    int preeditCursor;
    // Where the text area ends: a line that cannot wrap (a run of spaces) may go on past it, and
    // what starts there is not drawn.
    double right = std::numeric_limits<double>::infinity();
  };

  LinePainter(const RichEditControl& control, LayoutCache& layout) : control_(control), layout_(layout) {}

  // Draws line, its top at top, through painter.
  void Paint(TextPainter& painter, const Line& line, double top, const Shown& shown);

  // Calls place(units, advance) for each character of text being composed (a surrogate pair is
  // one character, measured as one), and returns the width of those starting before cursor.
  template <class Place>
  static double ForEachPreeditCharacter(AdvanceCache& advances, std::u16string_view preedit, int cursor, Place&& place) {
    double beforeCursor = 0;
    for (std::size_t i = 0; i < preedit.size();) {
      const bool pair = preedit[i] >= 0xD800 && preedit[i] < 0xDC00 && i + 1 < preedit.size() &&
                        preedit[i + 1] >= 0xDC00 && preedit[i + 1] < 0xE000;
      const char32_t code = pair ? 0x10000 + ((char32_t{preedit[i]} - 0xD800) << 10) + (preedit[i + 1] - 0xDC00) : preedit[i];
      const double advance = advances.Of(code);
      if (static_cast<int>(i) < cursor) beforeCursor += advance;
      place(preedit.substr(i, pair ? 2 : 1), advance);
      i += pair ? 2 : 1;
    }
    return beforeCursor;
  }

 private:
  const RichEditControl& control_;
  LayoutCache& layout_;
  std::vector<double> shiftedX_;  // a run's positions moved right past the text being composed
};

}  // namespace box
