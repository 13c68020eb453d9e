// The rich-edit control's three messages, its insertion-point format and its text limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RichEditControl.h"

namespace {

using sys::ColorRef;
using sys::RichEditControl;

constexpr ColorRef kDefault = 0x000000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kRed = 0x0000FF;

// One entry per stored byte, read through ColorAt from 0 up to Length.
std::vector<ColorRef> Colors(const RichEditControl& control) {
  std::vector<ColorRef> colors;
  for (std::size_t i = 0; i < control.Length(); ++i) colors.push_back(control.ColorAt(i));
  return colors;
}

// Inserts text at position in color, as the loader does.
void InsertAt(RichEditControl& control, std::int32_t position, const char* text, ColorRef color) {
  // The selection must be set before the colour, because moving the insertion point makes it take
  // the colour of the character before it, which would replace a colour set earlier.
  control.SetSelection(position, position);
  control.SetSelectionColor(color);
  control.ReplaceSelection(text);
}

TEST(RichEditControl, StartsEmptyInDefaultFormat) {
  RichEditControl control(kDefault);
  EXPECT_EQ(control.Length(), 0u);
  control.ReplaceSelection("ab");
  EXPECT_EQ(control.Text(), "ab");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kDefault}));
  // After an insert the caret moves to the end of the inserted text: inserting 2 bytes into an
  // empty control leaves it at 2.
  EXPECT_EQ(control.SelectionStart(), 2u) << "the insertion point follows the inserted text";
}

TEST(RichEditControl, SelectionPastTheEndMeansTheEnd) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("abc");
  struct Case {
    std::int32_t start, end;
    std::size_t selectionStart, selectionEnd;
  };
  // Positions past the end clamp to the length 3, an end of -1 means the end, a negative start
  // collapses the selection onto the end, and a reversed pair is put in order, so (2,1) becomes
  // 1..2.
  for (const Case& c : {Case{10, 10, 3, 3}, Case{1, 99, 1, 3}, Case{0, -1, 0, 3}, Case{-1, 2, 2, 2}, Case{2, 1, 1, 2}}) {
    control.SetSelection(c.start, c.end);
    EXPECT_EQ(control.SelectionStart(), c.selectionStart) << c.start << "," << c.end;
    EXPECT_EQ(control.SelectionEnd(), c.selectionEnd) << c.start << "," << c.end;
  }
  control.SetSelection(1000, 1000);
  control.ReplaceSelection("d");
  EXPECT_EQ(control.Text(), "abcd");
}

TEST(RichEditControl, InsertionPointTakesFormatOfCharacterBeforeIt) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "x", kDefault);
  InsertAt(control, 1, "y", kBlue);
  InsertAt(control, 2, "z", kRed);
  struct Case {
    std::int32_t position;
    ColorRef color;
  };
  // At 0 and 1 the character before is x (or there is none), so the colour is default; at 2 it is
  // y, blue; at 3 it is z, red; 50 clamps to 3.
  for (const Case& c : {Case{0, kDefault}, Case{1, kDefault}, Case{2, kBlue}, Case{3, kRed}, Case{50, kRed}}) {
    control.SetSelection(c.position, c.position);
    EXPECT_EQ(control.InsertionColor(), c.color) << "at " << c.position;
  }
  control.SetSelection(2, 2);
  control.ReplaceSelection("q");  // takes the blue of the y before it
  EXPECT_EQ(control.Text(), "xyqz");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kBlue, kBlue, kRed}));
}

// At position 0 there is no character before, so the insertion point takes the colour of the first
// character.
TEST(RichEditControl, AtTheStartTakesFormatOfFirstCharacter) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "ab", kRed);
  control.SetSelection(0, 0);
  EXPECT_EQ(control.InsertionColor(), kRed);
}

// Colouring an empty selection recolours no stored byte and sets only the insertion colour; b
// keeps its default colour after X is inserted before it.
TEST(RichEditControl, ColourOnEmptySelectionChangesOnlyWhatIsInsertedNext) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("ab");
  control.SetSelection(1, 1);
  control.SetSelectionColor(kBlue);
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kDefault}));
  control.ReplaceSelection("X");
  EXPECT_EQ(control.Text(), "aXb");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kBlue, kDefault}));
}

