// Measuring and drawing the box's text, character by character from the font's families.
#include "BoxFont.h"

#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace qt {

namespace {

// The code points of UTF-16 text, one at a time: onCharacter(code, units).
template <class OnCharacter>
void ForEachCodePoint(std::u16string_view text, OnCharacter&& onCharacter) {
  // A lead surrogate combines only with a trail that follows it, and a lone surrogate passes as
  // one unit with its own value.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    std::size_t units = 1;
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    onCharacter(code, text.substr(i, units));
    // This step, together with the loop's ++i, skips the trail unit of a pair.
    i += units - 1;
  }
}

}  // namespace

// direct_ has a slot for every code point below 0x10000; higher code points are cached in other_.
BoxFont::BoxFont(const QFont& font) : font_(font), metrics_(font), direct_(0x10000) {
  // Lines are as tall as the tallest of the font's families, as a line mixing them would be.
  lineHeight_ = metrics_.height();
  ascent_ = metrics_.ascent();
  for (const QString& family : font.families()) {
    QFont member = font;
    member.setFamilies({family});
    rawFonts_.push_back(QRawFont::fromFont(member));
    const QFontMetricsF memberMetrics(member);
    lineHeight_ = std::max(lineHeight_, memberMetrics.height());
    ascent_ = std::max(ascent_, memberMetrics.ascent());
  }
  // Without listed families the whole font becomes entry 0, so Choose and Draw always have at
  // least one raw font.
  if (rawFonts_.empty()) rawFonts_.push_back(QRawFont::fromFont(font));
  for (const QRawFont& raw : rawFonts_) advances_.push_back(ReadAdvances(raw));
  // Rounding up keeps lines whole pixels tall, so a mixed line is never cut.
  lineHeight_ = std::ceil(lineHeight_);
  ascent_ = std::ceil(ascent_);
}

// Reads the advance width of each long metric from hmtx: four bytes per glyph, the first two a
// big-endian advance, with their count at offset 34 of hhea. A short table gives an empty list,
// and AdvanceOf then asks QRawFont.
BoxFont::Advances BoxFont::ReadAdvances(const QRawFont& font) {
  Advances advances;
  const QByteArray header = font.fontTable("hhea");
  const QByteArray metrics = font.fontTable("hmtx");
  const int unitsPerEm = static_cast<int>(font.unitsPerEm());
  if (header.size() < 36 || unitsPerEm <= 0) return advances;
  const auto word = [](const QByteArray& table, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(table[at]) << 8 | static_cast<std::uint8_t>(table[at + 1]));
  };
  const std::size_t longMetrics = word(header, 34);  // numberOfHMetrics
  if (longMetrics == 0 || metrics.size() < static_cast<qsizetype>(longMetrics * 4)) return advances;
  // For example, 16 px at 2048 units per em turns an advance of 1229 into about 9.6 px.
  const double scale = font.pixelSize() / unitsPerEm;
  advances.byGlyph.reserve(longMetrics);
  for (std::size_t glyph = 0; glyph < longMetrics; ++glyph) {
    advances.byGlyph.push_back(static_cast<float>(word(metrics, static_cast<qsizetype>(glyph * 4)) * scale));
  }
  return advances;
}

float BoxFont::AdvanceOf(std::size_t font, std::uint32_t glyph) const {
  const std::vector<float>& byGlyph = advances_[font].byGlyph;
  // Glyphs past numberOfHMetrics share the last long metric's advance, as the hmtx layout defines.
  if (!byGlyph.empty()) return glyph < byGlyph.size() ? byGlyph[glyph] : byGlyph.back();  // the last entry holds for the rest
  const QList<QPointF> advances = rawFonts_[font].advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics);
  return advances.isEmpty() ? 0.0f : static_cast<float>(advances[0].x());
}

// The first family whose single glyph is not 0 (the missing-glyph index) wins. Otherwise the
// toolkit draws the character with its own fallback, and its width comes from metrics_.
BoxFont::Choice BoxFont::Choose(char32_t character) {
  Choice choice;
  for (std::size_t i = 0; i < rawFonts_.size(); ++i) {
    const QRawFont& raw = rawFonts_[i];
    if (!raw.isValid() || !raw.supportsCharacter(static_cast<uint>(character))) continue;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
    if (glyphs.size() != 1 || glyphs[0] == 0) continue;
    choice.font = static_cast<std::uint8_t>(i);
    choice.glyph = glyphs[0];
    choice.advance = AdvanceOf(i, glyphs[0]);
    return choice;
  }
  choice.font = kToolkit;
  choice.advance = static_cast<float>(metrics_.horizontalAdvance(QString::fromUcs4(&character, 1)));
  return choice;
}

// A direct slot still marked kUnknown is filled by Choose on its first lookup, so each character
// is chosen once.
const BoxFont::Choice& BoxFont::ChoiceOf(char32_t character) {
  if (character < direct_.size()) {
    Choice& slot = direct_[character];
    if (slot.font == kUnknown) slot = Choose(character);
    return slot;
  }
  const auto found = other_.find(character);
  if (found != other_.end()) return found->second;
  return other_.emplace(character, Choose(character)).first->second;
}

double BoxFont::Advance(char32_t character) { return ChoiceOf(character).advance; }

void BoxFont::Draw(QPainter& painter, double originX, double baseline, const box::PlacedText& text) {
  // Consecutive characters of one family go out as one glyph run, each glyph at its place.
  std::uint8_t runFont = kUnknown;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  const auto flush = [&] {
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(rawFonts_[runFont]);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // Positions are already absolute, so the run is drawn from origin 0.
    painter.drawGlyphRun(QPointF(0, 0), run);
    glyphs.clear();
    positions.clear();
  };
  std::size_t unit = 0;
  ForEachCodePoint(text.text, [&](char32_t code, std::u16string_view units) {
    const Choice& choice = ChoiceOf(code);
    // text.x holds one x per UTF-16 unit, so the pen reads the character's first unit before unit
    // moves past its units.
    const QPointF pen(originX + text.x[unit], baseline);
    unit += units.size();
    // Any change of font, including to the toolkit, draws the pending glyphs first, so characters
    // appear in their order.
    if (choice.font != runFont) flush();
    runFont = choice.font;
    if (choice.font == kToolkit) {
      // The font is set again before every toolkit character because drawing a glyph run may leave
      // the painter in another state.
      painter.setFont(font_);
      painter.drawText(pen, QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
    } else {
      glyphs.append(choice.glyph);
      positions.append(pen);
    }
  });
  // The last run has no following change of font to flush it.
  flush();
}

}  // namespace qt
