// The box's font on Windows as the view measures and draws it. Each character comes from the first
// face that has it: the face the font's name stands for in Western text, then the face it stands
// for in the font's own charset (the Big5 face for Traditional Chinese), so that Latin letters keep
// their proportions beside ideographs at every size, as on the other platforms; then the installed
// families, for characters neither has. A
// character's advance is the one the system's glyph rasteriser takes when it draws that face in
// its rendering mode, and text is drawn with every glyph at the place the view worked out.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "BoxView.h"
#include "WindowsApi.h"

namespace win32 {

class GdiBoxFont {
 public:
  explicit GdiBoxFont(const LOGFONTW& logFont);
  ~GdiBoxFont();
  GdiBoxFont(const GdiBoxFont&) = delete;
  GdiBoxFont& operator=(const GdiBoxFont&) = delete;

  // The font as asked for, in its own charset.
  HFONT Handle() const { return faces_[ownFace_].font; }
  double Advance(char32_t character);
  // The face that draws a UTF-16 unit.
  HFONT FontOf(char16_t unit) { return faces_[FaceOf(unit)].font; }
  double LineHeight() const { return ascent_ + descent_; }
  double Ascent() const { return ascent_; }
  // The pixels per inch of the contexts it measures for.
  int PixelsPerInch() const;
  // Draws text, its units at their places offset by originX, on the baseline, into context, which
  // aligns text at its baseline; the faces are selected into it as they are needed.
  void Draw(HDC context, int originX, int baseline, const box::PlacedText& text);
  // The place of x in a context's pixels, as Draw rounds it: pens never drift from the view's x.
  static int Pixel(double x) { return static_cast<int>(std::lround(x)); }

 private:
  struct Face {
    HFONT font;
    HDC measuring;      // a memory context holding the font
    UINT glyphFormat;   // the rasteriser's format for the face's rendering mode
  };
  static Face MakeFace(LOGFONTW logFont);
  static bool Has(const Face& face, char16_t unit);
  // Which of faces_ draws the UTF-16 unit (the font's own face where none has it).
  std::uint8_t FaceOf(char16_t unit);
  void AddFallbackFaces();
  double Measure(const Face& face, char32_t character) const;

  LOGFONTW logFont_;
  std::vector<Face> faces_;
  std::uint8_t ownFace_ = 0;  // the face of the font's own charset
  bool fallbacksAdded_ = false;
  std::vector<std::uint8_t> faceOfUnit_;  // by UTF-16 unit; kUnknown until asked
  double ascent_ = 0;
  double descent_ = 0;
  std::vector<INT> steps_;  // Draw's advances, kept to spare an allocation per run
};

}  // namespace win32
