// Drawing the box's view with GDI.
#include "GdiTextPainter.h"

namespace win32 {

GdiTextPainter::GdiTextPainter(HDC context, POINT origin, GdiBoxFont& font, sys::ColorRef defaultText)
    : context_(context), origin_(origin), font_(font), defaultText_(defaultText) {}

// A selected run first gets the highlight, from the run's own left to right place, and then its
// text in the highlight-text colour. Any other run is drawn in its own colour. Either way the font
// draws each unit at the x the view gave it, so the text and the highlight line up.
void GdiTextPainter::DrawText(double top, const box::PlacedText& text, sys::ColorRef color, bool selected) {
  if (selected) {
    Fill(text.Left(), text.Right(), top, COLOR_HIGHLIGHT);
    ::SetTextColor(context_, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    ::SetTextColor(context_, color);
  }
  font_.Draw(context_, origin_.x, Baseline(top), text);
}

void GdiTextPainter::FillSelection(double x, double top, double width) { Fill(x, x + width, top, COLOR_HIGHLIGHT); }

void GdiTextPainter::DrawPreedit(double top, const box::PlacedText& text) {
  ::SetTextColor(context_, defaultText_);
  font_.Draw(context_, origin_.x, Baseline(top), text);
  // The underline is the one-pixel row just below the baseline. An opaque ExtTextOutW with no text
  // fills it with the background colour, which is set to the default text colour just before.
  const RECT underline{X(text.Left()), Baseline(top) + 1, X(text.Right()), Baseline(top) + 2};
  ::SetBkColor(context_, defaultText_);
  ::ExtTextOutW(context_, 0, 0, ETO_OPAQUE, &underline, nullptr, 0, nullptr);
}

void GdiTextPainter::DrawCaret(double x, double top) {
  caretDrawn_ = true;
  caretAt_ = POINT{X(x), Y(top)};
}

void GdiTextPainter::Fill(double left, double right, double top, int systemColor) {
  // FillRect leaves out the right and bottom edges, so each line fills exactly one line height of
  // rows.
  const RECT area{X(left), Y(top), X(right), Y(top + font_.LineHeight())};
  ::FillRect(context_, &area, ::GetSysColorBrush(systemColor));
}

}  // namespace win32
