// The line-break index: paragraphs end at LF and at CR, and stay found through insertions and removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ParagraphIndex.h"

namespace {

using box::ParagraphIndex;

// The paragraphs as the index has them, written "start-end" for a text of textLength bytes.
std::string Paragraphs(const ParagraphIndex& index, std::size_t textLength) {
  std::string out;
  for (std::size_t i = 0; i < index.ParagraphCount(); ++i) {
    out += std::to_string(index.ParagraphStart(i)) + "-" + std::to_string(index.ParagraphEnd(i, textLength)) + " ";
  }
  return out;
}

// The same, worked out from the text itself.
std::string ParagraphsOf(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      out += std::to_string(start) + "-" + std::to_string(i) + " ";
      start = i + 1;
    }
  }
  return out + std::to_string(start) + "-" + std::to_string(text.size()) + " ";
}

ParagraphIndex IndexOf(const std::string& text) {
  ParagraphIndex index;
  for (std::size_t i = 0; i < text.size(); ++i) index.Appended(i, text[i]);
  return index;
}

TEST(ParagraphIndex, EmptyTextIsOneEmptyParagraph) {
  const ParagraphIndex index;
  EXPECT_EQ(index.ParagraphCount(), 1u);
  EXPECT_EQ(Paragraphs(index, 0), "0-0 ");
  EXPECT_EQ(index.ParagraphAt(0), 0u);
}

TEST(ParagraphIndex, BreaksAtLfAndAtCr) {
  for (const std::string text : {"ab\ncd", "ab\rcd", "a\r\nb", "\n\n", "no break", "\r", "end\n"}) {
    EXPECT_EQ(Paragraphs(IndexOf(text), text.size()), ParagraphsOf(text)) << text;
  }
}

TEST(ParagraphIndex, ALineBreakBelongsToTheParagraphItEnds) {
  const ParagraphIndex index = IndexOf("ab\ncd\n");
  struct Case {
    std::size_t position, paragraph;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{6, 2}}) {
    EXPECT_EQ(index.ParagraphAt(c.position), c.paragraph) << "at " << c.position;
  }
}

TEST(ParagraphIndex, Edits) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t begin, end;  // erased first
    std::string inserted;    // then inserted at begin
  };
  const Case cases[] = {
      {"InsertBreakInMiddle", "abcd", 2, 2, "\n"},
      {"InsertBeforeABreak", "ab\ncd", 2, 2, "xy"},
      {"InsertAfterABreak", "ab\ncd", 3, 3, "x\ry"},
      {"InsertAtStart", "a\nb", 0, 0, "\n\n"},
      {"InsertAtEnd", "a\nb", 3, 3, "c\n"},
      {"EraseABreakJoinsParagraphs", "ab\ncd", 2, 3, ""},
      {"EraseAcrossBreaks", "a\nb\nc\nd", 1, 6, ""},
      {"EraseBeforeABreak", "abc\nd", 0, 2, ""},
      {"EraseAfterTheLastBreak", "a\nbcd", 3, 5, ""},
      {"ReplaceBreaksWithBreaks", "a\nb\nc", 1, 4, "\r\r\r"},
      {"EraseEverything", "\n\n\n", 0, 3, ""},
  };
  for (const Case& c : cases) {
    ParagraphIndex index = IndexOf(c.before);
    std::string text = c.before;
    text.erase(c.begin, c.end - c.begin);
    index.Erased(c.begin, c.end);
    const std::size_t oldLength = text.size();
    text.insert(c.begin, c.inserted);
    index.Inserted(c.begin, c.inserted, oldLength);
    EXPECT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << c.name;
  }
}

