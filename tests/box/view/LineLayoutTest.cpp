// Each visual line's positions laid out once and kept: the positions of one line, the bounded cache
// of lines through edits and eviction, and the box's layout checked against a slow model that
// walks the characters afresh for every question (fake measurer: ASCII 6 px, others 12 px, tab
// stops every 48 px).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BoxEditor.h"
#include "CodePage.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "LayoutCache.h"
#include "LineLayout.h"
#include "LineLayoutCache.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace {

using sys::CodePage;
using sys::CodePageId;
using box::LayoutCache;
using box::LineLayout;
using box::LineLayoutCache;
using box::RichEditControl;
using namespace testing_fakes;

const CodePage& Big5() { return CodePage::Get(CodePageId::kTraditionalChinese); }

// Builds a control in the default style holding exactly the given bytes, returned by value so each
// test owns its own.
RichEditControl ControlOf(std::string_view bytes) {
  RichEditControl control(kDefault);
  Append(control, bytes, kDefault);
  return control;
}

// Each call makes a fresh measurer and advance cache, so no measured widths carry over from one
// layout to the next; tabs stop at FakeMeasurer::kTabStop.
LineLayout LayOut(const RichEditControl& control, const CodePage& codePage, std::size_t start, std::size_t end) {
  FakeMeasurer measurer;
  box::AdvanceCache advances(measurer);
  return LineLayout(control, codePage, start, end, advances, FakeMeasurer::kTabStop);
}

TEST(LineLayout, EachCharactersByteUnitsAndX) {
  // One line's expected layout: byte offsets and x per character, the decoded UTF-16 text, and x
  // per UTF-16 unit.
  struct Case {
    const char* name;
    const CodePage& codePage;
    std::string bytes;
    std::size_t start, end;
    std::vector<std::uint32_t> offsets;  // each character's, then the line's length
    std::vector<double> x;               // each character's, then the line's end
    std::u16string text;
    // x of each UTF-16 unit, then the line's end, so a surrogate pair contributes two entries to
    // one character's one.
    std::vector<double> unitX;
  };
  const CodePage& gb18030 = CodePage::Get(CodePageId::kGb18030);
  // The cases show x and offsets counted from the line's own start. In TabAtTheLinesStart the line
  // begins at byte 8, so the tab runs from 0 to 48 rather than from 48 to 96. In
  // FromTheLinesStart, start 3 skips "xyz", which makes the two-byte character's offsets 0 and 2.
  // The undecodable byte decodes to U+FFFD, which is not ASCII and so takes 12 px.
  const Case cases[] = {
      {"Empty", Big5(), "", 0, 0, {0}, {0}, u"", {0}},
      {"Ascii", Big5(), "ab", 0, 2, {0, 1, 2}, {0, 6, 12}, u"ab", {0, 6, 12}},
      {"DoubleByte", Big5(), "a\xA4\xA4" "b", 0, 4, {0, 1, 3, 4}, {0, 6, 18, 24}, u"a中b", {0, 6, 18, 24}},
      {"TabToTheNextStop", Big5(), "a\tb", 0, 3, {0, 1, 2, 3}, {0, 6, 48, 54}, u"a\tb", {0, 6, 48, 54}},
      {"TabAtTheLinesStart", Big5(), "aaaaaaaa\tb", 8, 10, {0, 1, 2}, {0, 48, 54}, u"\tb", {0, 48, 54}},
      {"FromTheLinesStart", Big5(), "xyz\xA4\xE5q", 3, 6, {0, 2, 3}, {0, 12, 18}, u"文q", {0, 12, 18}},
      {"UndecodableByte", Big5(), "\xFF" "a", 0, 2, {0, 1, 2}, {0, 12, 18}, u"\uFFFDa", {0, 12, 18}},
      // The pair's second unit stands at the character's end.
      {"OutsideTheBmp", gb18030, "a\x95\x32\x82\x36" "b", 0, 6, {0, 1, 5, 6}, {0, 6, 18, 24}, u"a\U00020000b",
       {0, 6, 18, 18, 24}},
  };
  for (const Case& c : cases) {
    const RichEditControl control = ControlOf(c.bytes);
    const LineLayout line = LayOut(control, c.codePage, c.start, c.end);
    std::vector<std::uint32_t> offsets;
    std::vector<double> x;
    // The index runs to CharacterCount inclusive, so the last entry holds the line's byte length
    // and its end x.
    for (std::size_t i = 0; i <= line.CharacterCount(); ++i) {
      offsets.push_back(line.ByteOffset(i));
      x.push_back(line.X(i));
    }
    EXPECT_EQ(offsets, c.offsets) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(line.Text(), c.text) << c.name;
    // UnitX is copied into a vector so it can be compared with the expected list whatever range
    // type it returns.
    EXPECT_EQ(std::vector<double>(line.UnitX().begin(), line.UnitX().end()), c.unitX) << c.name;
    EXPECT_EQ(line.ByteLength(), c.end - c.start) << c.name;
  }
}

