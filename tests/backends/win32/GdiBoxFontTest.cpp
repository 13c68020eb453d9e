// The box's font on Windows: text drawn at the places its measured advances give looks exactly as
// the system draws it unplaced, in every face and rendering mode it uses, so the view's caret and
// selection meet the ink.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GdiBoxFont.h"

namespace {

// A white 32-bit bitmap selected into a memory context, for drawing and reading back.
class Canvas {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 60;

  Canvas() : context_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = ::CreateDIBSection(context_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
    previous_ = ::SelectObject(context_, bitmap_);
    const RECT all{0, 0, kWidth, kHeight};
    ::FillRect(context_, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(context_, TRANSPARENT);
    ::SetTextAlign(context_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  }
  ~Canvas() {
    ::SelectObject(context_, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(context_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Context() const { return context_; }
  std::vector<std::uint32_t> Pixels() const {
    ::GdiFlush();
    return std::vector<std::uint32_t>(pixels_, pixels_ + kWidth * kHeight);
  }

 private:
  HDC context_;
  HBITMAP bitmap_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

LOGFONTW BoxLogFont(int height) {
  LOGFONTW logFont{};
  logFont.lfHeight = height;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = 136;  // CHINESEBIG5_CHARSET, the box's
  logFont.lfQuality = DEFAULT_QUALITY;
  const std::wstring name = L"MS Sans Serif";
  name.copy(logFont.lfFaceName, name.size());
  return logFont;
}

TEST(GdiBoxFont, TextAtTheMeasuredPlacesLooksAsTheSystemDrawsIt) {
  constexpr int kOrigin = 10;
  constexpr int kBaseline = 40;
  // The box's height at 96 dpi and as scaled for 144; runs of one face each.
  const int heights[] = {-11, -17};
  // Hangul: from an installed family, neither the Western nor the Big5 face having it.
  const std::u16string texts[] = {u"aaaaaaaaaaaaaaaaaaaa", u"iiiiWWWWmmmm1234", u"The quick brown fox", u"中中文文中文",
                                  u"한국어한국어"};
  for (int height : heights) {
    win32::GdiBoxFont font(BoxLogFont(height));
    for (const std::u16string& text : texts) {
      std::vector<double> places{0};
      for (char16_t unit : text) places.push_back(places.back() + font.Advance(unit));
      Canvas placed;
      font.Draw(placed.Context(), kOrigin, kBaseline, box::PlacedText{text, places});
      Canvas unplaced;
      ::SelectObject(unplaced.Context(), font.FontOf(text[0]));
      ::ExtTextOutW(unplaced.Context(), kOrigin, kBaseline, 0, nullptr, reinterpret_cast<const wchar_t*>(text.data()),
                    static_cast<UINT>(text.size()), nullptr);
      EXPECT_EQ(placed.Pixels(), unplaced.Pixels()) << "height " << height << ", text of " << text.size() << " units";
    }
  }
}

// Whether the face draws the character with a glyph of its own.
bool FaceHas(HFONT face, wchar_t character) {
  const HDC context = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(context, face);
  WORD glyph = 0xFFFF;
  const bool has = ::GetGlyphIndicesW(context, &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
  ::SelectObject(context, previous);
  ::DeleteDC(context);
  return has;
}

TEST(GdiBoxFont, EachCharacterComesFromAFaceThatHasIt) {
  win32::GdiBoxFont font(BoxLogFont(-17));
  EXPECT_EQ(font.FontOf(u'a'), font.FontOf(u'Z'));
  EXPECT_EQ(font.FontOf(u'中'), font.Handle()) << "ideographs from the face of the font's own charset";
  EXPECT_NE(font.FontOf(u'a'), font.Handle()) << "Latin letters from the face for Western text";
  ASSERT_FALSE(FaceHas(font.Handle(), L'한')) << "the Big5 face has Hangul: the case shows nothing";
  EXPECT_NE(font.FontOf(u'한'), font.Handle());
  EXPECT_TRUE(FaceHas(font.FontOf(u'한'), L'한')) << "a character neither face has comes from an installed family";
  EXPECT_EQ(font.FontOf(u'\xFDD0'), font.Handle()) << "where no face has it, the font's own shows its missing glyph";
  EXPECT_GE(font.LineHeight(), font.Ascent());
}

}  // namespace
