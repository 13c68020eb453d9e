// The clipboard's formats of copied text: plain text with either line break, RTF (its escapes and
// its colour table), HTML with the Windows clipboard's header, and the walk that gives each
// character the colour of its first byte; and a copy that reads as it was made after the box's
// text changed or went away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ClipboardText.h"
#include "CodePage.h"
#include "FakeViewBackend.h"
#include "HtmlWriter.h"
#include "RichEditControl.h"
#include "RtfWriter.h"

namespace {

using box::ClipboardFormatWriter;
using box::ClipboardText;
using sys::CodePage;
using sys::CodePageId;
using sys::ColorRef;
using box::RichEditControl;
using namespace testing_fakes;

using LineBreaks = ClipboardText::LineBreaks;

const CodePage& Big5() { return CodePage::Get(CodePageId::kTraditionalChinese); }

// A control holding each (bytes, colour) in turn, as the loader makes it.
RichEditControl Loaded(std::initializer_list<std::pair<std::string_view, ColorRef>> parts) {
  RichEditControl control(kDefault);
  for (const auto& [bytes, color] : parts) Append(control, bytes, color);
  return control;
}

ClipboardText All(const RichEditControl& control) { return ClipboardText(control, 0, control.Length(), Big5()); }

std::u16string PlainText(const ClipboardText& text, LineBreaks lineBreaks) {
  std::u16string units(text.UnitBound(lineBreaks), u'\0');
  units.resize(text.Text(units.data(), lineBreaks));
  return units;
}

// What RTF documents of Big5 text in the default font begin with, up to the colour table.
constexpr char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset136 MS Sans Serif;}}";

std::string Rtf(const ClipboardText& text) {
  std::string rtf;
  text.Rtf([&rtf](std::string_view piece) { rtf += piece; });
  return rtf;
}

// The body RtfWriter makes of characters, all in one colour: what stands between the colour
// change and the closing brace.
std::string RtfBody(std::u32string_view characters) {
  std::string rtf;
  box::RtfWriter writer([&rtf](std::string_view piece) { rtf += piece; }, std::vector<ColorRef>{kBlue}, box::RtfFont{},
                        CodePageId::kTraditionalChinese);
  for (char32_t character : characters) writer.Add(character, kBlue);
  writer.Finish();
  const std::string head = std::string(kRtfHead) + "{\\colortbl;\\red0\\green0\\blue255;}\n\\f0\\fs16 \\cf1 ";
  EXPECT_EQ(rtf.substr(0, head.size()), head);
  EXPECT_EQ(rtf.back(), '}');
  return rtf.substr(head.size(), rtf.size() - head.size() - 1);
}

// Records what a format writer is given.
class RecordingWriter final : public ClipboardFormatWriter {
 public:
  RecordingWriter() : ClipboardFormatWriter([](std::string_view) {}) {}
  void Add(char32_t character, ColorRef color) override { characters.emplace_back(character, color); }
  void Finish() override { ++finished; }

  std::vector<std::pair<char32_t, ColorRef>> characters;
  int finished = 0;
};

TEST(ClipboardTextTest, PlainTextHasTheLineBreaksAsked) {
  const struct {
    std::string_view bytes;
    std::u16string lf, crLf;
  } cases[] = {
      {"", u"", u""},
      {"a\rb\nc", u"a\nb\nc", u"a\r\nb\r\nc"},
      {"\r\r\n", u"\n\n\n", u"\r\n\r\n\r\n"},
      {"\xA4\xA4\r\xA4\xE5", u"\u4E2D\n\u6587", u"\u4E2D\r\n\u6587"},  // 中, 文
      {"x\xFF\n", u"x\uFFFD\n", u"x\uFFFD\r\n"},
      {"\xA4\n", u"\uFFFD\n", u"\uFFFD\r\n"},  // a lead byte before a line break
  };
  for (const auto& c : cases) {
    const RichEditControl control = Loaded({{c.bytes, kDefault}});
    const ClipboardText text = All(control);
    EXPECT_EQ(PlainText(text, LineBreaks::kLf), c.lf) << c.bytes;
    EXPECT_EQ(PlainText(text, LineBreaks::kCrLf), c.crLf) << c.bytes;
  }
}

