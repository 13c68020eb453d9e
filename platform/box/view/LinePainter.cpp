// The walk over one visible line for a paint.
#include "LinePainter.h"

#include <string>
#include <vector>

namespace sys {

void LinePainter::Paint(TextPainter& painter, const Line& line, double top, const Shown& shown) {
  const bool showSelection = shown.selection;
  const std::size_t selectionStart = shown.selectionStart;
  const std::size_t selectionEnd = shown.selectionEnd;
  const bool caretHere = shown.caretLineStart == line.start;
  const double tabStop = measurer_.TabStopDistance();

  // The run being gathered: characters of one colour and selection state, each unit's x beside it.
  std::u16string piece;
  std::vector<double> pieceX;
  ColorRef pieceColor = 0;
  bool pieceSelected = false;
  double x = 0;
  double caretX = -1;
  const auto place = [&](std::u16string_view units, double advance) {
    pieceX.push_back(x);
    x += advance;
    pieceX.insert(pieceX.end(), units.size() - 1, x);
    piece.append(units);
  };
  const auto flush = [&] {
    if (!piece.empty()) {
      pieceX.push_back(x);
      painter.DrawText(top, PlacedText{piece, pieceX}, pieceColor, pieceSelected);
    }
    piece.clear();
    pieceX.clear();
  };
  const auto preeditAt = [&](std::size_t position) {
    if (!caretHere || position != shown.caret) return;
    flush();
    // A surrogate pair is one character, measured and drawn as one glyph.
    const double preeditX = x;
    caretX = preeditX + ForEachPreeditCharacter(advances_, shown.preedit, shown.preeditCursor, place);
    if (!piece.empty()) {
      pieceX.push_back(x);
      painter.DrawPreedit(top, PlacedText{piece, pieceX});
    }
    piece.clear();
    pieceX.clear();
  };
  ForEachCharacter(control_, codePage_, line.start, line.end, [&](const Character& character) {
    preeditAt(character.position);
    const bool selected = showSelection && character.position >= selectionStart && character.position < selectionEnd;
    if (character.code == '\t') {
      flush();
      const double next = NextTabStop(x, tabStop);
      if (selected) painter.FillSelection(x, top, next - x);
      x = next;
      return true;
    }
    const ColorRef color = control_.ColorAt(character.position);
    if (!piece.empty() && (color != pieceColor || selected != pieceSelected)) flush();
    if (piece.empty()) {
      pieceColor = color;
      pieceSelected = selected;
    }
    place(character.units, advances_.Of(character.code));
    return true;
  });
  preeditAt(line.end);
  flush();
  if (line.lastInParagraph && showSelection && line.end < control_.Length() && line.end >= selectionStart &&
      line.end < selectionEnd) {
    painter.FillSelection(x, top, advances_.Of(' '));  // the selected line break
  }
  if (caretHere && shown.caretVisible && caretX >= 0) painter.DrawCaret(caretX, top);
}

}  // namespace sys
