// Colours of the screen's text under edits: typed text takes the colour before it.
#include <gtest/gtest.h>

#include <string>

#include "ScreenColorRuns.h"

namespace {

using sys::ColorRef;
using sys::ScreenColorRuns;

constexpr ColorRef kDefault = 0x000000;
constexpr ColorRef kBlue = 0xFF0000;
constexpr ColorRef kRed = 0x0000FF;

// One letter per unit: d default, b blue, r red.
std::string Letters(const ScreenColorRuns& runs) {
  std::string letters;
  runs.ForEachRun(0, runs.Length(), [&](std::size_t, std::size_t length, ColorRef color) {
    letters.append(length, color == kBlue ? 'b' : color == kRed ? 'r' : 'd');
  });
  return letters;
}

// The six-character example: x default, Ayy blue, Bz red.
ScreenColorRuns Example() { return ScreenColorRuns({{0, kDefault}, {1, kBlue}, {4, kRed}}, 6, kDefault); }

// Replace removes the units from position and adds new ones in the colour that the position had:
// at 3, removing y and B and adding 1 unit turns dbbbrr into dbbbr.
TEST(ScreenColorRuns, EditsColourAsTheControlDoes) {
  struct Case {
    const char* name;
    std::size_t position, removed, added;
    const char* letters;
  };
  const Case cases[] = {
      {"TypedAfterBlueIsBlue", 2, 0, 2, "dbbbbbrr"},
      {"TypedAtEndIsRed", 6, 0, 1, "dbbbrrr"},
      {"TypedAtStartTakesFirstColour", 0, 0, 1, "ddbbbrr"},
      {"TypedAfterDefaultIsDefault", 1, 0, 1, "ddbbbrr"},
      {"DeletingKeepsTheRest", 1, 3, 0, "drr"},
      {"DeletingAll", 0, 6, 0, ""},
      {"ReplacingTakesFirstReplacedColour", 3, 2, 1, "dbbbr"},
      {"ReplacingAcrossRuns", 0, 5, 2, "ddr"},
      {"PastTheEndIsTheEnd", 99, 0, 1, "dbbbrrr"},
  };
  for (const Case& c : cases) {
    ScreenColorRuns runs = Example();
    runs.Replace(c.position, c.removed, c.added);
    EXPECT_EQ(Letters(runs), c.letters) << c.name;
    // The runs stay in their normal form: starts strictly increase, and neighbouring runs never
    // share a colour, so equal colours must have been merged.
    for (std::size_t i = 1; i < runs.Runs().size(); ++i) {
      EXPECT_LT(runs.Runs()[i - 1].start, runs.Runs()[i].start) << c.name;
      EXPECT_NE(runs.Runs()[i - 1].color, runs.Runs()[i].color) << c.name << ": neighbours merge";
    }
  }
}

TEST(ScreenColorRuns, EmptyTextTakesTheDefault) {
  // With no runs and no text, the colour given to the constructor applies, both when read and for
  // inserted units.
  ScreenColorRuns runs({}, 0, kRed);
  EXPECT_EQ(runs.ColorAt(0), kRed);
  runs.Replace(0, 0, 3);
  EXPECT_EQ(runs.Length(), 3u);
  EXPECT_EQ(runs.ColorAt(2), kRed);
}

TEST(ScreenColorRuns, RunsWithinARange) {
  const ScreenColorRuns runs = Example();
  std::string seen;
  // The range 2..5 clips the runs: the blue run 1..4 gives 2+2, and the red run 4..6 gives 4+1,
  // because the end 5 is exclusive.
  runs.ForEachRun(2, 5, [&](std::size_t start, std::size_t length, ColorRef color) {
    seen.append(std::to_string(start)).append("+").append(std::to_string(length)).append(color == kBlue ? "b " : "r ");
  });
  EXPECT_EQ(seen, "2+2b 4+1r ");
}

}  // namespace
