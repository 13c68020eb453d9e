// Format runs: insertion, removal, recolouring and extraction, checked per position and as runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FormatRuns.h"

namespace {

using box::FormatRuns;
using Piece = FormatRuns::Piece;
using Format = FormatRuns::Format;

// The runs written one letter per position: format 0 is 'a', 1 is 'b' and so on.
std::string Letters(const FormatRuns& runs) {
  std::string letters;
  // Each position is read separately through At, so a misplaced run boundary shows up as a wrong
  // letter at that exact position.
  for (std::size_t i = 0; i < runs.Length(); ++i) letters += static_cast<char>('a' + runs.At(i));
  return letters;
}

// Runs built from letters, one insertion per position, as the loader does.
FormatRuns FromLetters(const std::string& letters) {
  FormatRuns runs;
  // Each Insert adds one position at Length(), so the runs only ever grow at their end. For "aab"
  // that is three insertions, of formats 0, 0 and 1, and the tests expect the second 'a' to join
  // the first run.
  for (char letter : letters) runs.Insert(runs.Length(), 1, static_cast<Format>(letter - 'a'));
  return runs;
}

// The number of stretches of one letter: what RunCount must be once neighbours have joined.
std::size_t Stretches(const std::string& letters) {
  std::size_t count = 0;
  // A position starts a new stretch when it is the first one or differs from the one before it.
  // The comparison adds 0 or 1, so "aabba" counts 3.
  for (std::size_t i = 0; i < letters.size(); ++i) count += i == 0 || letters[i] != letters[i - 1];
  return count;
}

// ForEach's stretches written as "from-to:letter" pieces.
std::string Stretched(const FormatRuns& runs, std::size_t begin, std::size_t end) {
  std::string out;
  runs.ForEach(begin, end, [&](std::size_t from, std::size_t to, Format format) {
    // Each stretch is half-open and is followed by a space, so every expected string ends with
    // one, and an empty range gives the empty string.
    out += std::to_string(from) + "-" + std::to_string(to) + ":" + static_cast<char>('a' + format) + " ";
  });
  return out;
}

TEST(FormatRuns, StartsEmpty) {
  // With nothing in the runs, a range reaching past the length must still give no stretches and no
  // pieces.
  FormatRuns runs;
  EXPECT_EQ(runs.Length(), 0u);
  EXPECT_EQ(Stretched(runs, 0, 10), "");
  EXPECT_TRUE(runs.Extract(0, 10).empty());
}

// After a first insertion in format 2, a thousand appends in the same format must lengthen that
// one run instead of adding runs. A different format at the end then starts a second run, and At
// on either side of the seam tells the two apart.
TEST(FormatRuns, AppendingInTheEndsFormatAddsNoRun) {
  FormatRuns runs;
  runs.Insert(0, 1, 2);
  for (int i = 0; i < 1000; ++i) runs.Insert(runs.Length(), 1, 2);
  EXPECT_EQ(runs.Length(), 1001u);
  EXPECT_EQ(runs.RunCount(), 1u);
  runs.Insert(runs.Length(), 1, 3);
  EXPECT_EQ(runs.RunCount(), 2u);
  EXPECT_EQ(runs.At(1000), 2);
  EXPECT_EQ(runs.At(1001), 3);
}

TEST(FormatRuns, Insert) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t position;
    std::size_t count;
    char letter;
    std::string after;
  };
  // A position past the length inserts at the end, and a count of zero leaves both the letters and
  // the runs unchanged. "AtRunBoundaryLikeTheRunBefore" turns "aabb" into "aaaabb", which has two
  // runs and not three.
  const Case cases[] = {
      {"IntoEmpty", "", 0, 3, 'b', "bbb"},
      {"AtStartOtherFormat", "aaa", 0, 2, 'b', "bbaaa"},
      {"AtStartSameFormat", "aaa", 0, 2, 'a', "aaaaa"},
      {"MiddleOfRunOtherFormat", "aaaa", 2, 1, 'c', "aacaa"},
      {"MiddleOfRunSameFormat", "aaaa", 2, 1, 'a', "aaaaa"},
      {"AtRunBoundaryLikeTheRunBefore", "aabb", 2, 2, 'a', "aaaabb"},
      {"AtRunBoundaryLikeTheRunAfter", "aabb", 2, 2, 'b', "aabbbb"},
      {"AtRunBoundaryNewFormat", "aabb", 2, 1, 'c', "aacbb"},
      {"AtEndOtherFormat", "aab", 3, 2, 'a', "aabaa"},
      {"PastEndIsTheEnd", "ab", 9, 1, 'c', "abc"},
      {"NothingChangesNothing", "ab", 1, 0, 'c', "ab"},
  };
  for (const Case& c : cases) {
    FormatRuns runs = FromLetters(c.before);
    runs.Insert(c.position, c.count, static_cast<Format>(c.letter - 'a'));
    EXPECT_EQ(Letters(runs), c.after) << c.name;
    // The run count is checked as well as the letters, so an insertion that leaves two
    // neighbouring runs of one format fails even when every letter is right.
    EXPECT_EQ(runs.RunCount(), Stretches(c.after)) << c.name << ": neighbours of one format join";
  }
}

