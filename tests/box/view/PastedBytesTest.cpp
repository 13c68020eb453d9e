// Pasted text encoded in pieces: whatever the piece length, the bytes are those of encoding the
// whole text at once, even where a piece would end inside a surrogate pair, a UTF-8 sequence or a
// CR LF.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "BlockBuffer.h"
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

std::string BytesOf(const box::BlockBuffer<box::TextByte>& blocks) {
  std::string bytes(blocks.Length(), '\0');
  blocks.CopyOut(0, blocks.Length(), reinterpret_cast<box::TextByte*>(bytes.data()));
  return bytes;
}

// A source that counts the pieces read from it.
class CountingSource final : public box::TextSource {
 public:
  explicit CountingSource(std::u16string_view text) : source_(text), hint_(text.size()) {}
  bool Empty() const override { return source_.Empty(); }
  std::size_t SizeHint() const override { return hint_; }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override {
    const bool read = source_.ReadPiece(out, pieceLength);
    pieces += read;
    return read;
  }
  int pieces = 0;

 private:
  box::Utf16TextSource source_;
  std::size_t hint_;
};

// Encoded into blocks, a text gives the bytes it gives encoded whole, up to the room in whole
// characters; what lies past the first character that does not fit is not read at all.
TEST(PastedBytesTest, BlocksHoldTheWholeCharactersThatFitTheRoom) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t room;
    std::size_t pieceLength;
    std::string bytes;   // in code page 950
    int piecesRead;
  };
  const std::string zhong = "\xA4\xA4";  // 中
  const std::string wen = "\xA4\xE5";    // 文
  const Case cases[] = {
      {"everything fits", u"中文\r\nx", 100, 2, zhong + wen + "\nx", 3},
      {"a CR LF across pieces is one LF", u"a\r\nb", 100, 2, "a\nb", 2},
      {"room ends inside a character", u"中文x", 3, 1, zhong, 2},
      {"room ends after a character", u"中文x", 4, 1, zhong + wen, 3},
      {"no room", u"中文", 0, 1, "", 1},
      {"the room cuts the first piece", u"x中文文文文", 2, 100, "x", 1},
  };
  const CodePage& codePage = CodePage::Get(CodePageId::kTraditionalChinese);
  for (const Case& c : cases) {
    CountingSource source(c.text);
    const box::BlockBuffer<box::TextByte> blocks = box::PastedBytes::EncodeToBlocks(codePage, source, c.room, c.pieceLength);
    EXPECT_EQ(BytesOf(blocks), c.bytes) << c.name;
    EXPECT_EQ(source.pieces, c.piecesRead) << c.name;
    EXPECT_EQ(box::PastedBytes::WholeCharactersIn(codePage, codePage.Encode(box::BoxRules::PastedText(c.text)), c.room),
              c.bytes.size())
        << c.name;
  }
  // Several blocks' worth, in pieces that end anywhere: the bytes of the whole text.
  std::u16string text;
  while (text.size() < 3 * box::kDefaultBlockBytes / 2) text += u"中文ab\r\n乙\r";
  const std::string whole = codePage.Encode(box::BoxRules::PastedText(text));
  box::Utf16TextSource source(text);
  const box::BlockBuffer<box::TextByte> blocks = box::PastedBytes::EncodeToBlocks(codePage, source, whole.size(), 1000);
  EXPECT_GT(blocks.BlockCount(), 1u);
  EXPECT_EQ(BytesOf(blocks), whole);
}

}  // namespace
