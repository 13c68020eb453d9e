// Pasted text encoded in pieces: whatever the piece length, the bytes are those of encoding the
// whole text at once, even where a piece would end inside a surrogate pair, a UTF-8 sequence or a
// CR LF.
#include <gtest/gtest.h>

#include <string>

#include "BoxRules.h"
#include "CodePage.h"
#include "PastedBytes.h"
#include "TextSource.h"

namespace {

using sys::CodePage;
using sys::CodePageId;

TEST(PastedBytesTest, EveryPieceLengthGivesTheWholeTextsBytes) {
  struct Case {
    const char* name;
    CodePageId codePage;
    std::u16string text;
  };
  const Case cases[] = {
      {"CrLfAndLoneBreaks", CodePageId::kWestern, u"a\r\nb\rc\nd\r\r\ne\r"},
      {"SurrogatePairs", CodePageId::kGb18030, u"x\U0001F600\U0001F600y\U00020000"},
      {"DoubleByteCharacters", CodePageId::kTraditionalChinese, u"中文\r\n乙a\u00E9中"},
      {"NulsAndLoneSurrogates", CodePageId::kSimplifiedChinese, std::u16string(u"a\0b\xD800\r\n\xDC00", 8) + u"中"},
  };
  for (const Case& c : cases) {
    const CodePage& codePage = CodePage::Get(c.codePage);
    const std::string whole = codePage.Encode(box::BoxRules::PastedText(c.text));
    ASSERT_FALSE(whole.empty()) << c.name;
    for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
      EXPECT_EQ(box::PastedBytes::Encode(codePage, c.text, piece), whole) << c.name << " in pieces of " << piece;
    }
  }
}

// The text as UTF-8 bytes, read from them piece by piece, against the same text in UTF-16 encoded
// whole.
TEST(PastedBytesTest, Utf8PiecesGiveTheBytesOfTheWholeText) {
  struct Case {
    const char* name;
    CodePageId codePage;
    std::string utf8;
    std::u16string text;
  };
  const Case cases[] = {
      {"CrLfAndLoneBreaks", CodePageId::kWestern, "a\r\nb\rc\nd\r\r\ne\r", u"a\r\nb\rc\nd\r\r\ne\r"},
      {"FourByteSequences", CodePageId::kGb18030, "x\xF0\x9F\x98\x80\r\n\xF0\xA0\x80\x80y", u"x\U0001F600\r\n\U00020000y"},
      {"ThreeByteSequencesAndMissingCharacters", CodePageId::kTraditionalChinese, "\xE4\xB8\xAD\xE6\x96\x87\r\n\xC3\xA9\xF0\x9F\x98\x80",
       u"\u4E2D\u6587\r\n\u00E9\U0001F600"},
      {"NulsAndBrokenSequences", CodePageId::kSimplifiedChinese, std::string("a\0\xE4\xB8\r\n\x80\xE4\xB8\xAD", 10),
       std::u16string(u"a\0\uFFFD\uFFFD\r\n\uFFFD\u4E2D", 8)},
  };
  for (const Case& c : cases) {
    const CodePage& codePage = CodePage::Get(c.codePage);
    const std::string whole = codePage.Encode(box::BoxRules::PastedText(c.text));
    ASSERT_FALSE(whole.empty()) << c.name;
    for (std::size_t piece = 1; piece <= c.utf8.size() + 1; ++piece) {
      box::Utf8TextSource source(c.utf8);
      EXPECT_EQ(box::PastedBytes::Encode(codePage, source, piece), whole) << c.name << " in pieces of " << piece;
    }
  }
}

}  // namespace