TEST(FormatRuns, InsertPieces) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t position;
    std::vector<Piece> pieces;
    std::string after;
  };
  // A Piece is written as {length, format}, so {{1, 0}, {2, 1}} is one 'a' followed by two 'b'.
  // Pieces of length zero add nothing and must not split a run: in "EmptyPiecesAreSkipped", "aa"
  // gets two 'c' at 1 and becomes "acca", in three runs.
  const Case cases[] = {
      {"IntoEmpty", "", 0, {{1, 0}, {2, 1}}, "abb"},
      {"JoinBothSides", "aacc", 2, {{1, 0}, {1, 1}, {1, 2}}, "aaabccc"},
      {"IntoARun", "bbbb", 2, {{1, 0}, {1, 2}}, "bbacbb"},
      {"SameFormatPiecesJoin", "c", 0, {{1, 0}, {2, 0}, {1, 1}, {1, 1}}, "aaabbc"},
      {"EmptyPiecesAreSkipped", "aa", 1, {{0, 1}, {2, 2}, {0, 1}}, "acca"},
      {"OnlyEmptyPieces", "ab", 1, {{0, 2}}, "ab"},
      {"AtEnd", "ab", 2, {{1, 1}, {1, 0}}, "abba"},
  };
  for (const Case& c : cases) {
    FormatRuns runs = FromLetters(c.before);
    runs.InsertPieces(c.position, c.pieces);
    EXPECT_EQ(Letters(runs), c.after) << c.name;
    EXPECT_EQ(runs.RunCount(), Stretches(c.after)) << c.name;
  }
}

TEST(FormatRuns, Erase) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t begin, end;
    std::string after;
  };
  // Ranges are half-open, and the end is clamped to the length. An empty, backwards or wholly
  // past-the-end range changes nothing. Removing a whole middle run must join the runs around it:
  // "aabbaa" without [2, 4) is one run of four 'a'.
  const Case cases[] = {
      {"AtStart", "aabbcc", 0, 1, "abbcc"},
      {"WholeFirstRun", "aabbcc", 0, 2, "bbcc"},
      {"MiddleOfRun", "aaaa", 1, 3, "aa"},
      {"WholeMiddleRunJoinsNeighbours", "aabbaa", 2, 4, "aaaa"},
      {"AcrossRuns", "aabbcc", 1, 5, "ac"},
      {"AtEnd", "aabbcc", 5, 6, "aabbc"},
      {"WholeLastRun", "aabbcc", 4, 6, "aabb"},
      {"Everything", "aabbcc", 0, 6, ""},
      {"EndClamped", "aabbcc", 3, 100, "aab"},
      {"EmptyRange", "abc", 2, 2, "abc"},
      {"BackwardsRange", "abc", 2, 1, "abc"},
      {"PastTheEnd", "abc", 5, 9, "abc"},
  };
  for (const Case& c : cases) {
    FormatRuns runs = FromLetters(c.before);
    runs.Erase(c.begin, c.end);
    EXPECT_EQ(Letters(runs), c.after) << c.name;
    EXPECT_EQ(runs.Length(), c.after.size()) << c.name;
    EXPECT_EQ(runs.RunCount(), Stretches(c.after)) << c.name;
  }
}

TEST(FormatRuns, EraseEverythingThenInsertAgain) {
  // After everything is erased, two insertions of format 1, at 0 and then at 2, must give one run,
  // so nothing left behind by the erasure may keep them apart.
  FormatRuns runs = FromLetters("abc");
  runs.Erase(0, 3);
  runs.Insert(0, 2, 1);
  runs.Insert(2, 1, 1);
  EXPECT_EQ(Letters(runs), "bbb");
  EXPECT_EQ(runs.RunCount(), 1u);
}