// Edits walk through the text as a user's do: many in one place, then elsewhere. Later breaks
// move with each edit; the index must agree with the text after every step, whichever way the
// edits went.
TEST(ParagraphIndex, AgreesWithTheTextAsEditsWalk) {
  struct Edit {
    std::size_t position;  // clamped to the text; erased from here first, then inserted
    std::size_t erased;
    std::string inserted;
  };
  constexpr std::size_t kEnd = ~std::size_t{0};
  struct Case {
    const char* name;
    std::vector<Edit> edits;
  };
  const Case cases[] = {
      {"TypingAtTheStart", {{0, 0, "a"}, {0, 0, "\n"}, {0, 0, "b"}, {0, 0, "\r"}, {0, 0, "c"}}},
      {"TypingAtTheStartThenTheEnd", {{0, 0, "x\n"}, {0, 0, "y"}, {kEnd, 0, "\nz"}, {kEnd, 0, "\n"}, {0, 0, "\n"}}},
      {"BackspacingAtTheStart", {{0, 1, ""}, {0, 1, ""}, {0, 1, ""}, {0, 0, "\n"}, {0, 2, ""}}},
      {"AlternatingEnds", {{0, 0, "\n"}, {kEnd, 0, "\n"}, {0, 1, ""}, {kEnd, 0, "a"}, {1, 0, "\r"}, {kEnd, 0, "\n"}}},
      {"MiddleThenStartThenMiddle", {{9, 0, "\n\n"}, {0, 0, "a"}, {10, 2, ""}, {3, 0, "\n"}, {12, 1, "q"}}},
      {"EraseEverythingThenRestore", {{0, kEnd, ""}, {0, 0, "ab\ncd\nef\ngh\nij\n"}, {5, 0, "\r"}}},
      // Long enough to be searched sixteen bytes at a time, with breaks at either end of a block.
      {"LongInsertions", {{3, 0, "\n0123456789abcd\r\n0123456789abcde\nxyz"}, {0, 0, std::string(40, 'a') + "\r"}}},
  };
  for (const Case& c : cases) {
    std::string text = "ab\ncd\nef\ngh\nij\n";
    ParagraphIndex index = IndexOf(text);
    for (const Edit& edit : c.edits) {
      const std::size_t at = std::min(edit.position, text.size());
      const std::size_t end = std::min(text.size(), at + std::min(edit.erased, text.size()));
      text.erase(at, end - at);
      index.Erased(at, end);
      const std::size_t oldLength = text.size();
      text.insert(at, edit.inserted);
      index.Inserted(at, edit.inserted, oldLength);
      ASSERT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << c.name;
    }
    // Appending, as loading does, goes on after the edits.
    for (const char byte : std::string("k\nl\n")) {
      index.Appended(text.size(), byte);
      text += byte;
    }
    EXPECT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << c.name << ", appending after";
  }
}

TEST(ParagraphIndex, AgreesWithTheTextOverRandomEdits) {
  std::mt19937 random(8);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const char alphabet[] = "ab\n\r";
  ParagraphIndex index;
  std::string text;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t at = below(text.size() + 1);
    if (below(3) == 0 && !text.empty()) {
      const std::size_t end = std::min(text.size(), at + below(6));
      text.erase(at, end - at);
      index.Erased(at, end);
    } else {
      std::string bytes;
      for (std::size_t i = below(5); i > 0; --i) bytes += alphabet[below(4)];
      const std::size_t oldLength = text.size();
      text.insert(at, bytes);
      index.Inserted(at, bytes, oldLength);
    }
    ASSERT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << "step " << step;
    for (std::size_t position = 0; position <= text.size(); ++position) {
      const std::size_t paragraph = index.ParagraphAt(position);
      ASSERT_LE(index.ParagraphStart(paragraph), position);
      ASSERT_LE(position, index.ParagraphEnd(paragraph, text.size()));
    }
  }
}


// Paragraphs longer than the index's chunks span (its breaks are kept as 16-bit offsets), and
// edits that move breaks past that span or bring them back within it.
TEST(ParagraphIndex, ParagraphsLongerThanAChunksSpan) {
  struct Edit {
    std::size_t position;
    std::size_t erased;
    std::size_t insertedLength;  // 'a' bytes, a line break at either end
  };
  const Edit edits[] = {
      {10, 0, 70'000},       // into the first paragraph: the later breaks move a span on
      {65'530, 0, 12},       // just before the span's end
      {5, 100'000, 0},       // across breaks, joining paragraphs
      {0, 0, 200'000},       // at the start
      {150'000, 30, 65'536}, // exactly a span
  };
  std::string text = std::string(60'000, 'a') + "\n" + std::string(65'535, 'b') + "\r\n" + std::string(80'000, 'c') + "\n";
  ParagraphIndex index = IndexOf(text);
  ASSERT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text));
  for (const Edit& edit : edits) {
    const std::size_t end = std::min(text.size(), edit.position + edit.erased);
    text.erase(edit.position, end - edit.position);
    index.Erased(edit.position, end);
    std::string inserted(edit.insertedLength, 'a');
    if (!inserted.empty()) inserted.front() = inserted.back() = '\n';
    const std::size_t oldLength = text.size();
    text.insert(edit.position, inserted);
    index.Inserted(edit.position, inserted, oldLength);
    ASSERT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << "after an edit at " << edit.position;
  }
  for (const char byte : std::string(70'000, 'z') + "\n") {
    index.Appended(text.size(), byte);
    text += byte;
  }
  EXPECT_EQ(Paragraphs(index, text.size()), ParagraphsOf(text)) << "appending after";
}

}  // namespace
