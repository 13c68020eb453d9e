// Decoding the control's bytes for the screen: code-page tables, colours per character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "RichEditControl.h"
#include "SystemLocale.h"

namespace {

using sys::CodePage;
using sys::CodePageId;
using sys::ColorRef;
using sys::ColorRun;

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// The cases cover a trail byte that is also an ASCII letter, which must pair with its lead rather
// than come out as "A"; a lead byte with nothing after it, which gives U+FFFD; a lead whose next
// byte cannot be a trail, which gives U+FFFD and then that byte decoded on its own; and a byte
// that starts no character.
TEST(CodePage, DecodesBig5) {
  const DecodeCase cases[] = {
      {"Ascii", "Ab\n", u"Ab\n"},
      {"TwoCharacters", "\xA4\xA4\xA4\xE5", u"中文"},
      {"MixedWithAscii", "x\xA4\xA4y", u"x中y"},
      {"TrailThatIsALetter", "\xA4\x41", u"\u4E59"},  // 乙: its second byte is an A
      {"LeadAtTheEnd", "a\xA4", u"a\uFFFD"},
      {"LeadWithBadTrail", "\xA4\x0A", u"\uFFFD\n"},
      {"ByteThatIsNoCharacter", "a\xFF", u"a\uFFFD"},
  };
  const CodePage& big5 = CodePage::Get(CodePageId::kTraditionalChinese);
  for (const DecodeCase& c : cases) {
    // The buffer gets one unit per input byte, and Decode returns how many units it wrote, so the
    // resize trims it: "\xA4\xA4\xA4\xE5" is 4 bytes and trims to 2 units.
    std::u16string out(c.bytes.size(), u'?');
    out.resize(big5.Decode(c.bytes, out.data()));
    EXPECT_EQ(out, c.text) << c.name;
  }
}

TEST(CodePage, OtherEastAsianCodePagesDecode) {
  struct Case {
    CodePageId id;
    std::string bytes;
    std::u16string text;
  };
  for (const Case& c : {Case{CodePageId::kSimplifiedChinese, "\xD6\xD0", u"中"}, Case{CodePageId::kKorean, "\xC7\xD1", u"한"},
                        Case{CodePageId::kTraditionalChineseHkscs, "\xA4\xA4", u"中"}}) {
    std::u16string out(c.bytes.size(), u'?');
    out.resize(CodePage::Get(c.id).Decode(c.bytes, out.data()));
    EXPECT_EQ(out, c.text) << static_cast<int>(c.id);
  }
}

// Only the Chinese and Korean code sets map to a code page, and GBK, GB2312 and GB18030 all map to
// the same one; Japanese code sets, UTF-8 and the plain ASCII name give nullopt.
TEST(SystemLocale, EastAsianCodeSetsOtherThanJapanese) {
  struct Case {
    const char* codeSet;
    std::optional<CodePageId> codePage;
  };
  for (const Case& c : {Case{"BIG5", CodePageId::kTraditionalChinese}, Case{"BIG5-HKSCS", CodePageId::kTraditionalChineseHkscs},
                        Case{"GBK", CodePageId::kSimplifiedChinese}, Case{"GB2312", CodePageId::kSimplifiedChinese},
                        Case{"GB18030", CodePageId::kSimplifiedChinese}, Case{"EUC-KR", CodePageId::kKorean},
                        Case{"EUC-JP", std::nullopt}, Case{"SHIFT_JIS", std::nullopt}, Case{"UTF-8", std::nullopt},
                        Case{"ANSI_X3.4-1968", std::nullopt}}) {
    EXPECT_EQ(sys::EastAsianCodePageOfCodeSet(c.codeSet), c.codePage) << c.codeSet;
  }
}

// What DecodeForScreen produces: the decoded UTF-16 text and the colour runs, whose starts are
// positions in that text.
struct Screen {
  std::u16string text;
  std::vector<ColorRun> runs;
};

// The text is first sized at one unit per stored byte, then trimmed to the count DecodeForScreen
// returns; the runs come back through the vector that is passed in.
Screen DecodeControl(sys::RichEditControl& control) {
  Screen screen;
  screen.text.resize(control.Length());
  screen.text.resize(control.DecodeForScreen(CodePage::Get(CodePageId::kTraditionalChinese), screen.text.data(), screen.runs));
  return screen;
}

constexpr ColorRef kDefault = 0x000000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kRed = 0x0000FF;

TEST(CodePage, EncodesWhatItCanHoldAndQuestionMarksTheRest) {
  const struct {
    const char* name;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {"Ascii", u"Ab\n", "Ab\n"},
      {"Chinese", u"x中文", "x\xA4\xA4\xA4\xE5"},
      {"TrailThatIsALetter", u"\u4E59", "\xA4\x41"},
      {"NotInBig5", u"a\u00E9\U0001F600b", "a??b"},
      {"LoneSurrogate", u"\xD800z", "?z"},
  };
  const CodePage& big5 = CodePage::Get(CodePageId::kTraditionalChinese);
  for (const auto& c : cases) EXPECT_EQ(big5.Encode(c.text), c.bytes) << c.name;
}

// The lead byte at offset 1 is default and its trail is blue, but the decoded character at unit 1
// stays default, so blue begins only at y, unit 2.
TEST(DecodeForScreen, CharacterSplitOverTwoInsertionsTakesItsFirstBytesColour) {
  sys::RichEditControl control(kDefault);
  control.ReplaceSelection("x\xA4");  // the lead byte in the default colour
  control.SetSelectionColor(kBlue);
  control.ReplaceSelection("\x41y");  // its trail byte, an A, in blue
  const Screen screen = DecodeControl(control);
  EXPECT_EQ(screen.text, u"x\u4E59y");
  EXPECT_EQ(screen.runs, (std::vector<ColorRun>{{0, kDefault}, {2, kBlue}}));
}

// Run starts count decoded units, not bytes: the two-byte 中 is unit 0, blue starts at A (unit 1),
// and red at B (unit 3), although B is byte 5.
TEST(DecodeForScreen, RunsFollowColourChangesInUnitsOfDecodedText) {
  sys::RichEditControl control(kDefault);
  control.ReplaceSelection("\xA4\xA4");
  control.SetSelectionColor(kBlue);
  control.ReplaceSelection("A\xA4\xE5");
  control.SetSelectionColor(kRed);
  control.ReplaceSelection("B\xFF\r\n");
  const Screen screen = DecodeControl(control);
  EXPECT_EQ(screen.text, u"中A文B\uFFFD\n\n") << "an undecodable byte shows U+FFFD; a CR is a line break";
  EXPECT_EQ(screen.runs, (std::vector<ColorRun>{{0, kDefault}, {1, kBlue}, {3, kRed}}));
}

// An empty control yields no run at all, not even a single run in the default colour.
TEST(DecodeForScreen, EmptyControlHasNoRuns) {
  sys::RichEditControl control(kDefault);
  const Screen screen = DecodeControl(control);
  EXPECT_TRUE(screen.text.empty());
  EXPECT_TRUE(screen.runs.empty());
}

}  // namespace