TEST(ClipboardTextTest, RtfEscapesWhatRtfRequires) {
  const struct {
    std::u32string_view characters;
    std::string_view rtf;
  } cases[] = {
      {U"plain text", "plain text"},
      {U"\\{}", "\\\\\\{\\}"},
      {U"a\tb", "a\\tab b"},
      {U"a\rb\nc", "a\\par\nb\\par\nc"},
      {U"\u00E9", "\\u233?"},
      {U"\u4E2D\u6587", "\\u20013?\\u25991?"},
      {U"\u7FFF\u8000\uFFFD", "\\u32767?\\u-32768?\\u-3?"},  // above 0x7FFF: the signed value
      {U"\U0001F600", "\\uc0\\u-10179 \\uc1\\u-8704?"},       // a surrogate pair: '?' once, after both
      {U"\x01\x1F\x7F", "\\'01\\'1f\\'7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfBody(c.characters), c.rtf) << c.rtf;
}

TEST(ClipboardTextTest, RtfHasAColourTableAndAChangeWhereTheColourChanges) {
  const RichEditControl control = Loaded({{"x", kDefault}, {"A\xA4\xA4", kBlue}, {"B\r", kRed}, {"C{", kGreen}, {"y", kBlue}});
  EXPECT_EQ(Rtf(All(control)),
            std::string(kRtfHead) +
                "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;"
                "\\red0\\green128\\blue0;}\n\\f0\\fs16 "
                "\\cf1 x\\cf2 A\\uc2\\u20013\\'a4\\'a4\\cf3 B\\par\n\\cf4 C\\{\\cf2 y}");
}

TEST(ClipboardTextTest, EmptyRtfIsAnEmptyDocument) {
  const RichEditControl control = Loaded({{"abc", kBlue}});
  EXPECT_EQ(Rtf(ClipboardText(control, 1, 1, Big5())), std::string(kRtfHead) + "{\\colortbl;}\n\\f0\\fs16 }");
}

// Whether this system converts codePage (Windows' own conversion has no GB18030 under wine).
bool Converts(CodePageId codePage) {
  try {
    CodePage::Get(codePage);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// The body of the RTF of bytes decoded with codePage, all in the default colour.
std::string RtfBodyOf(std::string_view bytes, CodePageId codePage) {
  const RichEditControl control = Loaded({{bytes, kDefault}});
  const std::string rtf = Rtf(ClipboardText(control, 0, control.Length(), CodePage::Get(codePage)));
  const std::string colorChange = "\\cf1 ";
  const std::size_t body = rtf.find(colorChange);
  if (body == std::string::npos) return "<no colour change in " + rtf + ">";
  return rtf.substr(body + colorChange.size(), rtf.size() - body - colorChange.size() - 1);
}

TEST(ClipboardTextTest, RtfFallsBackToTheCodePagesOwnBytes) {
  const struct {
    CodePageId codePage;
    std::string_view bytes;
    std::string_view rtf;
  } cases[] = {
      // 中文: a Unicode reader skips the two bytes after each escape; others read them in Big5.
      {CodePageId::kTraditionalChinese, "\xA4\xA4\xA4\xE5", "\\uc2\\u20013\\'a4\\'a4\\u25991\\'a4\\'e5"},
      // 許 has '\' as its trail byte: as an escape it cannot be taken for RTF's backslash.
      {CodePageId::kTraditionalChinese, "\xB3\\", "\\uc2\\u-30159\\'b3\\'5c"},
      // ASCII needs no escape; after a double-byte character the skip count goes back to one.
      {CodePageId::kTraditionalChinese, "a\xA4\xA4" "b\xFF" "c", "a\\uc2\\u20013\\'a4\\'a4b\\uc1\\u-3?c"},
      {CodePageId::kTraditionalChinese, "\xA4", "\\u-3?"},  // a lead byte alone does not decode
      {CodePageId::kSimplifiedChinese, "\xD6\xD0", "\\uc2\\u20013\\'d6\\'d0"},
      {CodePageId::kGb18030, "\xD6\xD0", "\\uc2\\u20013\\'d6\\'d0"},
      // A four-byte sequence is no code page 936 reader's: '?' stands for it.
      {CodePageId::kGb18030, "\x81\x30\x81\x30", "\\u128?"},
      {CodePageId::kGb18030, "\x95\x32\x82\x36", "\\uc0\\u-10176 \\uc1\\u-9216?"},  // U+20000
      {CodePageId::kWestern, "caf\xE9", "caf\\u233\\'e9"},
  };
  for (const auto& c : cases) {
    if (!Converts(c.codePage)) continue;
    EXPECT_EQ(RtfBodyOf(c.bytes, c.codePage), c.rtf) << c.rtf;
  }
}

TEST(ClipboardTextTest, RtfNamesTheFontAndTheCodePagesCharset) {
  const struct {
    CodePageId codePage;
    std::string_view charsetAndCodePage;  // \ansicpg, then the font's \fcharset
  } cases[] = {
      {CodePageId::kTraditionalChinese, "950 136"},
      {CodePageId::kTraditionalChineseHkscs, "950 136"},
      {CodePageId::kSimplifiedChinese, "936 134"},
      {CodePageId::kGb18030, "936 134"},
      {CodePageId::kJapanese, "932 128"},
      {CodePageId::kKorean, "949 129"},
      {CodePageId::kWestern, "1252 0"},
  };
  const RichEditControl control = Loaded({{"x", kBlue}});
  for (const auto& c : cases) {
    if (!Converts(c.codePage)) continue;
    ClipboardText text(control, 0, 1, CodePage::Get(c.codePage));
    text.SetFont({"Ming{Li};\\ \xE7\xB4\xB0", 10.5});  // markup and a non-ASCII character in the face
    const std::string cpg(c.charsetAndCodePage.substr(0, c.charsetAndCodePage.find(' ')));
    const std::string charset(c.charsetAndCodePage.substr(c.charsetAndCodePage.find(' ') + 1));
    EXPECT_EQ(Rtf(text), "{\\rtf1\\ansi\\ansicpg" + cpg + "\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset" + charset +
                             " Ming\\{Li\\}\\\\ \\u32048?;}}{\\colortbl;\\red0\\green0\\blue255;}\n\\f0\\fs21 \\cf1 x}")
        << cpg;
  }
}

TEST(ClipboardTextTest, ACharacterTakesTheColourOfItsFirstByte) {
  // 中 starts blue and ends red; the red run then holds no character's first byte.
  const RichEditControl control = Loaded({{"a\xA4", kBlue}, {"\xA4", kRed}, {"b", kGreen}});
  RecordingWriter writer;
  All(control).Write(writer);
  const std::vector<std::pair<char32_t, ColorRef>> expected = {{U'a', kBlue}, {U'\u4E2D', kBlue}, {U'b', kGreen}};
  EXPECT_EQ(writer.characters, expected);
  EXPECT_EQ(writer.finished, 1);
}

TEST(ClipboardTextTest, CharactersAndColoursAreRightAcrossTheDecodersPieces) {
  // Double-byte characters in runs of three colours, far past the bytes decoded at a time.
  const ColorRef colors[] = {kBlue, kRed, kGreen};
  RichEditControl control(kDefault);
  for (int i = 0; i < 50000; ++i) Append(control, "x\xA4\xA4", colors[i % 3]);
  RecordingWriter writer;
  All(control).Write(writer);
  ASSERT_EQ(writer.characters.size(), 100000u);
  for (std::size_t i = 0; i < writer.characters.size(); ++i) {
    const std::pair<char32_t, ColorRef> expected{i % 2 ? U'\u4E2D' : U'x', colors[i / 2 % 3]};
    ASSERT_EQ(writer.characters[i], expected) << "character " << i;
  }
}

TEST(ClipboardTextTest, TextInPiecesIsTheWholeTextWhereverACharacterMeetsAPiecesEnd) {
  // A multi-byte character placed across the first piece's end at each of its bytes; the text
  // decoded whole is the model, for the pieces and for the characters the format writers get.
  constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
  const struct {
    CodePageId codePage;
    std::string_view character;
  } cases[] = {
      {CodePageId::kTraditionalChinese, "\xA4\xA4"},
      {CodePageId::kGb18030, "\x81\x30\x81\x30"},  // U+0080
      {CodePageId::kGb18030, "\x95\x32\x82\x36"},  // U+20000, a surrogate pair
  };
  for (const auto& c : cases) {
    if (!Converts(c.codePage)) continue;
    for (std::size_t before = 1; before <= c.character.size(); ++before) {
      const std::string bytes = std::string(kPieceBytes - before, 'x') + std::string(c.character) + "y\r";
      const RichEditControl control = Loaded({{bytes, kDefault}});
      const ClipboardText text(control, 0, control.Length(), CodePage::Get(c.codePage));
      const std::u16string whole = PlainText(text, LineBreaks::kCrLf);
      std::u16string pieces;
      int count = 0;
      text.Text([&](std::u16string_view piece) { pieces += piece, ++count; }, LineBreaks::kCrLf);
      EXPECT_GT(count, 1) << before;
      EXPECT_EQ(pieces, whole) << "character from byte " << kPieceBytes - before;

      RecordingWriter writer;
      text.Write(writer);
      std::u16string written;
      for (const auto& [character, color] : writer.characters) {
        if (character >= 0x10000) {
          written += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
          written += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
          written += character == U'\r' ? u'\n' : static_cast<char16_t>(character);
        }
      }
      EXPECT_EQ(written, PlainText(text, LineBreaks::kLf)) << "characters written, from byte " << kPieceBytes - before;
    }
  }
}

TEST(ClipboardTextTest, LargeRtfComesInPieces) {
  RichEditControl control(kDefault);
  for (int i = 0; i < 30000; ++i) Append(control, "a{\xA4\xA4", i % 2 ? kBlue : kRed);
  std::string rtf;
  int pieces = 0;
  All(control).Rtf([&](std::string_view piece) {
    rtf += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 2);
  std::string expected = std::string(kRtfHead) + "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n\\f0\\fs16 ";
  for (int i = 0; i < 30000; ++i) expected += (i % 2 ? "\\cf2 " : "\\cf1 ") + std::string(i == 0 ? "a\\{\\uc2" : "a\\{") + "\\u20013\\'a4\\'a4";
  expected += "}";
  EXPECT_EQ(rtf, expected);
}

std::string Html(const ClipboardText& text) {
  std::string html;
  text.Html([&html](std::string_view piece) { html += piece; });
  return html;
}

TEST(ClipboardTextTest, HtmlHasAStylePerColourAndAnElementPerRun) {
  constexpr std::string_view kHead = "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment--><style>";
  constexpr std::string_view kBody = "</style><span style=\"white-space:pre-wrap\">";
  constexpr std::string_view kEnd = "</span><!--EndFragment--></body></html>";
  const struct {
    std::initializer_list<std::pair<std::string_view, ColorRef>> parts;
    std::string_view styles, fragment;
  } cases[] = {
      {{}, "", ""},
      {{{"plain", kDefault}}, "c1{color:#000}", "<c1>plain</c1>"},
      // A colour that comes again takes the element it had; #rrggbb where #rgb cannot say it.
      {{{"x", kBlue}, {"y", kGreen}, {"z", kBlue}, {"w", 0x563412}},
       "c1{color:#00f}c2{color:#008000}c3{color:#123456}",
       "<c1>x</c1><c2>y</c2><c1>z</c1><c3>w</c3>"},
      {{{"<&>\"", kRed}}, "c1{color:#f00}", "<c1>&lt;&amp;&gt;&quot;</c1>"},
      {{{"a\tb\rc\nd", kRed}}, "c1{color:#f00}", "<c1>a&#9;b<br>c<br>d</c1>"},
      {{{"\xA4\xA4\xFF", kBlue}, {"\xA4\xE5", kRed}}, "c1{color:#00f}c2{color:#f00}",
       "<c1>\xE4\xB8\xAD\xEF\xBF\xBD</c1><c2>\xE6\x96\x87</c2>"},  // 中, U+FFFD, 文
  };
  for (const auto& c : cases) {
    const RichEditControl control = Loaded(c.parts);
    EXPECT_EQ(Html(All(control)), std::string(kHead) + std::string(c.styles) + std::string(kBody) + std::string(c.fragment) + std::string(kEnd))
        << c.fragment;
  }
}

TEST(ClipboardTextTest, EveryFormatIsAtMostSixteenBytesACharacterWithAColourPerCharacter) {
  // What a box loaded from ABCABC... holds: each character a marker, each in its own colour.
  RichEditControl control(kDefault);
  constexpr std::size_t kCharacters = 3 * 40000;
  for (std::size_t i = 0; i < kCharacters / 3; ++i) {
    Append(control, "A", kBlue);
    Append(control, "B", kRed);
    Append(control, "C", kGreen);
  }
  const ClipboardText text = All(control);
  const std::string html = Html(text);
  EXPECT_LE(html.size(), 16 * kCharacters) << "HTML";
  EXPECT_LE(text.HtmlWithClipboardHeader().size(), 16 * kCharacters) << "HTML Format";
  EXPECT_LE(Rtf(text).size(), 16 * kCharacters) << "RTF";
  EXPECT_NE(html.find("<c1>A</c1><c2>B</c2><c3>C</c3><c1>A</c1>"), std::string::npos);
}

TEST(ClipboardTextTest, HtmlBoundHoldsTheHtmlOfTheCostliestTexts) {
  // Each the most markup per byte of its kind: what a reader may reserve must hold it.
  const auto colourPerByte = [](std::string_view bytes, std::size_t colors) {
    std::vector<std::pair<std::string, ColorRef>> parts;
    for (std::size_t i = 0; i < bytes.size(); ++i) parts.emplace_back(std::string(1, bytes[i]), static_cast<ColorRef>(0x10101 * (i % colors)));
    return parts;
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, ColorRef>> parts;
  } cases[] = {
      {"escaped characters", {{std::string(300, '"') + std::string(300, '&'), kBlue}}},
      {"line breaks and tabs", {{std::string(300, '\r') + std::string(300, '\t'), kRed}}},
      {"bytes that do not decode", {{std::string(300, '\xFF'), kRed}}},
      {"double-byte characters", {{"\xA4\xA4\xA4\xE5", kGreen}}},
      {"a colour per character", colourPerByte(std::string(600, '"'), 3)},
      {"two hundred colours, one per character", colourPerByte(std::string(600, 'x'), 200)},
  };
  for (const auto& c : cases) {
    RichEditControl control(kDefault);
    for (const auto& [bytes, color] : c.parts) Append(control, bytes, color);
    const ClipboardText text = All(control);
    EXPECT_LE(Html(text).size(), text.HtmlBound()) << c.name;
  }
}

// The offset a header line gives, or -1.
long HeaderOffset(const std::string& html, const std::string& name) {
  const std::size_t at = html.find("\r\n" + name + ":");
  if (at == std::string::npos) return -1;
  return std::stol(html.substr(at + name.size() + 3, 10));
}

TEST(ClipboardTextTest, WindowsHtmlHeaderGivesByteOffsetsOfTheDocumentAndFragment) {
  const RichEditControl control = Loaded({{"\xA4\xA4<", kBlue}, {"B\r", kRed}});
  const std::string html = All(control).HtmlWithClipboardHeader();
  ASSERT_EQ(html.rfind("Version:0.9\r\n", 0), 0u);
  const long startHtml = HeaderOffset(html, "StartHTML");
  const long endHtml = HeaderOffset(html, "EndHTML");
  const long startFragment = HeaderOffset(html, "StartFragment");
  const long endFragment = HeaderOffset(html, "EndFragment");
  ASSERT_GT(startHtml, 0);
  EXPECT_EQ(html.substr(0, static_cast<std::size_t>(startHtml)).find('<'), std::string::npos) << "the header is before any markup";
  std::string document;
  All(control).Html([&document](std::string_view piece) { document += piece; });
  EXPECT_EQ(html.substr(static_cast<std::size_t>(startHtml)), document);
  EXPECT_EQ(endHtml, static_cast<long>(html.size()));
  ASSERT_LT(startFragment, endFragment);
  EXPECT_EQ(html.substr(static_cast<std::size_t>(startFragment), static_cast<std::size_t>(endFragment - startFragment)),
            "<style>c1{color:#00f}c2{color:#f00}</style>"
            "<span style=\"white-space:pre-wrap\"><c1>\xE4\xB8\xAD&lt;</c1><c2>B<br></c2></span>");
  EXPECT_EQ(html.substr(static_cast<std::size_t>(endFragment), 18), "<!--EndFragment-->");
}

TEST(ClipboardTextTest, WindowsHtmlHeaderNeedsTheFragmentsComments) {
  EXPECT_THROW(box::HtmlWriter::ClipboardHeader("<html><body>text</body></html>"), std::invalid_argument);
  EXPECT_THROW(box::HtmlWriter::ClipboardHeader("<!--EndFragment--><!--StartFragment-->"), std::invalid_argument);
}

// Everything a copy gives: its plain text, the characters and colours a format writer gets, and
// its HTML.
struct CopyContents {
  std::u16string text;
  std::vector<std::pair<char32_t, ColorRef>> characters;
  std::string html;
  friend bool operator==(const CopyContents&, const CopyContents&) = default;
};

CopyContents ContentsOf(const ClipboardText& text) {
  RecordingWriter writer;
  text.Write(writer);
  return {PlainText(text, LineBreaks::kCrLf), std::move(writer.characters), Html(text)};
}

TEST(ClipboardTextTest, ACopyReadsAsItWasMadeAfterTheTextChangesOrGoes) {
  using box::EditKind;
  // Three blocks' worth and more of double-byte characters, line breaks and colour runs, loaded
  // as the loader does, and stretches copied within one block, across blocks, and whole.
  const auto load = [] {
    auto control = std::make_unique<RichEditControl>(kDefault);
    const ColorRef colors[] = {kBlue, kRed, kGreen};
    for (int i = 0; i < 60000; ++i) Append(*control, i % 7 ? "x\xA4\xA4" : "\r", colors[i % 3]);
    return control;
  };
  const struct {
    const char* name;
    std::function<void(RichEditControl&)> change;
  } changes[] = {
      {"bytes appended as the loader appends them", [](RichEditControl& c) { Append(c, "more, in the last block's room\r", kRed); }},
      {"typing inside the copied bytes", [](RichEditControl& c) { c.EditRange(3000, 3000, "typed", EditKind::kTyping); }},
      {"typing before them", [](RichEditControl& c) { c.EditRange(2, 2, "\xA4\xE5", EditKind::kTyping); }},
      {"typing after them, at the end", [](RichEditControl& c) { c.EditRange(c.Length(), c.Length(), "end", EditKind::kTyping); }},
      {"a deletion across blocks", [](RichEditControl& c) { c.EditRange(1000, 150000, "", EditKind::kDeletion); }},
      {"the end deleted, then typed again",
       [](RichEditControl& c) { c.EditRange(c.Length() - 5000, c.Length(), "again", EditKind::kTyping); }},
      {"everything deleted, then loaded again",
       [](RichEditControl& c) {
         c.EditRange(0, c.Length(), "", EditKind::kDeletion);
         Append(c, "new", kGreen);
       }},
      {"recoloured",
       [](RichEditControl& c) {
         c.SetSelection(10, 170000);
         c.SetSelectionColor(0x123456);
       }},
      {"edited, then undone", [](RichEditControl& c) { c.EditRange(500, 100000, "z", EditKind::kPaste), c.Undo(); }},
  };
  // What each stretch gives, copied from a box that never changes.
  const std::unique_ptr<RichEditControl> unchanged = load();
  const std::pair<std::size_t, std::size_t> stretches[] = {{100, 5000}, {60000, 140000}, {0, unchanged->Length()}};
  std::vector<CopyContents> expected;
  for (const auto& [begin, end] : stretches) expected.push_back(ContentsOf(ClipboardText(*unchanged, begin, end, Big5())));
  for (const auto& change : changes) {
    for (std::size_t i = 0; i < std::size(stretches); ++i) {
      const auto [begin, end] = stretches[i];
      SCOPED_TRACE(std::string(change.name) + ", copied from " + std::to_string(begin));
      std::unique_ptr<RichEditControl> control = load();
      const ClipboardText copy(*control, begin, end, Big5());
      change.change(*control);
      EXPECT_TRUE(ContentsOf(copy) == expected[i]) << "after the change";
      control.reset();
      EXPECT_TRUE(ContentsOf(copy) == expected[i]) << "after the box went away";
    }
  }
}

}  // namespace