TEST(LineLayout, XAtABoundaryAndTheBoundaryNearestX) {
  // a [0,6) 中 [6,18) tab [18,48) b [48,54); bytes a 0, 中 1-2, tab 3, b 4, end 5.
  const RichEditControl control = ControlOf("a\xA4\xA4\tb");
  const LineLayout line = LayOut(control, Big5(), 0, control.Length());
  // An offset inside a character, such as 2 within 中's bytes 1–2, gives that character's right
  // edge, 18. An offset past the line, such as 9, gives the line's end, 54.
  const std::pair<std::uint32_t, double> xAt[] = {{0, 0}, {1, 6}, {2, 18}, {3, 18}, {4, 48}, {5, 54}, {9, 54}};
  for (const auto& [offset, x] : xAt) EXPECT_EQ(line.XAt(offset), x) << "offset " << offset;
  // Middles: a 3, 中 12, tab 33, b 51.
  const std::pair<double, std::size_t> nearest[] = {{-5, 0}, {2.9, 0}, {3, 1},   {11.9, 1}, {12, 2},
                                                    {32.9, 2}, {33, 3}, {50.9, 3}, {51, 4},   {1000, 4}};
  // The result is a character index, not a byte offset: x 1000 gives 4, the character count, while
  // the byte length is 5. An x exactly at a middle belongs to the next boundary.
  for (const auto& [x, character] : nearest) EXPECT_EQ(line.CharacterNearest(x), character) << "x " << x;
}

// "aaaabbbb\n\nccccdddd" in lines [0,4) [4,8), the empty [9,9), [10,14) [14,18).
class LineLayoutCacheTest : public testing::Test {
 protected:
  using Kept = std::vector<std::pair<std::size_t, std::size_t>>;  // (start, length) of each kept line

  // Keeps every line of kLines keyed by its start, each laid out afresh.
  void KeepAll(LineLayoutCache& cache) {
    for (const auto& [start, end] : kLines) cache.Keep(start, LayOut(control_, Big5(), start, end));
  }
  // Records each kept line as (start, byte length); the callback returns true to keep visiting.
  // The expectations list lines in ascending start.
  static Kept KeptLines(const LineLayoutCache& cache) {
    Kept kept;
    cache.Every([&](std::size_t start, const LineLayout& layout) {
      kept.emplace_back(start, layout.ByteLength());
      return true;
    });
    return kept;
  }

  // Bytes 8 and 9 are the two line breaks, so no line covers them. The empty paragraph is the
  // zero-length line at 9.
  static constexpr std::pair<std::size_t, std::size_t> kLines[] = {{0, 4}, {4, 8}, {9, 9}, {10, 14}, {14, 18}};
  const RichEditControl control_ = ControlOf("aaaabbbb\n\nccccdddd");
};