TEST(FormatRuns, Set) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t begin, end;
    char letter;
    std::string after;
  };
  // Set recolours [begin, end) with the end clamped. A recoloured stretch that matches a neighbour
  // joins it, as when "aabbaa" set to 'a' over [2, 4) becomes a single run. Setting the format
  // that is already there keeps the same three runs.
  const Case cases[] = {
      {"AtStart", "aaaa", 0, 1, 'b', "baaa"},
      {"MiddleOfRun", "aaaa", 1, 3, 'b', "abba"},
      {"AtEnd", "aaaa", 3, 4, 'b', "aaab"},
      {"Everything", "abcabc", 0, 6, 'c', "cccccc"},
      {"AcrossRuns", "aabbcc", 1, 5, 'd', "addddc"},
      {"LikeTheRunBefore", "aabbcc", 2, 4, 'a', "aaaacc"},
      {"LikeTheRunAfter", "aabbcc", 2, 4, 'c', "aacccc"},
      {"LikeBothNeighbours", "aabbaa", 2, 4, 'a', "aaaaaa"},
      {"SameFormatChangesNothing", "aabbcc", 2, 4, 'b', "aabbcc"},
      {"EndClamped", "aabb", 1, 50, 'c', "accc"},
      {"EmptyRange", "ab", 1, 1, 'c', "ab"},
  };
  for (const Case& c : cases) {
    FormatRuns runs = FromLetters(c.before);
    runs.Set(c.begin, c.end, static_cast<Format>(c.letter - 'a'));
    EXPECT_EQ(Letters(runs), c.after) << c.name;
    EXPECT_EQ(runs.RunCount(), Stretches(c.after)) << c.name;
  }
}

