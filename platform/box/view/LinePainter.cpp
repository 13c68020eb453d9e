// The walk over one visible line for a paint.
#include "LinePainter.h"

#include <string>
#include <vector>

#include "LineLayout.h"

namespace box {

// Walks the line's laid-out characters, gathering neighbours of one colour and selection state
// into a single DrawText call. Each tab ends the run in progress and is drawn only as a selection
// fill. Text being composed is drawn at the caret, and everything after it is moved right by its
// width.
void LinePainter::Paint(TextPainter& painter, const Line& line, double top, const Shown& shown) {
  const LineLayout& positions = layout_.PositionsOf(line);
  const std::u16string_view text = positions.Text();
  const std::span<const double> unitX = positions.UnitX();
  const bool caretHere = shown.caretLineStart == line.start;
  const auto selectedAt = [&](std::size_t position) {
    return shown.selection && position >= shown.selectionStart && position < shown.selectionEnd;
  };

  // Past the caret, the line stands right of the text being composed there by its width.
  double shift = 0;
  // Stays negative unless preeditAt reached the caret's position, so the caret is drawn only where
  // this walk actually passed it.
  double caretX = -1;
  // The run being gathered: units [runStart, runEnd) of one colour and selection state.
  std::size_t runStart = 0, runEnd = 0;
  sys::ColorRef runColor = 0;
  bool runSelected = false;
  // The x span takes one entry more than the units, for the run's end. shiftedX_ is reused for
  // each run, so the span it returns is good only until the next call; DrawText uses it at once.
  const auto placed = [&](std::size_t from, std::size_t to) {
    std::span<const double> x = unitX.subspan(from, to - from + 1);
    if (shift != 0) {
      shiftedX_.assign(x.begin(), x.end());
      for (double& each : shiftedX_) each += shift;
      x = shiftedX_;
    }
    return PlacedText{text.substr(from, to - from), x};
  };
  const auto flush = [&] {
    if (runEnd > runStart) painter.DrawText(top, placed(runStart, runEnd), runColor, runSelected);
    runStart = runEnd;
  };
  // Flushes first, so the text before the caret keeps its unshifted x. For example, composed text
  // 20 wide at x 50 draws there and raises shift by 20, so the next character, laid out at 50, is
  // drawn at 70. An empty preedit still sets caretX to x.
  const auto preeditAt = [&](std::size_t position, double x) {
    if (!caretHere || position != shown.caret) return;
    flush();
    // A surrogate pair is one character, measured and drawn as one glyph.
    std::u16string units;
    std::vector<double> preeditX;
    double pen = x;
    const double beforeCursor = ForEachPreeditCharacter(layout_.Advances(), shown.preedit, shown.preeditCursor,
                                                        [&](std::u16string_view character, double advance) {
                                                          preeditX.push_back(pen);
                                                          pen += advance;
                                                          // A surrogate pair's second unit stands at the
                                                          // character's end.
                                                          preeditX.insert(preeditX.end(), character.size() - 1, pen);
                                                          units.append(character);
                                                        });
    caretX = x + beforeCursor;
    if (!units.empty()) {
      preeditX.push_back(pen);
      painter.DrawPreedit(top, PlacedText{units, preeditX});
    }
    shift += pen - x;
  };

  bool pastRight = false;
  for (std::size_t i = 0; i < positions.CharacterCount(); ++i) {
    // Stops at the first character starting at or past right. pastRight then skips the line-end
    // preedit and the line-break fill.
    if (positions.X(i) + shift >= shown.right) {
      pastRight = true;
      break;
    }
    const std::size_t position = line.start + positions.ByteOffset(i);
    preeditAt(position, positions.X(i) + shift);
    const bool selected = selectedAt(position);
    const std::u16string_view units = positions.Units(i);
    if (units == u"\t") {
      flush();
      // Past composed text, a tab reaches the stop after where it now stands.
      const double from = positions.X(i) + shift;
      // With no shift, the tab ends where the layout put it. Once shifted, its end is measured
      // again from where it now starts, and shift becomes that end less the laid-out end, so it
      // may shrink.
      const double to = shift == 0 ? positions.X(i + 1) : PenAfter(from, '\t', layout_.Advances(), layout_.TabStopDistance());
      if (selected) painter.FillSelection(from, top, to - from);
      shift = to - positions.X(i + 1);
      // The tab's unit is never drawn as text, so the next run begins after it.
      runStart = runEnd = positions.FirstUnit(i + 1);
      continue;
    }
    const sys::ColorRef color = control_.ColorAt(position);
    // A change of colour or selection state ends the run in progress.
    if (runEnd > runStart && (color != runColor || selected != runSelected)) flush();
    if (runEnd == runStart) {
      runColor = color;
      runSelected = selected;
    }
    runEnd = positions.FirstUnit(i + 1);
  }
  flush();
  if (!pastRight) {
    const double end = positions.X(positions.CharacterCount());
    // A caret at the line's end gets its composed text after the last character.
    preeditAt(line.end, end + shift);
    flush();
    // Fills one space's width for the line break, but only on a paragraph's last line, only when
    // text follows it, and only when its end lies inside the selection.
    if (line.lastInParagraph && shown.selection && line.end < control_.Length() && line.end >= shown.selectionStart &&
        line.end < shown.selectionEnd) {
      painter.FillSelection(end + shift, top, layout_.Advances().Of(' '));  // the selected line break
    }
  }
  // caretX is set only when the caret's position was reached on this line.
  if (caretHere && shown.caretVisible && caretX >= 0) painter.DrawCaret(caretX, top);
}

}  // namespace box
