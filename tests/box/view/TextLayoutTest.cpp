// The text as the screen sees it: characters decoded from the control's bytes, their classes,
// cached advances and the wrapping of paragraphs, with a fake measurer (ASCII 6 px, others 12 px).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace {

using box::AdvanceCache;
using box::Character;
using box::CharacterClass;
using sys::CodePage;
using sys::CodePageId;
using box::RichEditControl;
using namespace testing_fakes;

// Every test that names no other code page decodes as Big5.
const CodePage& Big5() { return CodePage::Get(CodePageId::kTraditionalChinese); }

// Each character written "position+byteCount:U+code" with the code in hex.
std::string Characters(const RichEditControl& control, std::size_t begin, std::size_t end) {
  std::string out;
  box::ForEachCharacter(control, Big5(), begin, end, [&](const Character& character) {
    char code[16];
    // "%X" writes upper-case hex without leading zeros, so a line feed is written "D"/"A" and 'a'
    // is "61", matching the expected strings below.
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(character.code));
    out += std::to_string(character.position) + "+" + std::to_string(character.byteCount) + ":" + code + " ";
    return true;
  });
  return out;
}

// Loaded through Append in kDefault, one insertion per byte, as the program fills a control.
RichEditControl ControlOf(std::string_view bytes) {
  RichEditControl control(kDefault);
  Append(control, bytes, kDefault);
  return control;
}

TEST(ForEachCharacter, DecodesBig5FromAKnownStart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t begin, end;
    std::string characters;
  };
  // "TrailThatIsALetter" expects a trail byte in the ASCII range to be taken into its double-byte
  // character, not read as a letter. "LeadByteWithBadTrail" expects a lead byte followed by a line
  // feed to become a one-byte U+FFFD, with the line feed decoded on its own. "EndClamped" expects
  // an end past the control's length to be cut to it.
  const Case cases[] = {
      {"Ascii", "ab", 0, 2, "0+1:61 1+1:62 "},
      {"DoubleByte", "a\xA4\xA4" "b", 0, 4, "0+1:61 1+2:4E2D 3+1:62 "},
      {"TrailThatIsALetter", "\xA4\x41\xA4\x42", 0, 4, "0+2:4E59 2+2:4E01 "},
      {"FromTheMiddle", "ab\xA4\xE5", 2, 4, "2+2:6587 "},
      {"LineBreaks", "a\r\n", 0, 3, "0+1:61 1+1:D 2+1:A "},
      {"ByteThatDoesNotDecode", "a\xFF" "b", 0, 3, "0+1:61 1+1:FFFD 2+1:62 "},
      {"LeadByteAtTheEnd", "a\xA4", 0, 2, "0+1:61 1+1:FFFD "},
      {"LeadByteWithBadTrail", "\xA4\nb", 0, 3, "0+1:FFFD 1+1:A 2+1:62 "},
      {"EndClamped", "ab", 1, 99, "1+1:62 "},
      {"Empty", "ab", 1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Characters(ControlOf(c.bytes), c.begin, c.end), c.characters) << c.name;
  }
}

