// The pointer in the box, over the fake backend (ASCII 6 px, lines 13 px): presses counted into
// clicks, the middle button's paste, auto-scroll while a drag is held past an edge, the wheel,
// and dragging the selection to move or copy it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BoxEditor.h"
#include "BoxHost.h"
#include "BoxPointer.h"
#include "CodePage.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "KeyTable.h"
#include "RichEditControl.h"

namespace {

using box::BoxPointer;
using namespace testing_fakes;
using Button = BoxPointer::Button;

// The fake measurer's line height and narrow width, which every position below is built from.
constexpr double kLine = FakeMeasurer::kLineHeight;
constexpr double kChar = FakeMeasurer::kNarrow;

// The x just right of the boundary after n ASCII characters; the middle of row r.
double After(int n) { return n * kChar + 1; }
// The middle of row r: Row(0) = 6.5 px.
double Row(int r) { return r * kLine + kLine / 2; }

// The pointer over a view of 60 x 39 px unless told: ten ASCII characters a line, three lines.
class BoxPointerTest : public ::testing::Test {
 protected:
  // EditorAndView holds the editor and view together; editor_ and view_ point into it, and the
  // pointer drives them and talks to host_. Append adds to control_'s current text, so callers
  // empty it before showing again.
  void Show(std::string_view bytes, double width = 60, double height = 39) {
    Close();
    Append(control_, bytes, kDefault);
    box_.emplace(control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese), measurer_, viewHost_);
    editor_ = &box_->editor;
    view_ = &box_->view;
    view_->Resize(width, height);
    view_->SetFocused(true);
    pointer_.emplace(*editor_, *view_, host_);
    // 500 ms between presses is the limit for counting clicks, as the "too slow" case at 501
    // shows.
    pointer_->SetClickRules({500, 4, 4}, 3);
  }
  // The pointer goes before the editor and view it drives.
  void Close() {
    // The pointer goes first, then the box, and the raw pointers are cleared so no test reaches a
    // destroyed editor or view.
    pointer_.reset();
    box_.reset();
    editor_ = nullptr;
    view_ = nullptr;
  }
  void Press(double x, double y, box::KeyModifiers modifiers = box::kNoModifier) {
    // 1000 ms after the last press, past the 500 ms limit, so no two presses combine.
    time_ += 1000;  // far from the last press: a single click
    pointer_->Press(Button::kLeft, x, y, time_, modifiers);
  }
  // A press and a release at the same spot, with no movement between them.
  void Click(double x, double y, box::KeyModifiers modifiers = box::kNoModifier) {
    Press(x, y, modifiers);
    pointer_->Release(x, y, modifiers);
  }
  std::pair<std::size_t, std::size_t> Selection() const {
    return {std::min(editor_->Anchor(), editor_->Caret()), std::max(editor_->Anchor(), editor_->Caret())};
  }
  std::string Text() const { return control_.Text(); }