TEST_F(LineLayoutCacheTest, AnEditDropsTheLinesItTouchesAndMovesThoseAfterIt) {
  struct Case {
    const char* name;
    std::size_t position, removed, added;
    Kept kept;
  };
  // A change drops every line it overlaps or touches from inside, and shifts later lines by added
  // minus removed. An insertion exactly at a boundary keeps both neighbours: at 4, [0,4) stays and
  // [4,8) moves to 6. Removing byte 8 drops the empty line at 9 but keeps [4,8). A change that
  // removes and adds nothing drops nothing, even inside a line.
  const Case cases[] = {
      {"InsertionBetweenTwoLines", 4, 0, 2, {{0, 4}, {6, 4}, {11, 0}, {12, 4}, {16, 4}}},
      {"InsertionInsideALine", 2, 0, 2, {{6, 4}, {11, 0}, {12, 4}, {16, 4}}},
      {"InsertionAtTheStart", 0, 0, 1, {{1, 4}, {5, 4}, {10, 0}, {11, 4}, {15, 4}}},
      {"InsertionAtTheEnd", 18, 0, 3, {{0, 4}, {4, 4}, {9, 0}, {10, 4}, {14, 4}}},
      {"InsertionAtAnEmptyLine", 9, 0, 1, {{0, 4}, {4, 4}, {11, 4}, {15, 4}}},
      {"RemovalOfAWholeLine", 4, 4, 0, {{0, 4}, {5, 0}, {6, 4}, {10, 4}}},
      {"RemovalAcrossTwoLines", 3, 2, 0, {{7, 0}, {8, 4}, {12, 4}}},
      {"RemovalOfTheBreakBeforeAnEmptyLine", 8, 1, 0, {{0, 4}, {4, 4}, {9, 4}, {13, 4}}},
      {"Replacement", 11, 2, 5, {{0, 4}, {4, 4}, {9, 0}, {17, 4}}},
      {"NothingChanged", 2, 0, 0, {{0, 4}, {4, 4}, {9, 0}, {10, 4}, {14, 4}}},
  };
  for (const Case& c : cases) {
    // A fresh cache per case, so no case sees another's edits.
    LineLayoutCache cache;
    KeepAll(cache);
    cache.TextChanged(c.position, c.removed, c.added);
    EXPECT_EQ(KeptLines(cache), c.kept) << c.name;
    for (const auto& [start, length] : c.kept) {
      // Each kept line must be found at its shifted range, so a move also updates the keys Find
      // looks up.
      EXPECT_NE(cache.Find(start, start + length), nullptr) << c.name << ": the line at " << start << " is found";
    }
  }
}

TEST_F(LineLayoutCacheTest, FindsALineOnlyWithTheSameRange) {
  LineLayoutCache cache;
  KeepAll(cache);
  EXPECT_NE(cache.Find(4, 8), nullptr);
  // Find matches start and end exactly; overlapping ranges do not count.
  EXPECT_EQ(cache.Find(4, 7), nullptr) << "a line that now ends elsewhere";
  EXPECT_EQ(cache.Find(5, 8), nullptr) << "a line that now starts elsewhere";
  // Kept again at the same start, the new layout replaces the old.
  cache.Keep(4, LayOut(control_, Big5(), 4, 6));
  EXPECT_EQ(cache.Find(4, 8), nullptr);
  ASSERT_NE(cache.Find(4, 6), nullptr);
  // X(2) of 12 is two 6-px characters, which shows the two-character layout replaced the
  // four-character one.
  EXPECT_EQ(cache.Find(4, 6)->X(2), 12);
  // Still five lines: a Keep at an existing start replaces rather than adds.
  EXPECT_EQ(cache.LineCount(), 5u);
}

TEST_F(LineLayoutCacheTest, OverItsBudgetTheLeastRecentlyUsedLinesGo) {
  // Each four-character line costs 5: four fit in 20; a fifth evicts down to 15.
  LineLayoutCache cache(20);
  const std::pair<std::size_t, std::size_t> lines[] = {{0, 4}, {4, 8}, {10, 14}, {14, 18}};
  for (const auto& [start, end] : lines) cache.Keep(start, LayOut(control_, Big5(), start, end));
  EXPECT_EQ(KeptLines(cache), (Kept{{0, 4}, {4, 4}, {10, 4}, {14, 4}})) << "within the budget nothing goes";
  // Find counts as a use. The two least recently used lines, [4,8) and [10,14), are therefore the
  // ones evicted by the Keep at 5, while [0,4) stays.
  ASSERT_NE(cache.Find(0, 4), nullptr);  // now the most recently used but one
  cache.Keep(5, LayOut(control_, Big5(), 5, 9));
  EXPECT_EQ(KeptLines(cache), (Kept{{0, 4}, {5, 4}, {14, 4}}));

  // A line larger than the whole budget is still kept, alone.
  LineLayoutCache small(3);
  small.Keep(0, LayOut(control_, Big5(), 0, 4));
  // Eight characters cost more than the budget of 3; keeping them evicts [0,4) and the new line
  // stays by itself.
  small.Keep(10, LayOut(control_, Big5(), 10, 18));
  EXPECT_EQ(KeptLines(small), (Kept{{10, 8}}));
}

