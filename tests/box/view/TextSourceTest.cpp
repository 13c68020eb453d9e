// Text from outside read in pieces: whatever the piece length, the pieces make up the whole text,
// and none ends inside a character, not even where its length cuts a UTF-8 sequence or a
// surrogate pair in two.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "TextSource.h"

namespace {

// High surrogates are D800 to DBFF and low ones DC00 to DFFF; the loop below checks for a split
// pair using only these.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The source read in pieces of pieceLength, each piece checked on the way.
std::u16string ReadInPieces(box::TextSource& source, std::size_t pieceLength, const std::string& name) {
  std::u16string text;
  // The piece is cleared in the increment step, so each check sees only what the latest read gave;
  // the loop ends on the first read that returns false.
  for (std::u16string piece; source.ReadPiece(piece, pieceLength); piece.clear()) {
    EXPECT_FALSE(piece.empty()) << name << ": a piece of " << pieceLength << " read nothing";
    // A text that ends in a high surrogate while the next piece starts with a low one means a pair
    // was cut across pieces. A lone high surrogate followed by a whole pair passes, since the
    // pair's first unit is itself high.
    EXPECT_FALSE(!text.empty() && IsHighSurrogate(text.back()) && IsLowSurrogate(piece.front()))
        << name << ": pieces of " << pieceLength << " split a pair";
    text += piece;
  }
  std::u16string after;
  // Once a read has returned false, another read must still return false and add nothing.
  EXPECT_FALSE(source.ReadPiece(after, pieceLength)) << name << ": read past the end";
  EXPECT_TRUE(after.empty()) << name;
  return text;
}

TEST(TextSourceTest, Utf8DecodesWellFormedSequencesAndReplacesEachByteOfTheRest) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"ascii and line breaks", "ab\r\ncd\n", u"ab\r\ncd\n"},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z", u"\u00E9\u4E2D\U0001F600z"},
      {"the smallest and largest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       u"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
      {"a NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"a byte order mark at the start goes", "\xEF\xBB\xBFx\xEF\xBB\xBF", u"x\uFEFF"},
      {"only a byte order mark", "\xEF\xBB\xBF", u""},
      {"a stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
      {"a sequence cut short by ASCII", "\xE4\xB8" "A", u"\uFFFD\uFFFDA"},
      {"a sequence cut short by the end", "x\xF0\x9F\x98", u"x\uFFFD\uFFFD\uFFFD"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes never used", "\xFE\xFF", u"\uFFFD\uFFFD"},
  };
  // Cases expect a byte order mark removed only at the very start, with a later one kept as
  // U+FEFF, and one U+FFFD for each byte of an ill-formed sequence: overlong forms, encoded
  // surrogates and values past U+10FFFF alike.
  for (const auto& c : cases) {
    // Piece lengths run from 1 to one more than the input's size, the last reading everything in
    // one piece.
    for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      box::Utf8TextSource source(c.bytes);
      // Empty follows the decoded text, not the bytes: a lone byte order mark is three bytes yet
      // Empty. SizeHint may overestimate but never falls short.
      EXPECT_EQ(source.Empty(), c.text.empty()) << c.name;
      EXPECT_GE(source.SizeHint(), c.text.size()) << c.name;
      EXPECT_EQ(ReadInPieces(source, piece, c.name), c.text) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(TextSourceTest, Utf16PiecesKeepSurrogatePairsWholeAndLoneSurrogatesAsTheyAre) {
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"pairs back to back", u"\U0001F600\U00020000\U0010FFFF"},
      {"pairs between units", u"a\U0001F600b\r\n\U00020000"},
      {"lone surrogates", std::u16string(u"\xD800" u"a\xDC00\xD800", 4)},
      {"a lone high surrogate before a pair", std::u16string(u"\xD800", 1) + u"\U0001F600"},
  };
  for (const auto& c : cases) {
    for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
      box::Utf16TextSource source(c.text);
      EXPECT_FALSE(source.Empty()) << c.name;
      // For UTF-16 input, the size hint must equal the unit count exactly, lone surrogates
      // included.
      EXPECT_EQ(source.SizeHint(), c.text.size()) << c.name;
      EXPECT_EQ(ReadInPieces(source, piece, c.name), c.text) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(TextSourceTest, AnOwningSourceKeepsItsStorageUntilItGoes) {
  std::u16string text = u"held \U0001F600 text";
  const std::u16string expected = text;
  // The string is moved into the source, and the lambda turns the held copy into the view that the
  // inner UTF-16 source reads.
  auto source = std::make_unique<box::OwningTextSource<std::u16string, box::Utf16TextSource>>(
      std::move(text), [](const std::u16string& held) { return std::u16string_view(held); });
  text.assign(64, u'x');  // the moved-from string reused: the source reads its own
  EXPECT_EQ(ReadInPieces(*source, 3, "owning"), expected);
  // A source over an empty view reports Empty.
  EXPECT_TRUE(box::Utf16TextSource(std::u16string_view()).Empty());
}

}  // namespace