  box::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost viewHost_;
  FakeBoxHost host_;
  // Optional, so each Show can build the editor and view again in place.
  std::optional<EditorAndView> box_;
  box::BoxEditor* editor_ = nullptr;
  box::BoxView* view_ = nullptr;
  std::optional<BoxPointer> pointer_;
  std::int64_t time_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Clicks

struct ClickCase {
  const char* what;
  // Each press at (time in ms, x), released where pressed; all on row 0.
  std::vector<std::pair<std::int64_t, double>> presses;  // time, x, on row 0
  std::pair<std::size_t, std::size_t> selection;
};

// In "one two" position 5 lies in the word 4..7 and the paragraph is 0..7. Presses 300 ms apart
// combine; 501 ms apart do not; a fourth quick press places the caret again. After(1) and After(5)
// are 24 px apart, too far, while presses 4 px apart still combine.
TEST_F(BoxPointerTest, PressesCountIntoSingleDoubleAndTripleClicks) {
  const ClickCase cases[] = {
      {"one press places the caret", {{0, After(5)}}, {5, 5}},
      {"two quick presses select a word", {{0, After(5)}, {300, After(5)}}, {4, 7}},
      {"three select the paragraph", {{0, After(5)}, {300, After(5)}, {600, After(5)}}, {0, 7}},
      {"a fourth starts again", {{0, After(5)}, {100, After(5)}, {200, After(5)}, {300, After(5)}}, {5, 5}},
      {"too slow is two single clicks", {{0, After(5)}, {501, After(5)}}, {5, 5}},
      {"too far is two single clicks", {{0, After(1)}, {100, After(5)}}, {5, 5}},
      {"near enough still counts", {{0, After(5) - 2}, {100, After(5) + 2}}, {4, 7}},
  };
  for (const ClickCase& c : cases) {
    // Resets control_'s own selection before the box is built over it.
    control_.SetSelection(0, 0);
    Show("one two", 120);
    for (const auto& [time, x] : c.presses) {
      pointer_->Press(Button::kLeft, x, Row(0), time, box::kNoModifier);
      pointer_->Release(x, Row(0), box::kNoModifier);
    }
    EXPECT_EQ(Selection(), c.selection) << c.what;
    // Closed and emptied so the next case starts from "one two" alone.
    Close();
    control_.SetSelection(0, -1);
    control_.ReplaceSelection("");
  }
}

TEST_F(BoxPointerTest, AToolkitsDoubleClickReportCountsAsTheSecondClick) {
  Show("one two", 120);
  // The toolkit's double-click report stands in for the second press, so it makes the word
  // selection 4..7, and the press at 100 ms then counts as the third click.
  pointer_->Press(Button::kLeft, After(5), Row(0), 0, box::kNoModifier);
  pointer_->Release(After(5), Row(0), box::kNoModifier);
  pointer_->DoubleClick(After(5), Row(0), 0);  // in place of the second press
  pointer_->Release(After(5), Row(0), box::kNoModifier);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{7}));
  pointer_->Press(Button::kLeft, After(5), Row(0), 100, box::kNoModifier);
  pointer_->Release(After(5), Row(0), box::kNoModifier);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{7})) << "then a triple click";
  // Here the second press has already made the double click; the report at the same time is not
  // counted again, so the selection stays the word 0..3.
  pointer_->Press(Button::kLeft, After(1), Row(0), 1000, box::kNoModifier);
  pointer_->Press(Button::kLeft, After(1), Row(0), 1100, box::kNoModifier);
  pointer_->DoubleClick(After(1), Row(0), 1100);  // after the second press
  pointer_->Release(After(1), Row(0), box::kNoModifier);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{3})) << "a double click reported twice";
}

TEST_F(BoxPointerTest, ThePlatformsClickRulesSayWhetherADoubleClickTakesTheSpacesAfter) {
  // In "one two  x" the word at 5 is 4..7; when the rules take the spaces after it, the two spaces
  // are added, giving 4..9.
  for (const bool takesSpaces : {false, true}) {
    Show("one two  x", 120);
    pointer_->SetClickRules({500, 4, 4, takesSpaces}, 4);
    pointer_->Press(Button::kLeft, After(5), Row(0), 0, box::kNoModifier);
    pointer_->Press(Button::kLeft, After(5), Row(0), 100, box::kNoModifier);
    pointer_->Release(After(5), Row(0), box::kNoModifier);
    EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{takesSpaces ? 9u : 7u})) << takesSpaces;
    Close();
    control_.SetSelection(0, -1);
    control_.ReplaceSelection("");
  }
}

