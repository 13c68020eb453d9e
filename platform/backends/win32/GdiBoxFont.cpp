// Measuring and drawing the box's text with GDI, at the view's places.
#include "GdiBoxFont.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace win32 {
namespace {

constexpr std::uint8_t kUnknown = 0xFF;
// ANSI_CHARSET, which WindowsApi.h leaves to the class library's own constant of that name.
constexpr BYTE kWesternCharset = 0;

// A font's size in pixels per em, as its bitmap strikes are listed.
int PixelsPerEm(HDC context) {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(context, &metrics);
  return metrics.tmHeight - metrics.tmInternalLeading;
}

std::uint16_t BigEndian16(const std::vector<BYTE>& table, std::size_t at) {
  return static_cast<std::uint16_t>(table[at] << 8 | table[at + 1]);
}

// Whether the font in context carries drawn bitmaps (an EBLC table's strikes) at its size: a face
// made for the screen draws its small sizes that way, crisp, and its outlines only beyond them.
bool HasBitmapsAtItsSize(HDC context) {
  constexpr DWORD kEblc = 0x434C4245;  // 'EBLC', as GetFontData takes a table's tag
  const DWORD size = ::GetFontData(context, kEblc, 0, nullptr, 0);
  if (size == GDI_ERROR || size < 8) return false;
  std::vector<BYTE> table(size);
  if (::GetFontData(context, kEblc, 0, table.data(), size) != size) return false;
  const std::size_t strikes = static_cast<std::size_t>(BigEndian16(table, 4)) << 16 | BigEndian16(table, 6);
  constexpr std::size_t kStrikeSize = 48, kPpemY = 45;  // a bitmapSizeTable, and its ppemY
  const int ppem = PixelsPerEm(context);
  for (std::size_t i = 0; i < strikes && 8 + (i + 1) * kStrikeSize <= table.size(); ++i) {
    if (table[8 + i * kStrikeSize + kPpemY] == ppem) return true;
  }
  return false;
}

bool SystemSmoothsText() {
  BOOL smoothing = FALSE;
  ::SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
  return smoothing != FALSE;
}

}  // namespace

// Sizes a face draws from bitmaps stay crisp, as the face was made to be seen; outlines are
// smoothed as the system's setting says (crisp outlines of a face without hinting come out jagged).
GdiBoxFont::Face GdiBoxFont::MakeFace(LOGFONTW logFont) {
  logFont.lfQuality = NONANTIALIASED_QUALITY;
  Face face{::CreateFontIndirectW(&logFont), ::CreateCompatibleDC(nullptr), GGO_BITMAP};
  ::SelectObject(face.measuring, face.font);
  if (!HasBitmapsAtItsSize(face.measuring) && SystemSmoothsText()) {
    logFont.lfQuality = DEFAULT_QUALITY;
    ::SelectObject(face.measuring, ::GetStockObject(SYSTEM_FONT));
    ::DeleteObject(face.font);
    face.font = ::CreateFontIndirectW(&logFont);
    ::SelectObject(face.measuring, face.font);
    face.glyphFormat = GGO_GRAY8_BITMAP;
  }
  return face;
}

GdiBoxFont::GdiBoxFont(const LOGFONTW& logFont) : logFont_(logFont), faceOfUnit_(0x10000, kUnknown) {
  LOGFONTW western = logFont;
  western.lfCharSet = kWesternCharset;
  if (logFont.lfCharSet != kWesternCharset) faces_.push_back(MakeFace(western));
  ownFace_ = static_cast<std::uint8_t>(faces_.size());
  faces_.push_back(MakeFace(logFont));
  for (const Face& face : faces_) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(face.measuring, &metrics);
    ascent_ = std::max<double>(ascent_, metrics.tmAscent);
    descent_ = std::max<double>(descent_, metrics.tmDescent);
  }
}

GdiBoxFont::~GdiBoxFont() {
  for (const Face& face : faces_) {
    ::DeleteDC(face.measuring);
    ::DeleteObject(face.font);
  }
}

int GdiBoxFont::PixelsPerInch() const { return ::GetDeviceCaps(faces_[ownFace_].measuring, LOGPIXELSX); }