TEST(ForEachCharacter, StopsWhenToldTo) {
  const RichEditControl control = ControlOf("abcdef");
  int seen = 0;
  // The callback returns true for the first two characters and false on the third, so seen ending
  // at 3 of 6 shows that the walk stopped there.
  box::ForEachCharacter(control, Big5(), 0, 6, [&](const Character&) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
}

TEST(ForEachCharacter, GivesUtf16Units) {
  const RichEditControl control = ControlOf("x\xA4\xA4");
  std::u16string units;
  box::ForEachCharacter(control, Big5(), 0, 3, [&](const Character& character) {
    // Each character's units are its UTF-16 form, so joining them rebuilds the decoded text.
    units += character.units;
    return true;
  });
  EXPECT_EQ(units, u"x中");
}

// Decoding goes in chunks, from 256 bytes doubling up to 64 KiB; a character cut by a chunk's end
// is decoded again whole, at the next chunk's start. Cut, a Big5 character's trail byte alone would
// read as a letter (乙 is A4 41), and a four-byte GB18030 sequence cut after two bytes as a
// replacement and a digit. Each character is put at every place across the first few chunks' ends,
// and near the ends of the largest ones.
TEST(ForEachCharacter, ACharacterCutByAChunkEndIsOneCharacter) {
  constexpr std::size_t kChunk = 64 * 1024;
  struct Case {
    const char* name;
    sys::CodePageId codePage;
    std::string character;
    char32_t code;
  };
  const Case cases[] = {
      {"Big5 double-byte", sys::CodePageId::kTraditionalChinese, "\xA4\x41", U'\u4E59'},
      {"GB18030 four-byte", sys::CodePageId::kGb18030, "\x81\x30\x81\x30", U'\u0080'},
      {"GB18030 outside the BMP", sys::CodePageId::kGb18030, "\x90\x30\x81\x30", U'\U00010000'},
  };
  std::vector<std::size_t> leads;
  // Every lead from 240 to 2099 puts the character at each possible cut against any chunk end in
  // that range: lead at the end, lead and part of the trail at the end, and so on.
  for (std::size_t lead = 240; lead < 2100; ++lead) leads.push_back(lead);
  // Leads just before the 64 KiB size, just before twice it, and 1000 bytes past twice it reach
  // the largest chunks.
  for (const std::size_t lead : {kChunk - 1, kChunk - 2, kChunk - 3, 2 * kChunk - 2, 2 * kChunk + 1000}) leads.push_back(lead);
  for (const Case& c : cases) {
    const sys::CodePage& codePage = sys::CodePage::Get(c.codePage);
    for (const std::size_t lead : leads) {
      std::string bytes(lead, 'x');
      bytes += c.character;
      // Small leads get 300 bytes after the character; large ones get more than a whole chunk, so
      // decoding must go on past the chunk that follows the cut.
      bytes += std::string(lead < kChunk ? 300 : kChunk + 10, 'y');
      const RichEditControl control = ControlOf(bytes);
      std::size_t count = 0;
      std::size_t expectedPosition = 0;
      bool sawCharacter = false;
      box::ForEachCharacter(control, codePage, 0, bytes.size(), [&](const Character& character) {
        // expectedPosition is the sum of the byte counts so far, so a character decoded twice, or
        // bytes skipped at a chunk end, shows up as a wrong position.
        EXPECT_EQ(character.position, expectedPosition) << c.name << ", lead at " << lead;
        if (character.position == lead) {
          EXPECT_EQ(character.byteCount, c.character.size()) << c.name << ", lead at " << lead;
          EXPECT_EQ(character.code, c.code) << c.name << ", lead at " << lead;
          sawCharacter = true;
        } else {
          EXPECT_EQ(character.byteCount, 1u) << c.name << ", at " << character.position;
          EXPECT_EQ(character.code, character.position < lead ? U'x' : U'y') << c.name << ", at " << character.position;
        }
        expectedPosition += character.byteCount;
        ++count;
        // Returning false stops the walk at the first failure instead of reporting every later
        // character.
        return !HasFailure();
      });
      EXPECT_TRUE(sawCharacter) << c.name << ", lead at " << lead;
      // Each byte but the character's is a one-byte character. For lead 240 with the two-byte Big5
      // character and 300 'y': 542 bytes, 541 characters.
      EXPECT_EQ(count, bytes.size() - c.character.size() + 1) << c.name << ", lead at " << lead;
      // The first lead that fails ends the test, so one fault is not reported for thousands of
      // leads.
      if (HasFailure()) return;
    }
  }
}

TEST(ForEachCharacter, ACharacterWhoseBytesCameInTwoInsertionsIsOneCharacter) {
  RichEditControl control(kDefault);
  // The lead byte goes in blue and its trail in red, in separate insertions; decoding must still
  // see one two-byte character at position 1.
  Append(control, "a\xA4", kBlue);
  Append(control, "\xA4" "b", kRed);
  EXPECT_EQ(Characters(control, 0, 4), "0+1:61 1+2:4E2D 3+1:62 ");
}

TEST(ClassOf, ClassesForWrappingAndWords) {
  struct Case {
    char32_t character;
    CharacterClass kind;
  };
  const Case cases[] = {
      {U' ', CharacterClass::kSpace},       {U'\t', CharacterClass::kSpace},      {U'\u3000', CharacterClass::kSpace},
      {U'a', CharacterClass::kWord},        {U'Z', CharacterClass::kWord},        {U'7', CharacterClass::kWord},
      {U'_', CharacterClass::kWord},        {U'\u00E9', CharacterClass::kWord},   {U',', CharacterClass::kPunctuation},
      {U'(', CharacterClass::kPunctuation}, {U'\u4E2D', CharacterClass::kIdeograph}, {U'\uFF0C', CharacterClass::kIdeograph},
      {U'\uFFFD', CharacterClass::kIdeograph}, {U'\U00020000', CharacterClass::kIdeograph}, {U'\n', CharacterClass::kLineBreak},
      {U'\r', CharacterClass::kLineBreak},
  };
  for (const Case& c : cases) {
    // The cases expect a wide comma, U+FFFD and a character outside the BMP to be ideographs,
    // U+3000 to be a space, and both CR and LF to be line breaks.
    EXPECT_EQ(box::ClassOf(c.character), c.kind) << "U+" << std::hex << static_cast<unsigned>(c.character);
  }
}

TEST(AdvanceCache, MeasuresEachCharacterOnce) {
  FakeMeasurer measurer;
  AdvanceCache advances(measurer);
  for (int i = 0; i < 3; ++i) {
    // The fake measurer counts its Advance calls, so the three passes leave measured at 3 only if
    // each distinct character is measured on first use and served from the cache afterwards.
    EXPECT_EQ(advances.Of(U'a'), 6);
    EXPECT_EQ(advances.Of(U'\u4E2D'), 12);
    EXPECT_EQ(advances.Of(U'\U00020000'), 12);
  }
  EXPECT_EQ(measurer.measured, 3);
  advances.Clear();
  EXPECT_EQ(advances.Of(U'a'), 6);
  EXPECT_EQ(advances.Of(U'\U00020000'), 12);
  // After Clear, the two characters asked for again are measured again: 3 + 2 = 5.
  EXPECT_EQ(measurer.measured, 5) << "cleared after a font change: measured again";
}

TEST(NextTabStop, TheNextStopAfterX) {
  struct Case {
    double x, stop;
  };
  for (const Case& c : {Case{0, 48}, Case{1, 48}, Case{47.5, 48}, Case{48, 96}, Case{100, 144}}) {
    // x already on a stop moves to the next stop (48 gives 96), and 100 gives 144, the next
    // multiple of 48.
    EXPECT_EQ(box::NextTabStop(c.x, 48), c.stop) << c.x;
  }
  EXPECT_EQ(box::NextTabStop(10, 0), 10) << "no tab stops: the pen stays";
}

// The lines of the whole text (one paragraph) wrapped at width.
std::vector<std::uint32_t> Wrap(std::string_view bytes, double width) {
  const RichEditControl control = ControlOf(bytes);
  FakeMeasurer measurer;
  AdvanceCache advances(measurer);
  // Returns each line's start as a byte offset from the paragraph's start; the first entry is 0
  // even for empty text.
  return box::WrapParagraph(control, Big5(), 0, control.Length(), width, advances, FakeMeasurer::kTabStop);
}

using Lines = std::vector<std::uint32_t>;

TEST(WrapParagraph, Breaks) {
  struct Case {
    const char* name;
    std::string bytes;
    double width;
    Lines lines;
  };
  // At 60 px a line holds ten ASCII characters or five ideographs.
  const Case cases[] = {
      {"Empty", "", 60, {0}},
      {"Fits", "aaaa bbbb", 60, {0}},
      {"FitsExactly", "aaaaaaaaaa", 60, {0}},
      {"LatinAtSpaces", "aaaa bbbb cccc", 60, {0, 10}},
      {"LatinAtTheLastSpace", "aa bb cc dd ee", 60, {0, 9}},
      {"SpacesHangPastTheWidth", "aaaaaaaaaa    b", 60, {0, 14}},
      {"PunctuationSticksToItsWord", "aaaa bbbb,", 54, {0, 5}},
      {"CjkAnywhere", "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4", 60, {0, 10}},
      {"BeforeAnIdeographAfterLatin", "ab\xA4\xA4\xA4\xE5" "cd", 30, {0, 4}},
      {"AfterAnIdeographBeforeLatin", "\xA4\xA4\xA4\xE5" "abcdef", 36, {0, 4}},
      {"WordLongerThanTheLine", "abcdefghijklmnop", 60, {0, 10}},
      {"LongWordAfterAShortOne", "ab cdefghijklmnopq", 60, {0, 3, 13}},
      {"NarrowerThanACharacter", "ab\xA4\xA4", 5, {0, 1, 2}},
      {"TabToTheNextStop", "a\tb", 60, {0}},
      {"TabHangsLikeASpace", "aaaaaaaa\tb", 60, {0, 9}},
      {"TabStopsFromTheLineStart", "aaaaaaaa bb\tc", 60, {0, 9}},
      {"UndecodableBytesAreWide", "\xFF\xFF\xFF\xFF\xFF\xFF", 60, {0, 5}},
  };
  // At 60 px, "aaaa bbbb cccc" breaks at 10, with the space kept at the first line's end. At 54 px
  // the comma sticks to "bbbb", so the break falls at 5. At 30 px "ab" and the first ideograph
  // fill 24 px, so the second ideograph starts a line at byte 4. In "TabStopsFromTheLineStart" the
  // second line's "bb" reaches 12 px, the tab goes to 48 and 'c' ends at 54, within the width.
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.bytes, c.width), c.lines) << c.name;
}