TEST_F(BoxPointerTest, MiddleButtonPastesThePrimarySelectionWhereItIsPressed) {
  Show("one two");
  host_.primary = std::u16string(u"X");  // (assigning the literal trips a false GCC 12 warning)
  // The middle button pastes the primary selection at the press, position 3, with no release
  // needed.
  pointer_->Press(Button::kMiddle, After(3), Row(0), 0, box::kNoModifier);
  EXPECT_EQ(Text(), "oneX two");
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll

std::string Lines(int count) {
  // count lines of the form "line i", each ended by a newline.
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(BoxPointerTest, ADragHeldPastTheBottomForThreeSecondsSelectsToTheEndOfThreeHundredLines) {
  // 300 lines in a 260 px view: 20 lines show at a time.
  Show(Lines(300), 120, 13 * 20);
  Press(After(2), Row(0));
  const double below = view_->Height() + 30;
  // Held 30 px below the bottom, the pointer starts the host's auto-scroll timer.
  pointer_->Move(After(2), below);
  ASSERT_TRUE(host_.timerRunning);
  // One tick per timer interval for 3000 ms; by then the caret has reached the end while the
  // anchor stays at the press, 2.
  for (int elapsed = 0; elapsed < 3000; elapsed += host_.timerInterval) pointer_->AutoScrollTick();
  EXPECT_EQ(editor_->Caret(), control_.Length());
  EXPECT_EQ(editor_->Anchor(), 2u);
  pointer_->Release(After(2), below, box::kNoModifier);
  EXPECT_FALSE(host_.timerRunning) << "releasing the button stops the timer";
}

TEST_F(BoxPointerTest, AutoScrollGoesFasterTheFartherThePointerAndStopsInside) {
  // Presses at the top, holds the pointer pastBottom px below the view for a number of ticks, and
  // returns how many paragraphs the top moved; it then closes and empties the text for the next
  // call.
  const auto linesScrolledIn = [&](double pastBottom, int ticks) {
    Show(Lines(300), 120, 13 * 20);
    Press(After(2), Row(0));
    pointer_->Move(After(2), view_->Height() + pastBottom);
    const std::size_t before = control_.Paragraphs().ParagraphAt(view_->PositionAt(0, 0));
    for (int i = 0; i < ticks; ++i) pointer_->AutoScrollTick();
    const std::size_t scrolled = control_.Paragraphs().ParagraphAt(view_->PositionAt(0, 0)) - before;
    pointer_->Release(After(2), Row(0), box::kNoModifier);
    Close();
    control_.SetSelection(0, -1);
    control_.ReplaceSelection("");
    return scrolled;
  };
  const std::size_t near = linesScrolledIn(2, 10);
  const std::size_t far = linesScrolledIn(40, 10);
  EXPECT_GT(near, 0u);
  // Held 40 px out, the view scrolls more than three times as far in the same ticks as 2 px out.
  EXPECT_GT(far, 3 * near);
  EXPECT_GT(BoxPointer::AutoScrollSpeed(20), BoxPointer::AutoScrollSpeed(5));

  Show(Lines(300), 120, 13 * 20);
  Press(After(2), Row(0));
  // Above the top edge also runs the timer; coming back to row 3 stops it.
  pointer_->Move(After(2), -20);
  EXPECT_TRUE(host_.timerRunning) << "past the top edge too";
  pointer_->Move(After(2), Row(3));
  EXPECT_FALSE(host_.timerRunning) << "back inside, the timer stops";
}

// ---------------------------------------------------------------------------------------------
// Wheel

TEST_F(BoxPointerTest, WheelStepsAddUpToNotchesAndScrollLines) {
  // 100 lines in a 130 px view: ten lines show.
  Show(Lines(100), 120, 13 * 10);
  editor_->SetCaret(0, false);
  const auto topParagraph = [&] { return control_.Paragraphs().ParagraphAt(view_->PositionAt(0, 0)); };
  // Wheel deltas add up to whole notches of 120: two thirds of a notch scroll nothing, the third
  // step completes it and scrolls 3 lines.
  pointer_->Wheel(-40, 120, 3);
  pointer_->Wheel(-40, 120, 3);
  EXPECT_EQ(topParagraph(), 0u) << "two thirds of a notch";
  pointer_->Wheel(-40, 120, 3);
  EXPECT_EQ(topParagraph(), 3u);
  // Two notches at 3 lines scroll 6 more, to 9; lines set to 0 scroll a page, the ten lines shown,
  // to 19; a positive notch goes back 3, to 16.
  pointer_->Wheel(-240, 120, 3);
  EXPECT_EQ(topParagraph(), 9u);
  pointer_->Wheel(-120, 120, 0);
  EXPECT_EQ(topParagraph(), 19u) << "a page: the lines the view shows";
  pointer_->Wheel(120, 120, 3);
  EXPECT_EQ(topParagraph(), 16u);
  EXPECT_EQ(editor_->Caret(), 0u) << "the caret stays";
}

// ---------------------------------------------------------------------------------------------
// Dragging the selection

TEST_F(BoxPointerTest, DraggingTheSelectionMovesItInOneUndoStep) {
  Show("one two three", 120);
  // The red colour is set on control_'s selection of "one " before the editor selects the same
  // range.
  control_.SetSelection(0, 4);  // "one "
  control_.SetSelectionColor(kRed);
  editor_->Select(0, 4);
  // The press falls inside the selection, so moving and releasing drag it; the drop goes where the
  // button is released, After(13), the end of the text.
  Press(After(1), Row(0));
  pointer_->Move(After(9), Row(0));
  pointer_->Release(After(13), Row(0), box::kNoModifier);
  EXPECT_EQ(Text(), "two threeone ");
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{9}, std::size_t{13})) << "the moved text stays selected";
  // The moved text takes the colour at position 8, before it, not its red.
  EXPECT_EQ(control_.ColorAt(9), control_.ColorAt(8)) << "it takes the colour before it, as inserted text does";
  // One Undo restores both the text and the red, and nothing is left to undo.
  editor_->Undo();
  EXPECT_EQ(Text(), "one two three");
  EXPECT_EQ(control_.ColorAt(0), kRed) << "and comes back in its own";
  EXPECT_FALSE(editor_->CanUndo());
}

