// Sentence boundaries in decoded text: each case a text, marked with | where every sentence starts
// (the marks taken out before it is split), and every index's sentence must be the one the marks
// put it in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SentenceBreaks.h"

namespace {

using box::SentenceBreaks;

TEST(SentenceBreaks, EveryCharacterIsInTheSentenceTheMarksPutItIn) {
  const struct {
    const char* name;
    std::u32string marked;
  } cases[] = {
      {"terminators and the spaces after them", U"One. |Two? |Three! |Four"},
      {"a run of terminators and closing marks", U"Wait?!\") |Yes."},
      {"a line break ends a sentence, and belongs to it", U"no stop\n|next line\n|"},
      {"a terminator's line break belongs to its sentence", U"Done.  \n|Next"},
      {"wide punctuation ends a sentence without a space", U"中文。|第二？|第三！|好"},
      {"a closing bracket after wide punctuation", U"他說：「好。」|然後"},
      {"a full stop before a digit", U"Pi is 3.14 here. |End"},
      {"a full stop between capitals", U"The U.S.A is big. |Yes"},
      {"a full stop before a word in lower case", U"See e.g. this one. |And"},
      {"a full stop before a capital ends one", U"a.|B"},
      {"no terminator at all", U"just words"},
      {"a carriage return is a line break too", U"one\r|two"},
  };
  for (const auto& c : cases) {
    std::u32string text;
    // The first sentence starts at index 0 whatever the marks say; each '|' records how much
    // unmarked text precedes it, which is the index of the next sentence's first character. For
    // "a.|B" the text becomes "a.B" and starts becomes {0, 2}.
    std::vector<std::size_t> starts{0};
    for (const char32_t character : c.marked) {
      if (character == U'|') {
        starts.push_back(text.size());
      } else {
        text += character;
      }
    }
    // The text's length closes the last sentence, so "a.|B" ends as {0, 2, 3}. A trailing mark, as
    // in the line-break case, pushes the length twice, and the empty range this gives checks no
    // index.
    starts.push_back(text.size());
    for (std::size_t sentence = 0; sentence + 1 < starts.size(); ++sentence) {
      for (std::size_t i = starts[sentence]; i < starts[sentence + 1]; ++i) {
        // Every index in [start, next start) must give that same pair, so a boundary one place off
        // fails at the index where it lands.
        EXPECT_EQ(SentenceBreaks::Around(text, i), std::make_pair(starts[sentence], starts[sentence + 1]))
            << c.name << ", index " << i;
      }
    }
  }
}

TEST(SentenceBreaks, PastTheTextIsItsLastSentenceAndEmptyTextHasNone) {
  // Index 8 equals the length of "One. Two", and 100 lies past it: both are clamped into the last
  // sentence [5, 8).
  EXPECT_EQ(SentenceBreaks::Around(U"One. Two", 8), std::make_pair(std::size_t{5}, std::size_t{8}));
  EXPECT_EQ(SentenceBreaks::Around(U"One. Two", 100), std::make_pair(std::size_t{5}, std::size_t{8}));
  EXPECT_EQ(SentenceBreaks::Around(U"", 0), std::make_pair(std::size_t{0}, std::size_t{0}));
}

}  // namespace