TEST(WrapParagraph, ALineWithNoBreakOpportunityBreaksByCharacterAllAlong) {
  std::string bytes;
  while (bytes.size() < 100 * 1000) bytes += "ABC";
  const Lines lines = Wrap(bytes, 60);
  // (100002 + 9) / 10 = 10001 lines, the last holding only two bytes.
  ASSERT_EQ(lines.size(), (bytes.size() + 9) / 10);
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], 10 * i) << "line " << i;
}

TEST(WrapParagraph, DoubleByteCharactersWithLettersAsTrailBytesBreakWhole) {
  // 乙 (A4 41) over and over: every break falls between two characters, never inside one.
  std::string bytes;
  // 80000 bytes at five 12 px characters per line: 10 bytes a line, 8000 lines, each starting on a
  // lead byte.
  for (int i = 0; i < 40000; ++i) bytes += "\xA4\x41";
  const Lines lines = Wrap(bytes, 60);
  ASSERT_EQ(lines.size(), 8000u);
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], 10 * i) << "line " << i;
}

TEST(WrapParagraph, ACharacterWhoseBytesCameInTwoInsertionsIsMeasuredOnce) {
  RichEditControl control(kDefault);
  Append(control, "aaaa\xA4", kBlue);
  Append(control, "\xA4" "bbbb", kRed);
  FakeMeasurer measurer;
  AdvanceCache advances(measurer);
  // aaaa (24) 中 (12) bbbb (24) = 60: one line, which it would not be were 中 two U+FFFD.
  EXPECT_EQ(box::WrapParagraph(control, Big5(), 0, control.Length(), 60, advances, 48), Lines{0});
  // At 59 px the 60 px line no longer fits; it breaks after the ideograph, at byte 6, where "bbbb"
  // starts. Both calls share one cache.
  EXPECT_EQ(box::WrapParagraph(control, Big5(), 0, control.Length(), 59, advances, 48), (Lines{0, 6}));
}

TEST(WrapParagraph, OffsetsAreFromTheParagraphsStart) {
  const RichEditControl control = ControlOf("xx\naaaa bbbb cccc\nyy");
  FakeMeasurer measurer;
  AdvanceCache advances(measurer);
  // Bytes 3 to 17 are "aaaa bbbb cccc"; the second line starts at 10 from there, not at the
  // control's byte 13.
  EXPECT_EQ(box::WrapParagraph(control, Big5(), 3, 17, 60, advances, 48), (Lines{0, 10}));
}

}  // namespace
