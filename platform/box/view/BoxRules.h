// The box's fixed rules that every backend shares: where the text stands inside the box, its tab
// stops, and how pasted or dropped text's line breaks become the box's.
#pragma once

#include <string>
#include <string_view>

namespace box {

class BoxRules {
 public:
  // The text stands this many pixels inside the box's border, as in the system's control.
  static constexpr double kTextMargin = 1;
  // The caret at a line's right end needs this much room beyond the text.
  static constexpr double kCaretRoom = 1;
  // Tab stops every half inch, as the system's control has them.
  static double TabStopDistance(double pixelsPerInch) { return pixelsPerInch / 2; }

  // The text's area inside a box whose inside (within the border) is width by height.
  struct Area {
    double left, top, width, height;
  };
  static Area TextArea(double width, double height);

  // Text from outside as the box keeps it: CR LF, a lone CR and a lone LF each one line break (LF);
  // NULs dropped. So CR CR LF is two breaks, on every platform.
  static std::u16string PastedText(std::u16string_view text);
};

}  // namespace box
