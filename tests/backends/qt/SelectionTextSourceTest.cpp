// Text handed over in chunks and read as the box reads a paste: whatever the chunks' ends cut (a
// UTF-8 sequence, a byte order mark), the text read is the text sent.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "SelectionTextSource.h"

namespace {

using Encoding = qt::SelectionTextSource::Encoding;

// A source over chunks handed out one by one.
qt::SelectionTextSource SourceOver(Encoding encoding, std::vector<std::string> chunks, std::size_t sizeHint = 0) {
  return qt::SelectionTextSource(encoding, sizeHint, [chunks = std::move(chunks), next = std::size_t{0}](std::string& chunk) mutable {
    if (next == chunks.size()) return false;
    chunk = chunks[next++];
    return true;
  });
}

std::u16string ReadAll(qt::SelectionTextSource& source, std::size_t pieceLength) {
  std::u16string text;
  while (source.ReadPiece(text, pieceLength)) {
  }
  return text;
}

// Bytes cut into chunks at the given places.
std::vector<std::string> CutAt(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  std::vector<std::string> chunks;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    chunks.emplace_back(bytes.substr(from, cut - from));
    from = cut;
  }
  chunks.emplace_back(bytes.substr(from));
  return chunks;
}

TEST(SelectionTextSourceTest, Utf8ReadsTheSameWhereverTwoChunkEndsFall) {
  // One, two, three and four bytes a character, and one that does not decode.
  const std::string_view bytes = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xFFz";
  const std::u16string expected = u"a\u00E9\u4E2D\U0001F600\uFFFDz";
  for (std::size_t first = 0; first <= bytes.size(); ++first) {
    for (std::size_t second = first; second <= bytes.size(); ++second) {
      for (const std::size_t pieceLength : {std::size_t{1}, std::size_t{64}}) {
        qt::SelectionTextSource source = SourceOver(Encoding::kUtf8, CutAt(bytes, {first, second}));
        EXPECT_FALSE(source.Empty());
        EXPECT_EQ(ReadAll(source, pieceLength), expected) << "cut at " << first << " and " << second << ", pieces of " << pieceLength;
      }
    }
  }
}

TEST(SelectionTextSourceTest, OnlyTheTextsFirstBytesAreAByteOrderMark) {
  const struct {
    std::vector<std::string> chunks;
    std::u16string expected;
  } cases[] = {
      {{"\xEF\xBB\xBFok"}, u"ok"},
      {{"\xEF\xBB\xBF", "ok"}, u"ok"},
      {{"a", "\xEF\xBB\xBF" "b"}, u"a\uFEFFb"},      // a later chunk that starts with U+FEFF
      {{"a\xEF", "\xBB\xBF" "b"}, u"a\uFEFFb"},      // U+FEFF cut by a chunk's end
  };
  for (const auto& [chunks, expected] : cases) {
    qt::SelectionTextSource source = SourceOver(Encoding::kUtf8, chunks);
    EXPECT_EQ(ReadAll(source, 16), expected) << chunks.size() << " chunks, first " << chunks.front().size() << " bytes";
  }
}

TEST(SelectionTextSourceTest, ASequenceTheTextEndsInTheMiddleOfReadsAsInTextReadWhole) {
  qt::SelectionTextSource source = SourceOver(Encoding::kUtf8, {"x\xE4", "\xB8"});
  box::Utf8TextSource whole("x\xE4\xB8");
  std::u16string expected;
  while (whole.ReadPiece(expected, 16)) {
  }
  EXPECT_EQ(expected, u"x\uFFFD\uFFFD");  // each byte that starts no whole sequence
  EXPECT_EQ(ReadAll(source, 16), expected);
}

TEST(SelectionTextSourceTest, Latin1IsEachByteOneCharacter) {
  qt::SelectionTextSource source = SourceOver(Encoding::kLatin1, {"caf\xE9 ", "\xFF\x80"});
  EXPECT_EQ(ReadAll(source, 2), u"caf\u00E9 \u00FF\u0080");
}

TEST(SelectionTextSourceTest, EmptyChunksAreSkippedAndNoBytesIsEmpty) {
  qt::SelectionTextSource nothing = SourceOver(Encoding::kUtf8, {"", ""});
  EXPECT_TRUE(nothing.Empty());
  std::u16string text;
  EXPECT_FALSE(nothing.ReadPiece(text, 8));
  EXPECT_TRUE(text.empty());

  qt::SelectionTextSource late = SourceOver(Encoding::kUtf8, {"", "abc", "", "d"}, 2);
  EXPECT_FALSE(late.Empty());
  EXPECT_EQ(late.SizeHint(), 3u);  // at least the first chunk, whatever the sender said
  EXPECT_EQ(ReadAll(late, 8), u"abcd");
}

}  // namespace