// The selection 1..3 covers bytes 1 and 2 only, because its end is exclusive.
TEST(RichEditControl, ColourOnSelectionColoursIt) {
  RichEditControl control(kDefault);
  control.ReplaceSelection("abcd");
  control.SetSelection(1, 3);
  control.SetSelectionColor(kRed);
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kDefault, kRed, kRed, kDefault}));
}

TEST(RichEditControl, ReplacementReadsUpToFirstNul) {
  RichEditControl control(kDefault);
  const char text[] = {'a', 'b', '\0', 'c', '\0'};
  // The replacement is read as a C string, so only "ab" before the first NUL goes in.
  control.ReplaceSelection(text);
  control.ReplaceSelection("");
  EXPECT_EQ(control.Text(), "ab");
  EXPECT_EQ(control.SelectionStart(), 2u);
}

// A NUL byte first in 1.txt makes the loader insert nothing into a control that has never held
// text; the sanitizer build checks that this touches no memory the control does not have.
TEST(RichEditControl, EmptyReplacementInAFreshControlChangesNothing) {
  RichEditControl control(kDefault);
  control.SetSelection(0, 0);
  control.SetSelectionColor(kBlue);
  // An empty replacement changes neither the length nor the caret, and it keeps the blue insertion
  // colour that was set before it.
  control.ReplaceSelection("");
  EXPECT_EQ(control.Length(), 0u);
  EXPECT_EQ(control.SelectionStart(), 0u);
  control.ReplaceSelection("x");
  EXPECT_EQ(control.Text(), "x");
  EXPECT_EQ(Colors(control), (std::vector<ColorRef>{kBlue})) << "the colour set before still applies";
}

TEST(RichEditControl, ReplacementReplacesTheSelection) {
  RichEditControl control(kDefault);
  InsertAt(control, 0, "hello world", kBlue);
  control.SetSelection(0, 5);
  control.ReplaceSelection("bye");
  EXPECT_EQ(control.Text(), "bye world");
  // The replaced text was all blue, so "bye" takes blue instead of the control's default.
  EXPECT_EQ(control.ColorAt(0), kBlue) << "replacement takes the selection's format";
  EXPECT_EQ(control.SelectionStart(), 3u);
  EXPECT_EQ(control.SelectionEnd(), 3u);
}

TEST(RichEditControl, InsertionInTheMiddleKeepsEveryByteAndFormat) {
  RichEditControl control(kDefault);
  std::string expected;
  std::vector<ColorRef> expectedColors;
  // Alternate between appending and inserting at the front, so the gap travels back and forth.
  for (int i = 0; i < 300; ++i) {
    // A one-letter C string, because ReplaceSelection stops at the NUL.
    const char c[2] = {static_cast<char>('a' + i % 26), '\0'};
    // Every third letter is blue, so neighbouring bytes end up with different colours and a byte
    // paired with the wrong colour would fail the check.
    const ColorRef color = i % 3 == 0 ? kBlue : kRed;
    const bool front = i % 2 == 0;
    InsertAt(control, front ? 0 : static_cast<std::int32_t>(control.Length()), c, color);
    expected.insert(front ? expected.begin() : expected.end(), c[0]);
    expectedColors.insert(front ? expectedColors.begin() : expectedColors.end(), color);
  }
  EXPECT_EQ(control.Text(), expected);
  EXPECT_EQ(Colors(control), expectedColors);
}

TEST(RichEditControl, TextLimitInsertsOnlyWhatFits) {
  // Limit of 5 bytes: "abc" leaves room for 2, so only "de" of "defg" goes in, and after that "h"
  // does not go in at all.
  RichEditControl control(kDefault, 5);
  control.ReplaceSelection("abc");
  EXPECT_FALSE(control.Full());
  control.ReplaceSelection("defg");
  EXPECT_EQ(control.Text(), "abcde");
  EXPECT_TRUE(control.Full());
  control.ReplaceSelection("h");
  EXPECT_EQ(control.Text(), "abcde");
  control.SetSelection(0, 2);
  control.ReplaceSelection("XYZ");  // the selection frees two, so two fit
  EXPECT_EQ(control.Text(), "XYcde");
}

}  // namespace