// The slow model: the pen walked afresh from the line's start for every question.
double SlowX(const RichEditControl& control, std::size_t start, std::size_t position) {
  double x = 0;
  // Walks the characters in [start, position); returning true continues the walk.
  box::ForEachCharacter(control, Big5(), start, position, [&](const box::Character& character) {
    if (character.code == '\t') {
      // Jumps to the next tab stop strictly beyond x: from 6 to 48, and from 48 to 96.
      x = (std::floor(x / FakeMeasurer::kTabStop) + 1) * FakeMeasurer::kTabStop;
    } else {
      // ASCII is narrow; everything else is wide, including U+FFFD for undecodable bytes.
      x += character.code < 0x80 ? FakeMeasurer::kNarrow : FakeMeasurer::kWide;
    }
    return true;
  });
  return x;
}

std::size_t SlowPositionAt(const RichEditControl& control, const LayoutCache::Line& line, double x) {
  // If no character's middle lies right of x, the answer is the line's end.
  std::size_t found = line.end;
  box::ForEachCharacter(control, Big5(), line.start, line.end, [&](const box::Character& character) {
    // Both edges are recomputed from the line's start for every character, so the model shares no
    // state with the layout under test.
    const double left = SlowX(control, line.start, character.position);
    const double right = SlowX(control, line.start, character.position + character.byteCount);
    // An x exactly at a character's middle falls past it, the same rule CharacterNearest follows
    // above.
    if (x < (left + right) / 2) {
      found = character.position;
      return false;
    }
    return true;
  });
  return found;
}

// "aaa bbb\t中文\n" and so on: paragraphs that wrap at 60 px, with tabs and ideographs.
const std::string kText =
    "one two\tthree four five\n"
    "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\n"
    "\n"
    "tab\tto\tthe\tstops and on\n"
    "last words of the text";

class LayoutAgainstModelTest : public testing::Test {
 public:
  void Show(std::size_t budget) {
    // The view and editor are reset before layout_ is replaced, since both were built on the old
    // one; the view goes first because it was built on the editor.
    view_.reset();
    editor_.reset();
    layout_ = std::make_unique<LayoutCache>(control_, Big5(), measurer_, budget);
    editor_ = std::make_unique<box::BoxEditor>(control_, Big5(), *layout_);
    view_ = std::make_unique<box::BoxView>(*editor_, *layout_, measurer_, host_);
    // A width of 60 px is where kText's paragraphs wrap, ten ASCII characters.
    view_->Resize(60, 39);
  }
  ~LayoutAgainstModelTest() override {
    view_.reset();
    editor_.reset();
  }
  // Replaces [start, end) with bytes through the control's own operations, as a program does.
  void Replace(std::size_t start, std::size_t end, const char* bytes) {
    // Replacing through the selection makes the layout learn of the edit the way it would from a
    // running program, not through a direct call.
    control_.SetSelection(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));
    control_.ReplaceSelection(bytes);
  }
  // Every line, each of its boundaries' x and the boundary at every few pixels, against the model.
  void ExpectEveryLineAsTheModelSays(const std::string& when) {
    std::optional<LayoutCache::Line> line = layout_->LineAt(0, false);
    std::size_t lines = 0;
    // NextLine yields an empty optional after the last line, which ends the walk.
    for (; line; line = layout_->NextLine(*line), ++lines) {
      // The end boundary is included, and so is every byte position inside double-byte characters.
      for (std::size_t position = line->start; position <= line->end; ++position) {
        ASSERT_EQ(layout_->XOf(*line, position), SlowX(control_, line->start, position))
            << when << ": line at " << line->start << ", position " << position;
      }
      // The x range starts left of the line and runs past the 60-px width, which exercises both
      // clamped ends.
      for (double x = -4; x < 80; x += 1.5) {
        ASSERT_EQ(layout_->PositionInLine(*line, x), SlowPositionAt(control_, *line, x))
            << when << ": line at " << line->start << ", x " << x;
      }
    }
    // More than five lines confirms the walk did not stop early.
    EXPECT_GT(lines, 5u) << when;
    EXPECT_TRUE(layout_->MatchesFreshLayout()) << when;
  }

  // Declared before layout_ and the objects built on it, so it exists for their whole lifetime.
  RichEditControl control_ = ControlOf(kText);
  FakeMeasurer measurer_;
  CountingHost host_;
  std::unique_ptr<LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
};

