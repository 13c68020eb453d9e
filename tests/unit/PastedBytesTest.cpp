// Pasted text encoded in pieces: whatever the piece length, the bytes are those of encoding the
// whole text at once, even where a piece would end inside a surrogate pair or a CR LF.
#include <gtest/gtest.h>

#include <string>

#include "BoxRules.h"
#include "CodePage.h"
#include "PastedBytes.h"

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
    const std::string whole = codePage.Encode(sys::BoxRules::PastedText(c.text));
    ASSERT_FALSE(whole.empty()) << c.name;
    for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
      EXPECT_EQ(sys::PastedBytes::Encode(codePage, c.text, piece), whole) << c.name << " in pieces of " << piece;
    }
  }
}

}  // namespace
