// Decoding the control's bytes for the screen: code-page tables, colours per character.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "CodePage.h"
#include "CodePageConverter.h"
#include "RichEditControl.h"
#include "SystemLocale.h"
#include "TextLayout.h"

namespace {

using sys::CodePage;
using sys::CodePageId;
using sys::ColorRef;

// A named case: raw bytes and the UTF-16 units they must decode to.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Every case is decoded independently with the same code page; the case name identifies a failure.
void ExpectDecodes(CodePageId id, std::span<const DecodeCase> cases) {
  const CodePage& codePage = CodePage::Get(id);
  for (const DecodeCase& c : cases) {
    // One unit per byte is enough for these cases, and the '?' filler shows any unit Decode did
    // not write; resize then cuts the buffer to the count Decode returns.
    std::u16string out(c.bytes.size(), u'?');
    out.resize(codePage.Decode(c.bytes, out.data()));
    EXPECT_EQ(out, c.text) << c.name;
  }
}

// Whether the system converts GB18030 at all: Windows does, wine has no code page 54936.
bool SystemHasGb18030() {
  // Constructing a converter is the test: runtime_error means the system lacks the table, and any
  // other exception propagates and fails the test.
  try {
    sys::CodePageConverter converter(CodePageId::kGb18030);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// An if statement with GTEST_SKIP, which returns from the test body, so the macro must come before
// anything the test checks.
#define SKIP_WITHOUT_GB18030() \
  if (!SystemHasGb18030()) GTEST_SKIP() << "the system has no GB18030 tables to build from"

// A lead byte takes the next byte even when that byte is the letter A. A lead at the end, or a
// lead whose next byte cannot be a trail, gives U+FFFD, and the LF after the bad lead is kept.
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
  ExpectDecodes(CodePageId::kTraditionalChinese, cases);
}

TEST(CodePage, OtherEastAsianCodePagesDecode) {
  struct Case {
    CodePageId id;
    std::string bytes;
    std::u16string text;
  };
  // Each case is a single two-byte character, so the two-unit buffer is cut to one.
  for (const Case& c : {Case{CodePageId::kSimplifiedChinese, "\xD6\xD0", u"中"}, Case{CodePageId::kKorean, "\xC7\xD1", u"한"},
                        Case{CodePageId::kTraditionalChineseHkscs, "\xA4\xA4", u"中"}}) {
    std::u16string out(c.bytes.size(), u'?');
    out.resize(CodePage::Get(c.id).Decode(c.bytes, out.data()));
    EXPECT_EQ(out, c.text) << static_cast<int>(c.id);
  }
}

// A–C markers, two-byte characters, € and é (two bytes in GB18030), 𠀀 (a supplementary-plane
// character) and 㐀 (a basic-plane one), both in four bytes.
const std::string kGb18030File = "A\xCB\x7B\xC9\xAB\xA2\xE3\xA8\xA6\x95\x32\x82\x36\x81\x39\xEE\x39" "B\xBC\x74";
// Nine characters but ten units, because 𠀀 is a surrogate pair.
const std::u16string kGb18030Text = u"A藍色€é\U00020000\u3400B紅";

// A sequence that breaks off yields one U+FFFD, and decoding resumes at the byte that broke it.
// For example, "\x81\x30\x81\x0A" gives U+FFFD for the lead and digit, U+FFFD for the lone third
// byte, and then the LF.
TEST(CodePage, DecodesGb18030WithItsFourByteSequences) {
  SKIP_WITHOUT_GB18030();
  const DecodeCase cases[] = {
      {"File", kGb18030File, kGb18030Text},
      {"TrailThatIsALetter", "\x81\x41", u"\u4E04"},
      {"FirstAndLastSupplementary", "\x90\x30\x81\x30\xE3\x32\x9A\x35", u"\U00010000\U0010FFFF"},
      {"FirstOfTheBasicPlane", "\x81\x30\x81\x30", u"\u0080"},
      // One U+FFFD for what cannot be a character, and no digit from inside a sequence.
      {"BrokenOffAfterTheDigit", "\x81\x30" "A", u"\uFFFDA"},
      {"DigitAtTheEnd", "x\x81\x39", u"x\uFFFD"},
      {"ThirdByteStartsACharacterOfItsOwn", "\x81\x30\x81\x41", u"\uFFFD\u4E04"},
      {"ThirdByteAtTheEnd", "\x81\x30\x81", u"\uFFFD\uFFFD"},
      {"FourthByteNoDigit", "\x81\x30\x81\x0A", u"\uFFFD\uFFFD\n"},
      {"CompleteButPastTheBasicPlaneTable", "\x84\x31\xA5\x30z", u"\uFFFDz"},
      {"CompleteButBetweenTheRanges", "\x85\x30\x81\x30", u"\uFFFD"},
      {"CompleteButPastU10FFFF", "\xE3\x32\x9A\x36\xFE\x39\xFE\x39", u"\uFFFD\uFFFD"},
      {"BytesThatAreNoCharacter", "\x80\xFF", u"\uFFFD\uFFFD"},
  };
  ExpectDecodes(CodePageId::kGb18030, cases);
}

// The callback receives the byte offset and the unit offset of each character. The four-byte 𠀀
// starts at byte 9 and unit 5, so 㐀 starts at byte 13 but at unit 7.
TEST(CodePage, Gb18030CharactersStartWhereTheirFirstByteIs) {
  SKIP_WITHOUT_GB18030();
  std::vector<std::pair<std::size_t, std::size_t>> starts;
  std::u16string out(kGb18030File.size(), u'?');
  CodePage::Get(CodePageId::kGb18030).Decode(kGb18030File, out.data(), [&](std::size_t byte, std::size_t unit) {
    starts.emplace_back(byte, unit);
  });
  // The markers A and B are characters of their own; 𠀀 takes two units.
  EXPECT_EQ(starts, (std::vector<std::pair<std::size_t, std::size_t>>{
                        {0, 0}, {1, 1}, {3, 2}, {5, 3}, {7, 4}, {9, 5}, {13, 7}, {17, 8}, {18, 9}}));
}

// What the system's own converter (iconv, or Windows' tables) makes of bytes in GB18030: its
// UTF-16 units, or nothing when it refuses them.
std::u16string SystemGb18030(const std::string& bytes) {
  sys::CodePageConverter converter(CodePageId::kGb18030);
  return converter.Convert(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// 126 first bytes × 3 × 4 × 3 makes 4536 four-byte sequences, each checked against the system
// converter. Those that give a character must encode back to the same four bytes.
TEST(CodePage, Gb18030FourByteSequencesAgreeWithTheSystemAndEncodeBack) {
  SKIP_WITHOUT_GB18030();
  const CodePage& gb18030 = CodePage::Get(CodePageId::kGb18030);
  int characters = 0;
  for (unsigned first = 0x81; first <= 0xFE; ++first) {
    for (unsigned second : {0x30u, 0x34u, 0x39u}) {
      for (unsigned third : {0x81u, 0x9Au, 0xC4u, 0xFEu}) {
        for (unsigned fourth : {0x30u, 0x35u, 0x39u}) {
          const std::string bytes{static_cast<char>(first), static_cast<char>(second), static_cast<char>(third),
                                  static_cast<char>(fourth)};
          std::u16string expected = SystemGb18030(bytes);
          // Where the system refuses a sequence, this decoder must give a single U+FFFD.
          if (expected.empty()) expected.assign(1, CodePage::kReplacement);
          std::u16string out(4, u'?');
          out.resize(gb18030.Decode(bytes, out.data()));
          // ASSERT stops at the first disagreement instead of reporting thousands of failures.
          ASSERT_EQ(out, expected) << std::hex << first << ' ' << second << ' ' << third << ' ' << fourth;
          // U+FFFD has no four-byte form to compare, so only real characters are encoded back and
          // counted.
          if (expected == u"\uFFFD") continue;
          ++characters;
          EXPECT_EQ(gb18030.Encode(out), bytes) << std::hex << first << ' ' << second << ' ' << third << ' ' << fourth;
        }
      }
    }
  }
  EXPECT_GT(characters, 1000) << "the sample should reach the basic plane's table and the supplementary planes";
}

TEST(CodePage, EncodesIntoGb18030) {
  SKIP_WITHOUT_GB18030();
  const CodePage& gb18030 = CodePage::Get(CodePageId::kGb18030);
  EXPECT_EQ(gb18030.Encode(kGb18030Text), kGb18030File);
  // U+10FFFF takes the last four-byte sequence, and the unpaired low surrogate becomes a single
  // '?'.
  EXPECT_EQ(gb18030.Encode(u"\U0010FFFF\xDC00x"), "\xE3\x32\x9A\x35?x") << "a lone surrogate is a '?'";
}

// Locale code-set names: GBK and GB2312 share one code page, while the Japanese sets, UTF-8 and
// glibc's name for ASCII map to none.
TEST(SystemLocale, EastAsianCodeSetsOtherThanJapanese) {
  struct Case {
    const char* codeSet;
    std::optional<CodePageId> codePage;
  };
  for (const Case& c : {Case{"BIG5", CodePageId::kTraditionalChinese}, Case{"BIG5-HKSCS", CodePageId::kTraditionalChineseHkscs},
                        Case{"GBK", CodePageId::kSimplifiedChinese}, Case{"GB2312", CodePageId::kSimplifiedChinese},
                        Case{"GB18030", CodePageId::kGb18030}, Case{"EUC-KR", CodePageId::kKorean},
                        Case{"EUC-JP", std::nullopt}, Case{"SHIFT_JIS", std::nullopt}, Case{"UTF-8", std::nullopt},
                        Case{"ANSI_X3.4-1968", std::nullopt}}) {
    EXPECT_EQ(sys::EastAsianCodePageOfCodeSet(c.codeSet), c.codePage) << c.codeSet;
  }
}

// A stretch of the screen's text in one colour, from start (in UTF-16 units) to the next's.
struct ScreenRun {
  std::size_t start;
  ColorRef color;
  friend bool operator==(const ScreenRun&, const ScreenRun&) = default;
};

struct Screen {
  std::u16string text;
  std::vector<ScreenRun> runs;
};

// The control's text as the view walks it to paint: characters decoded from character starts, each
// in the colour of its first byte.
Screen DecodeControl(const box::RichEditControl& control) {
  Screen screen;
  box::ForEachCharacter(control, CodePage::Get(CodePageId::kTraditionalChinese), 0, control.Length(),
                        [&](const box::Character& character) {
                          // A character spanning two insertions takes the colour of its first
                          // byte.
                          const ColorRef color = control.ColorAt(character.position);
                          // A run starts only where the colour changes, so neighbouring characters
                          // of one colour share a run.
                          if (screen.runs.empty() || screen.runs.back().color != color) {
                            screen.runs.push_back({screen.text.size(), color});
                          }
                          screen.text.append(character.units);
                          return true;
                        });
  return screen;
}

constexpr ColorRef kDefault = 0x000000;
// 0x00BBGGRR layout: blue is in the high byte and red in the low one.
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

// Unit 1 is 乙, default like its lead byte; blue starts only at y, unit 2, although the trail byte
// was inserted in blue.
TEST(ScreenText, CharacterSplitOverTwoInsertionsTakesItsFirstBytesColour) {
  box::RichEditControl control(kDefault);
  control.ReplaceSelection("x\xA4");  // the lead byte in the default colour
  control.SetSelectionColor(kBlue);
  control.ReplaceSelection("\x41y");  // its trail byte, an A, in blue
  const Screen screen = DecodeControl(control);
  EXPECT_EQ(screen.text, u"x\u4E59y");
  EXPECT_EQ(screen.runs, (std::vector<ScreenRun>{{0, kDefault}, {2, kBlue}}));
}

// Units: 中 0, A 1, 文 2, B 3, U+FFFD 4. 文 is blue because its lead byte came with the blue
// insertion, so red starts at B, unit 3.
TEST(ScreenText, RunsFollowColourChangesInUnitsOfDecodedText) {
  box::RichEditControl control(kDefault);
  control.ReplaceSelection("\xA4\xA4");
  control.SetSelectionColor(kBlue);
  control.ReplaceSelection("A\xA4\xE5");
  control.SetSelectionColor(kRed);
  control.ReplaceSelection("B\xFF\r\n");
  const Screen screen = DecodeControl(control);
  EXPECT_EQ(screen.text, u"中A文B\uFFFD\r\n") << "an undecodable byte shows U+FFFD";
  EXPECT_EQ(screen.runs, (std::vector<ScreenRun>{{0, kDefault}, {1, kBlue}, {3, kRed}}));
}

// With no characters the callback never runs, so no run is pushed.
TEST(ScreenText, EmptyControlHasNoRuns) {
  box::RichEditControl control(kDefault);
  const Screen screen = DecodeControl(control);
  EXPECT_TRUE(screen.text.empty());
  EXPECT_TRUE(screen.runs.empty());
}

}  // namespace