TEST_F(LayoutAgainstModelTest, EditsKeepEveryLinesPositionsRight) {
  struct Case {
    const char* name;
    std::function<void(LayoutAgainstModelTest&)> edit;
  };
  // Byte position just after the paragraph-th line break; 0 gives 0.
  const auto paragraphStart = [](int paragraph) {
    std::size_t at = 0;
    for (int i = 0; i < paragraph; ++i) at = kText.find('\n', at) + 1;
    return at;
  };
  // SplittingADoubleByteCharacter inserts a byte between the two bytes of the second paragraph's
  // first character. JoiningAcrossAnEmptyParagraph removes both the break ending paragraph 1 and
  // the empty paragraph's break.
  const Case cases[] = {
      {"InsideALine", [&](auto& t) { t.Replace(4, 4, "xyz "); }},
      {"ReplacingInsideALine", [&](auto& t) { t.Replace(2, 6, "\xA4\xA4"); }},
      {"BeforeTheLines", [&](auto& t) { t.Replace(0, 0, "lead "); }},
      {"AfterTheLines", [&](auto& t) { t.Replace(kText.size(), kText.size(), " tail\tend"); }},
      {"BeforeATab", [&](auto& t) { t.Replace(paragraphStart(3) + 1, paragraphStart(3) + 1, "ww"); }},
      {"JoiningParagraphs", [&](auto& t) { t.Replace(paragraphStart(1) - 1, paragraphStart(1), ""); }},
      {"JoiningAcrossAnEmptyParagraph", [&](auto& t) { t.Replace(paragraphStart(2) - 1, paragraphStart(3), ""); }},
      {"SplittingAParagraph", [&](auto& t) { t.Replace(10, 10, "\n"); }},
      {"SplittingADoubleByteCharacter", [&](auto& t) { t.Replace(paragraphStart(1) + 1, paragraphStart(1) + 1, "q"); }},
      {"RemovingEverything", [&](auto& t) { t.Replace(0, kText.size(), "a\nb\nc\nd\ne\nf\ng"); }},
      {"ChangingTheWidth", [&](auto& t) { t.view_->Resize(45, 39); }},
  };
  // The budget of 16 forces evictions while the lines are walked, so shifted and evicted lines
  // mix.
  for (const std::size_t budget : {LineLayoutCache::kDefaultCharacterBudget, std::size_t{16}}) {
    for (const Case& c : cases) {
      const std::string when = std::string(c.name) + " (budget " + std::to_string(budget) + ")";
      // Each case restores kText in the shared control and rebuilds the layout, so no edit leaks
      // into the next case.
      control_.SetSelection(0, static_cast<std::int32_t>(control_.Length()));
      control_.ReplaceSelection(kText.c_str());
      Show(budget);
      // The check before the edit also lays out and keeps the lines, so the edit must adjust lines
      // already kept.
      ExpectEveryLineAsTheModelSays(when + ", before");
      c.edit(*this);
      ExpectEveryLineAsTheModelSays(when);
    }
  }
}

TEST_F(LayoutAgainstModelTest, LinesAnEditLeavesAloneAreNotLaidOutAgain) {
  Show(LineLayoutCache::kDefaultCharacterBudget);
  const LayoutCache::Line before = layout_->LineAt(0, false);
  const LayoutCache::Line after = layout_->LineAt(kText.size(), false);
  const LineLayout* keptBefore = &layout_->PositionsOf(before);
  const LineLayout* keptAfter = &layout_->PositionsOf(after);
  const std::size_t edit = kText.find("\n\n") + 1;  // in the second paragraph's line break
  // Ten bytes are inserted, so every line after the edit moves by 10.
  Replace(edit, edit, "new words\n");
  // Before anything is laid out again, the kept layouts are the very ones made before the edit.
  std::vector<std::pair<std::size_t, const LineLayout*>> kept;
  layout_->LaidOutLines().Every([&](std::size_t start, const LineLayout& line) {
    kept.emplace_back(start, &line);
    return true;
  });
  // Only the two layouts obtained through PositionsOf are kept: the first, unmoved, and the last,
  // now keyed 10 bytes later. Both keep the same object addresses.
  EXPECT_EQ(kept, (std::vector<std::pair<std::size_t, const LineLayout*>>{{before.start, keptBefore},
                                                                           {after.start + 10, keptAfter}}));
  const LayoutCache::Line moved = layout_->LineAt(kText.size() + 10, false);
  EXPECT_EQ(moved.start, after.start + 10);
  // The same object comes back at the moved range, so the line was not laid out again.
  EXPECT_EQ(&layout_->PositionsOf(moved), keptAfter) << "found at its new place";
  EXPECT_TRUE(layout_->MatchesFreshLayout());
}

}  // namespace