TEST_F(BoxPointerTest, CtrlDraggingTheSelectionCopiesIt) {
  Show("one two", 120);
  editor_->Select(4, 7);
  // The press falls inside "two" (4..7); Control held at release copies it to 0 instead of moving
  // it, and the copy is selected.
  Press(After(5), Row(0));
  pointer_->Move(After(1), Row(0));
  pointer_->Release(After(0), Row(0), box::kControl);
  EXPECT_EQ(Text(), "twoone two");
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{3}));
}

TEST_F(BoxPointerTest, AClickOnTheSelectionWithoutMovingPlacesTheCaret) {
  Show("one two", 120);
  // A press and release inside the selection with no move between them collapse it to the caret at
  // the click, 2.
  editor_->Select(0, 7);
  Click(After(2), Row(0));
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{2}));
  EXPECT_EQ(Text(), "one two");
}

TEST_F(BoxPointerTest, DroppingTheSelectionOnItselfChangesNothing) {
  Show("one two", 120);
  editor_->Select(0, 3);
  Press(After(1), Row(0));
  // Row(0) + 5 = 11.5 px is still row 0, so the release lands inside the selection: no edit and
  // nothing to undo.
  pointer_->Move(After(2), Row(0) + 5);
  pointer_->Release(After(2), Row(0), box::kNoModifier);
  EXPECT_EQ(Text(), "one two");
  EXPECT_FALSE(editor_->CanUndo());
}

TEST_F(BoxPointerTest, TheSelectionDraggedOutGoesToTheHost) {
  Show("one two", 120);
  // With the host's outcome set to moved, dragging past the top hands "one " to the host, removes
  // it from the text and ends the drag.
  editor_->Select(0, 4);
  host_.dragOutcome = box::BoxHost::DragOutcome::kMoved;
  Press(After(1), Row(0));
  pointer_->Move(After(1), -10);
  EXPECT_EQ(host_.draggedOut, u"one ");
  EXPECT_EQ(Text(), "two") << "moved to the other program";
  EXPECT_FALSE(pointer_->Dragging());
}

}  // namespace