bool GdiBoxFont::Has(const Face& face, char16_t unit) {
  const wchar_t character = static_cast<wchar_t>(unit);
  WORD glyph = 0xFFFF;
  return ::GetGlyphIndicesW(face.measuring, &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

std::uint8_t GdiBoxFont::FaceOf(char16_t unit) {
  std::uint8_t& slot = faceOfUnit_[unit];
  if (slot != kUnknown) return slot;
  slot = ownFace_;
  // Surrogates have no glyphs of their own: a character beyond the basic plane is its font's.
  if (unit >= 0xD800 && unit < 0xE000) return slot;
  if (!fallbacksAdded_) {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (Has(faces_[i], unit)) return slot = static_cast<std::uint8_t>(i);
    }
    AddFallbackFaces();
  }
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (Has(faces_[i], unit)) return slot = static_cast<std::uint8_t>(i);
  }
  return slot;  // none has it: the font's own face shows its missing glyph
}

// The installed outline families (not the vertical '@' ones), each at the box's size, after the
// box's own faces; made the first time a character is missing from those.
void GdiBoxFont::AddFallbackFaces() {
  fallbacksAdded_ = true;
  LOGFONTW wanted{};
  wanted.lfCharSet = 1;  // DEFAULT_CHARSET: every family, each once per charset it has
  std::vector<std::wstring> families;
  ::EnumFontFamiliesExW(
      faces_[ownFace_].measuring, &wanted,
      [](const LOGFONTW* found, const TEXTMETRICW*, DWORD type, LPARAM names) -> int {
        auto& list = *reinterpret_cast<std::vector<std::wstring>*>(names);
        const std::wstring name = found->lfFaceName;
        if ((type & TRUETYPE_FONTTYPE) && !name.empty() && name[0] != L'@' &&
            std::find(list.begin(), list.end(), name) == list.end()) {
          list.push_back(name);
        }
        return 1;
      },
      reinterpret_cast<LPARAM>(&families), 0);
  for (const std::wstring& family : families) {
    if (faces_.size() >= kUnknown) break;
    LOGFONTW logFont = logFont_;
    logFont.lfCharSet = 1;
    std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), L'\0');
    family.copy(logFont.lfFaceName, std::min<std::size_t>(family.size(), LF_FACESIZE - 1));
    faces_.push_back(MakeFace(logFont));
  }
}

double GdiBoxFont::Advance(char32_t character) {
  // Beyond the basic plane the face is the one for the high surrogate: the font's own.
  const char16_t first = character < 0x10000 ? static_cast<char16_t>(character) : static_cast<char16_t>(0xD800);
  return Measure(faces_[FaceOf(first)], character);
}

// The advance the rasteriser gives the glyph in the drawing's own mode. The text-extent functions
// may answer from other metrics than the glyphs are drawn with (wine reads them unhinted while a
// crisp glyph is hinted wider), so they serve only where the face has no outline to ask about.
double GdiBoxFont::Measure(const Face& face, char32_t character) const {
  if (character < 0x10000) {
    static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS glyph{};
    if (::GetGlyphOutlineW(face.measuring, static_cast<UINT>(character), face.glyphFormat, &glyph, 0, nullptr,
                           &kIdentity) != GDI_ERROR) {
      return glyph.gmCellIncX;
    }
  }
  wchar_t units[2];
  int count = 1;
  if (character >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(character);
  }
  SIZE extent{};
  ::GetTextExtentPoint32W(face.measuring, units, count, &extent);
  return extent.cx;
}

// Units of one face go out together, each at its place.
void GdiBoxFont::Draw(HDC context, int originX, int baseline, const box::PlacedText& text) {
  const std::size_t size = text.text.size();
  steps_.resize(size);
  for (std::size_t i = 0; i < size; ++i) steps_[i] = Pixel(text.x[i + 1]) - Pixel(text.x[i]);
  const auto* units = reinterpret_cast<const wchar_t*>(text.text.data());
  std::size_t from = 0;
  while (from < size) {
    const std::uint8_t face = FaceOf(text.text[from]);
    std::size_t to = from + 1;
    while (to < size && (FaceOf(text.text[to]) == face || (text.text[to] >= 0xDC00 && text.text[to] < 0xE000))) ++to;
    ::SelectObject(context, faces_[face].font);
    ::ExtTextOutW(context, originX + Pixel(text.x[from]), baseline, 0, nullptr, units + from,
                  static_cast<UINT>(to - from), steps_.data() + from);
    from = to;
  }
}

}  // namespace win32