TEST(FormatRuns, ExtractAndForEach) {
  // The same runs are read through Extract, which gives {length, format} pieces, and through
  // ForEach, which gives absolute positions. Both must cut at the same run boundaries and clamp
  // the end alike: [4, 99) gives one 'b' and one 'c', written 4-5 and 5-6.
  const FormatRuns runs = FromLetters("aabbbc");
  struct Case {
    const char* name;
    std::size_t begin, end;
    std::vector<Piece> pieces;
    std::string stretches;
  };
  const Case cases[] = {
      {"Everything", 0, 6, {{2, 0}, {3, 1}, {1, 2}}, "0-2:a 2-5:b 5-6:c "},
      {"WithinOneRun", 2, 4, {{2, 1}}, "2-4:b "},
      {"AcrossRuns", 1, 6, {{1, 0}, {3, 1}, {1, 2}}, "1-2:a 2-5:b 5-6:c "},
      {"AtRunStarts", 2, 5, {{3, 1}}, "2-5:b "},
      {"EndClamped", 4, 99, {{1, 1}, {1, 2}}, "4-5:b 5-6:c "},
      {"Empty", 3, 3, {}, ""},
      {"PastTheEnd", 7, 9, {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs.Extract(c.begin, c.end), c.pieces) << c.name;
    EXPECT_EQ(Stretched(runs, c.begin, c.end), c.stretches) << c.name;
  }
}

TEST(FormatRuns, ExtractedPiecesInsertedBackRestoreTheRuns) {
  FormatRuns runs = FromLetters("aabbbcca");
  // Extracting [1, 6) gives {1, a}, {3, b}, {1, c}. Erasing it leaves "aca", and inserting the
  // pieces back at 1 must rejoin both ends, giving four runs again rather than six.
  const std::vector<Piece> removed = runs.Extract(1, 6);
  runs.Erase(1, 6);
  EXPECT_EQ(Letters(runs), "aca");
  runs.InsertPieces(1, removed);
  EXPECT_EQ(Letters(runs), "aabbbcca");
  EXPECT_EQ(runs.RunCount(), 4u);
}

// A slice is the stretch as runs of its own from 0; inserted anywhere, it brings back those formats.
TEST(FormatRuns, SliceAndInsertRuns) {
  struct Case {
    const char* name;
    std::size_t begin, end;  // sliced from "aabbbcca"
    std::string slice;
    std::size_t at;  // inserted into "aacc" here (past its end: at its end)
    std::string after;
    std::size_t runs;  // neighbours of one format join
  };
  const Case cases[] = {
      {"Everything", 0, 8, "aabbbcca", 0, "aabbbccaaacc", 5},
      {"WithinOneRun", 2, 4, "bb", 4, "aaccbb", 3},
      {"AcrossRunsJoiningBothNeighbours", 1, 6, "abbbc", 2, "aaabbbccc", 3},
      {"JoiningTheLeftNeighbour", 0, 1, "a", 2, "aaacc", 2},
      {"Empty", 3, 3, "", 2, "aacc", 2},
      {"EndClampedAndPastTheEnd", 6, 99, "ca", 9, "aaccca", 3},
  };
  // Each case slices the one source and inserts the slice into a fresh "aacc", so the run count
  // checks joining at both seams. "abbbc" at 2 meets the 'a' before it and the 'c' after it, for
  // three runs in all.
  const FormatRuns source = FromLetters("aabbbcca");
  for (const Case& c : cases) {
    const FormatRuns slice = source.Slice(c.begin, c.end);
    EXPECT_EQ(Letters(slice), c.slice) << c.name;
    EXPECT_EQ(slice.RunCount(), Stretches(c.slice)) << c.name;
    FormatRuns target = FromLetters("aacc");
    target.InsertRuns(c.at, slice);
    EXPECT_EQ(Letters(target), c.after) << c.name;
    EXPECT_EQ(target.RunCount(), c.runs) << c.name;
  }
}

// Random insertions, removals and changes against a plain format per position.
TEST(FormatRuns, AgreesWithAPlainVectorOverRandomOperations) {
  // The fixed seed repeats the same 20000 steps on every run, so the step number in a failure
  // names the same operation each time. below(n) draws from 0 to n - 1.
  std::mt19937 random(20261216);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  FormatRuns runs;
  std::vector<Format> model;
  for (int step = 0; step < 20000; ++step) {
    const std::size_t length = model.size();
    // a and b reach one past the end, so insertions past the end and ranges clamped at the end are
    // drawn too.
    const std::size_t a = below(length + 2);
    const std::size_t b = below(length + 2);
    const auto format = static_cast<Format>(below(4));
    std::string what;
    // Up to 400 positions only the first five choices are drawn, and none of them removes
    // anything. Beyond that, draws of 5 and 6 fall to the default erasure, which keeps the length
    // from growing without bound.
    switch (below(length > 400 ? 7 : 5)) {
      case 0: {  // append, as loading does
        const std::size_t count = 1 + below(3);
        runs.Insert(length, count, format);
        model.insert(model.end(), count, format);
        what = "append";
        break;
      }
      case 1: {
        const std::size_t count = below(5);
        runs.Insert(a, count, format);
        // The model clamps the position itself, since a may be past the end.
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(std::min(a, length)), count, format);
        what = "insert";
        break;
      }
      case 2: {
        std::vector<Piece> pieces;
        for (std::size_t i = below(4); i > 0; --i) pieces.push_back({below(4), static_cast<Format>(below(4))});
        runs.InsertPieces(a, pieces);
        auto at = model.begin() + static_cast<std::ptrdiff_t>(std::min(a, length));
        // Each insert returns the first added element, and stepping over the piece's length keeps
        // the next piece after it, in order. Empty pieces add nothing.
        for (const Piece& piece : pieces) at = model.insert(at, piece.length, piece.format) + static_cast<std::ptrdiff_t>(piece.length);
        what = "pieces";
        break;
      }
      case 3: {
        runs.Set(std::min(a, b), std::max(a, b), format);
        // The model's loop stops at the length, matching the clamped end of Set; when both a and b
        // are past the length, nothing changes.
        for (std::size_t i = std::min(a, b); i < std::min(std::max(a, b), length); ++i) model[i] = format;
        what = "set";
        break;
      }
      case 4: {  // a stretch copied elsewhere as its own runs, as undo keeps and restores it
        const std::size_t begin = std::min(a, b);
        // The stretch is at most 20 long and ends within the length. When a or b is past the end,
        // begin can exceed end; then the slice is empty and the model is left as it is.
        const std::size_t end = std::min(std::max(a, b), std::min(begin + 20, length));
        const FormatRuns slice = runs.Slice(begin, end);
        // The destination is drawn from 0 to the length, so the model can insert at it without
        // clamping.
        const std::size_t to = below(length + 1);
        runs.InsertRuns(to, slice);
        if (begin < end) {
          const std::vector<Format> copied(model.begin() + static_cast<std::ptrdiff_t>(begin), model.begin() + static_cast<std::ptrdiff_t>(end));
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), copied.begin(), copied.end());
        }
        what = "slice";
        break;
      }
      default: {
        const std::size_t begin = std::min(a, b);
        const std::size_t end = std::min(std::max(a, b), std::min(begin + 20, length));
        runs.Erase(begin, end);
        // The guard keeps the model from erasing a backwards range, which the runs are expected to
        // ignore.
        if (begin < end) model.erase(model.begin() + static_cast<std::ptrdiff_t>(begin), model.begin() + static_cast<std::ptrdiff_t>(end));
        what = "erase";
        break;
      }
    }
    ASSERT_EQ(runs.Length(), model.size()) << "step " << step << " " << what;
    std::size_t stretches = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(runs.At(i), model[i]) << "step " << step << " " << what << " at " << i;
      stretches += i == 0 || model[i] != model[i - 1];
    }
    ASSERT_EQ(runs.RunCount(), stretches) << "step " << step << " " << what << ": neighbours of one format join";
    // Extract agrees too, over a random range.
    const std::size_t from = below(model.size() + 1);
    // to is drawn between from and the length. Every piece must be non-empty, and the pieces laid
    // end to end must rebuild the model's range.
    const std::size_t to = from + below(model.size() - from + 1);
    std::vector<Format> extracted;
    for (const Piece& piece : runs.Extract(from, to)) {
      ASSERT_GT(piece.length, 0u);
      extracted.insert(extracted.end(), piece.length, piece.format);
    }
    ASSERT_EQ(extracted, std::vector<Format>(model.begin() + static_cast<std::ptrdiff_t>(from), model.begin() + static_cast<std::ptrdiff_t>(to)))
        << "step " << step;
  }
}

