// Draws for the box's view with GDI on a memory context: text at the view's places in the box's
// font, the selection's background under the same places, and where the caret is to stand.
#pragma once

#include "BoxView.h"
#include "GdiBoxFont.h"
#include "WindowsApi.h"

namespace win32 {

class GdiTextPainter final : public box::TextPainter {
 public:
  // The text area's origin is at origin of context, which holds font and aligns text at its baseline.
  GdiTextPainter(HDC context, POINT origin, GdiBoxFont& font, sys::ColorRef defaultText);

  void DrawText(double top, const box::PlacedText& text, sys::ColorRef color, bool selected) override;
  void FillSelection(double x, double top, double width) override;
  void DrawPreedit(double top, const box::PlacedText& text) override;
  // The system's caret blinks at this place (see BoxWindow::PlaceCaret).
  void DrawCaret(double x, double top) override;

  bool CaretDrawn() const { return caretDrawn_; }
  POINT CaretAt() const { return caretAt_; }

 private:
  int X(double x) const { return origin_.x + GdiBoxFont::Pixel(x); }
  int Y(double y) const { return origin_.y + GdiBoxFont::Pixel(y); }
  int Baseline(double top) const { return Y(top + font_.Ascent()); }
  // Fills [left, right) of the line at top.
  void Fill(double left, double right, double top, int systemColor);

  HDC context_;
  POINT origin_;
  GdiBoxFont& font_;
  sys::ColorRef defaultText_;
  bool caretDrawn_ = false;
  POINT caretAt_{};
};

}  // namespace win32
