// The box's font as the view measures and draws it: each character from the first of the font's
// families that has it, advanced by that family's design advance, and drawn as glyphs at the
// places the view worked out. Measuring a character reads its advance from the font's tables,
// which is what lets a paragraph of thousands of distinct characters wrap at once.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BoxView.h"

class QPainter;

namespace qt {

class BoxFont {
 public:
  explicit BoxFont(const QFont& font);

  double Advance(char32_t character);
  double LineHeight() const { return lineHeight_; }
  double Ascent() const { return ascent_; }
  // Draws text in the painter's pen colour, each character at its place offset by originX, on
  // the baseline.
  void Draw(QPainter& painter, double originX, double baseline, const box::PlacedText& text);

 private:
  // Which of rawFonts_ shows a character; kToolkit where none does, and the toolkit's own
  // fallback fonts draw it.
  static constexpr std::uint8_t kUnknown = 0xFF;
  static constexpr std::uint8_t kToolkit = 0xFE;
  struct Choice {
    std::uint8_t font = kUnknown;
    std::uint32_t glyph = 0;
    float advance = 0;
  };
  const Choice& ChoiceOf(char32_t character);
  Choice Choose(char32_t character);

  // A family's design advances in pixels, by glyph, read from its horizontal metrics table:
  // asking the font engine instead loads every glyph's outline.
  struct Advances {
    std::vector<float> byGlyph;  // empty where the family has no such table
  };
  static Advances ReadAdvances(const QRawFont& font);
  float AdvanceOf(std::size_t font, std::uint32_t glyph) const;

  QFont font_;
  QFontMetricsF metrics_;
  std::vector<QRawFont> rawFonts_;
  std::vector<Advances> advances_;  // one per raw font
  std::vector<Choice> direct_;  // characters of the basic plane
  std::unordered_map<char32_t, Choice> other_;
  double lineHeight_ = 0;
  double ascent_ = 0;
};

}  // namespace qt