// Runs longer than the chunks' span (run starts are kept as 16-bit offsets in chunks): inserting,
// erasing, recolouring and slicing across it, checked as the pieces of a per-position model.
TEST(FormatRuns, RunsLongerThanAChunksSpan) {
  struct Step {
    enum Kind { kInsert, kErase, kSet, kCopy } kind;
    std::size_t begin, length;
    Format format;  // inserted or set; for kCopy, where [begin, begin + length) goes
  };
  // Lengths such as 70'000, 65'535 and 65'536 straddle the 16-bit span: the first insertion alone
  // is longer than 65536 positions, and later steps cut, extend and recolour runs across it.
  const Step steps[] = {
      {Step::kInsert, 0, 70'000, 1},     {Step::kInsert, 70'000, 1, 2},     {Step::kInsert, 70'001, 65'536, 3},
      {Step::kInsert, 35'000, 65'535, 2}, {Step::kSet, 100, 140'000, 0},     {Step::kInsert, 140'050, 3, 1},
      {Step::kErase, 50, 100'000, 0},    {Step::kCopy, 10, 90'000, 0},      {Step::kInsert, 1, 200'000, 3},
      {Step::kErase, 150'000, 65'536, 0}, {Step::kSet, 0, 1, 2},
  };
  FormatRuns runs;
  std::vector<Format> model;
  for (const Step& step : steps) {
    // Every step's range lies within the model at that point, so at needs no clamping. Traced
    // through: 70000, 70001, 135537, 201072, 201075, 101075, 191075, 391075 and 325539 positions.
    const auto at = model.begin() + static_cast<std::ptrdiff_t>(step.begin);
    switch (step.kind) {
      case Step::kInsert:
        runs.Insert(step.begin, step.length, step.format);
        model.insert(at, step.length, step.format);
        break;
      case Step::kErase:
        runs.Erase(step.begin, step.begin + step.length);
        model.erase(at, at + static_cast<std::ptrdiff_t>(step.length));
        break;
      case Step::kSet:
        runs.Set(step.begin, step.begin + step.length, step.format);
        std::fill(at, at + static_cast<std::ptrdiff_t>(step.length), step.format);
        break;
      // Each copy is pasted at position 0, whatever the step's format holds.
      case Step::kCopy: {  // a slice pasted at the start, as undo restores a removed stretch
        const FormatRuns slice = runs.Slice(step.begin, step.begin + step.length);
        const std::vector<Format> copied(at, at + static_cast<std::ptrdiff_t>(step.length));
        runs.InsertRuns(0, slice);
        model.insert(model.begin(), copied.begin(), copied.end());
        break;
      }
    }
    std::vector<Piece> expected;
    for (std::size_t i = 0; i < model.size(); ++i) {
      // A new piece of length zero starts at each change of format, and every position counts into
      // the last piece, so the expected pieces are the model's runs fully joined.
      if (i == 0 || model[i] != model[i - 1]) expected.push_back({0, model[i]});
      ++expected.back().length;
    }
    // The whole extraction must equal those pieces, so a wrong boundary and two unjoined
    // neighbouring runs both fail here.
    ASSERT_EQ(runs.Extract(0, runs.Length()), expected) << "after the step at " << step.begin;
    ASSERT_EQ(runs.RunCount(), expected.size());
    // At is probed only at each run's first position, where a misplaced run start would show,
    // instead of at all of the hundreds of thousands of positions.
    for (std::size_t position = 0, piece = 0; piece < expected.size(); position += expected[piece++].length) {
      ASSERT_EQ(runs.At(position), expected[piece].format) << "at " << position;
    }
  }
}

}  // namespace
