// The box's view without a toolkit, over a fake measurer (ASCII 6 px, ideographs 12 px, lines
// 13 px, tab stops every 48 px), a recording painter and a counting host: mouse, keys, editing,
// clipboard text, painting, focus and scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "BoxController.h"
#include "BoxEditor.h"
#include "BoxView.h"
#include "LayoutCache.h"
#include "MouseSelection.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "TextSource.h"

namespace {

using sys::CodePage;
using sys::CodePageId;
using sys::ColorRef;
using box::BoxCommand;
using box::BoxEditor;
using box::BoxView;
using box::RichEditControl;
// The caret's motions, as the controller runs them.
using Motion = BoxCommand;
using namespace testing_fakes;

// Builds the text box from its parts over one control, drives it as a user or a program would, and
// checks byte offsets, selections, scroll positions and the calls a paint makes. The fixture owns
// the control; Show builds the layout cache, editor, view, mouse selection and controller in that
// order, each holding references to parts built before it. Close, or the next Show or Reset, tears
// the parts down in the reverse order. Offsets count bytes of the control's double-byte text, and
// the view's scroll position is read as PositionAt(0, 0), the first byte of the top row shown.
// Every expected x or top is built from the fake measurer's sizes.
constexpr double kLine = FakeMeasurer::kLineHeight;

// The middle of row r, for the mouse.
double Row(int r) { return r * kLine + kLine / 2; }

// Holds one control and, between Show and Close, one set of parts over it; tests reach the parts
// through Show's references or the members below.
class BoxViewTest : public ::testing::Test {
 protected:
  // A fresh, empty control (and no view yet), with the given text limit; call before Load.
  void Reset(std::size_t limit = RichEditControl::kDefaultTextLimit) {
    Close();  // the parts observe the control until they go
    // kDefault is the colour given to text loaded without one; the limit caps the control's bytes,
    // and tests pass 4, 6 or 10 to reach it.
    control_ = std::make_unique<RichEditControl>(kDefault, limit);
  }
  // Appends after what is already loaded, in the given colour, so successive calls build several
  // colour runs; a double-byte character may be split over two calls, as
  // PaintsEachLineInItsColourRuns does.
  void Load(std::string_view bytes, ColorRef color = kDefault) { Append(*control_, bytes, color); }
  // The view over what was loaded; 60 px holds ten ASCII characters, 39 px three lines.
  // The editor and the view over what was loaded, put together as a backend does; 60 px holds ten
  // ASCII characters, 39 px three lines.
  struct Shown {
    BoxEditor& editor;
    BoxView& view;
  };
  // At 60 px a row also holds five 12 px ideographs.
  Shown Show(double width = 60, double height = 39) {
    // Without this, the assignments below would free the old layout while the old editor and view
    // still referred to it.
    Close();
    // Every double-byte sequence the tests load, paste or expect is read in this code page.
    const CodePage& codePage = CodePage::Get(CodePageId::kTraditionalChinese);
    // Each part takes references to the parts made before it, which is why Close drops them in the
    // reverse order.
    layout_ = std::make_unique<box::LayoutCache>(*control_, codePage, measurer_);
    editor_ = std::make_unique<BoxEditor>(*control_, codePage, *layout_);
    view_ = std::make_unique<BoxView>(*editor_, *layout_, measurer_, host_);
    mouse_ = std::make_unique<box::MouseSelection>(*editor_, *view_);
    controller_ = std::make_unique<box::BoxController>(*editor_, *view_, boxHost_);
    // Wraps the rows at this width before any test call, so positions and carets are defined from
    // the start.
    view_->Resize(width, height);
    // Focus is on so that carets and selections paint;
    // SelectionIsPaintedOnlyWhileFocusedOrAskedFor turns it off to see neither.
    view_->SetFocused(true);
    // The references stay valid until the next Show, Close or Reset.
    return {*editor_, *view_};
  }
  // Each part goes before what it watches or uses.
  void Close() {
    controller_.reset();
    mouse_.reset();
    view_.reset();
    editor_.reset();
    layout_.reset();
  }
  void Move(Motion motion, bool extend) {
    // Relies on each extending command sitting this many values past its plain motion in
    // BoxCommand; with extend the motion's value is shifted by kExtendCharacterLeft's value.
    const int extended = static_cast<int>(BoxCommand::kExtendCharacterLeft);
    controller_->Execute(extend ? static_cast<BoxCommand>(static_cast<int>(motion) + extended) : motion);
  }
  RecordingPainter Paint() {
    // A fresh recorder each time, so a test sees the calls of one paint only.
    RecordingPainter painter;
    view_->Paint(painter);
    return painter;
  }
  // Press and release at one point; clicks 2 and 3 are a double and a triple click, and extend
  // acts as Shift held down.
  void Click(double x, double y, int clicks = 1, bool extend = false) {
    mouse_->Press(x, y, clicks, extend);
    mouse_->Release();
  }
  std::string Text() const { return control_->Text(); }
  // The view's selection, and the control's, which must be the same.
  std::pair<std::size_t, std::size_t> Selection() const {
    // EXPECT fails the test but still returns; the control keeps start at or before end while the
    // anchor may lie past the caret, hence min and max.
    EXPECT_EQ(control_->SelectionStart(), std::min(editor_->Anchor(), editor_->Caret()));
    EXPECT_EQ(control_->SelectionEnd(), std::max(editor_->Anchor(), editor_->Caret()));
    return {control_->SelectionStart(), control_->SelectionEnd()};
  }
  std::u16string Selected() const {
    // One UTF-16 unit per selected byte; Text writes the decoded units, returns how many, and the
    // string is cut to that count.
    std::u16string text(editor_->SelectionBytes(), u'\0');
    text.resize(editor_->Selection().Text(text.data()));
    return text;
  }

  // Made here so tests that never call Reset still have an empty control; declared first, it is
  // destroyed last.
  std::unique_ptr<RichEditControl> control_ = std::make_unique<RichEditControl>(kDefault);
  FakeMeasurer measurer_;
  // Counts repaints the view asks for; tests compare the count before and after a command.
  CountingHost host_;
  FakeBoxHost boxHost_;
  // Null until Show; members are destroyed in reverse declaration order, so even without Close the
  // controller goes first and the control after every part.
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<BoxEditor> editor_;
  std::unique_ptr<BoxView> view_;
  std::unique_ptr<box::MouseSelection> mouse_;
  std::unique_ptr<box::BoxController> controller_;
};

// "hello world\nsecond line" at 60 px: rows "hello " [0,6), "world" [6,11), "second " [12,19),
// "line" [19,23).
constexpr std::string_view kTwoParagraphs = "hello world\nsecond line";

TEST_F(BoxViewTest, ClickPlacesTheCaret) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show(60, 52);
  struct Case {
    const char* name;
    double x, y;
    std::size_t caret;
    double caretX, caretTop;
  };
  // Columns are 6 px: x 13 is in the third character (12 to 18), nearer its left edge, so the
  // caret goes before it at 2 and x 12; x 16 is nearer the right, so 3 at 18. Byte 6 both ends row
  // 0 and starts row 1: a click past row 0's end shows it at x 36 on row 0, one at row 1's start
  // at x 0 on row 1.
  const Case cases[] = {
      {"InAWord", 13, Row(0), 2, 12, 0},
      {"LeftHalfOfACharacter", 14, Row(0), 2, 12, 0},
      {"RightHalfOfACharacter", 16, Row(0), 3, 18, 0},
      {"LeftOfTheText", -5, Row(2), 12, 0, 2 * kLine},
      {"PastAWrappedLinesEnd", 100, Row(0), 6, 36, 0},
      {"StartOfAWrappedLine", 0, Row(1), 6, 0, kLine},
      {"PastAParagraphsEnd", 100, Row(1), 11, 30, kLine},
      {"LastLine", 20, Row(3), 22, 18, 3 * kLine},
      {"BelowTheText", 10, 500, 21, 12, 3 * kLine},
  };
  // BelowTheText: y 500 is taken as the last row, "line" from 19, and x 10 lies in the right half
  // of its second character (6 to 12), so 19 + 2 = 21 at x 12.
  for (const Case& c : cases) {
    Click(c.x, c.y);
    EXPECT_EQ(editor.Caret(), c.caret) << c.name;
    EXPECT_FALSE(editor.HasSelection()) << c.name;
    EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret)) << c.name;
    const BoxView::CaretBox box = view.CaretRectangle();
    EXPECT_EQ(box.x, c.caretX) << c.name;
    EXPECT_EQ(box.top, c.caretTop) << c.name;
    EXPECT_EQ(box.height, kLine) << c.name;
    const RecordingPainter painter = Paint();
    ASSERT_EQ(painter.carets.size(), 1u) << c.name;
    EXPECT_EQ(painter.carets[0].x, c.caretX) << c.name;
    EXPECT_EQ(painter.carets[0].top, c.caretTop) << c.name;
  }
}

TEST_F(BoxViewTest, ShiftClickAndDragExtendTheSelection) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show(60, 52);
  Click(13, Row(0));
  // Shift-click past row 1's end moves only the caret, to 11; the anchor stays at the earlier
  // click's 2.
  Click(100, Row(1), 1, true);
  EXPECT_EQ(editor.Anchor(), 2u);
  EXPECT_EQ(editor.Caret(), 11u);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{11}));
  Click(0, Row(0), 1, true);
  EXPECT_EQ(editor.Anchor(), 2u) << "the anchor stays where the selection began";
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{2}));

  // A plain press starts a new selection, anchor 0; x 18 on row 1 is the boundary after "wor", so
  // the caret goes to 6 + 3 = 9.
  mouse_->Press(0, Row(0), 1, false);
  mouse_->Drag(18, Row(1));
  mouse_->Release();
  EXPECT_EQ(editor.Anchor(), 0u);
  EXPECT_EQ(editor.Caret(), 9u);
  EXPECT_EQ(Selected(), u"hello wor");
}

TEST_F(BoxViewTest, DraggingToAWrappedRowsStartPutsTheCaretOnThatRow) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show(60, 52);
  mouse_->Press(13, Row(0), 1, false);
  // Row 1 at x 0 and row 0 past its end name the same byte 6; the view keeps the row the drag
  // reached, so the caret shows at (0, 13) here and at (36, 0) below.
  mouse_->Drag(0, Row(1));
  mouse_->Release();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{6}));
  EXPECT_EQ(view.CaretRectangle().top, kLine);
  EXPECT_EQ(view.CaretRectangle().x, 0);
  mouse_->Press(13, Row(0), 1, false);
  mouse_->Drag(100, Row(0));
  mouse_->Release();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{6}));
  EXPECT_EQ(view.CaretRectangle().top, 0) << "dragged past the first row's end: the caret stays on it";
  EXPECT_EQ(view.CaretRectangle().x, 36);
}

TEST_F(BoxViewTest, DraggingAfterADoubleOrTripleClickExtendsByWordsOrParagraphs) {
  Load("one two three four\nfive\nsix");
  auto [editor, view] = Show(200, 39);
  // x 30 is the 'w' of "two" (30 to 36), so the double click selects [4,7).
  mouse_->Press(30, Row(0), 2, false);  // on "two"
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{7}));
  // x 55 lies in the 'h' (54 to 60) of "three"; the drag extends by whole words, to the end of
  // "three" at 13.
  mouse_->Drag(55, Row(0));  // on the h of "three"
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{13}));
  // Dragging before the first word turns the selection round: the anchor moves to that word's end
  // 7 and the caret to the start of "one".
  mouse_->Drag(2, Row(0));  // back on "one"
  EXPECT_EQ(editor.Anchor(), 7u);
  EXPECT_EQ(editor.Caret(), 0u);
  mouse_->Release();
  // A triple click on row 1 selects "five" [19,23) without its line break; dragging to "six"
  // extends by whole paragraphs, to 27.
  mouse_->Press(10, Row(1), 3, false);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{19}, std::size_t{23}));
  mouse_->Drag(5, Row(2));
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{19}, std::size_t{27}));
  mouse_->Release();
}

TEST_F(BoxViewTest, ShiftKeysExtendAndPlainKeysCollapse) {
  Load("abcdef");
  auto [editor, view] = Show();
  editor.SetCaret(2, false);
  Move(Motion::kCharacterRight, true);
  Move(Motion::kCharacterRight, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{4}));
  // With a selection, plain Left only collapses it; it does not also step one character.
  Move(Motion::kCharacterLeft, false);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{2})) << "Left collapses to the selection's start";
  editor.Select(1, 4);
  Move(Motion::kCharacterRight, false);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{4})) << "Right collapses to its end";
  editor.SelectAll();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{6}));
  // From 0, extending to the document's end gives [0,6), the same span as SelectAll.
  Move(Motion::kDocumentStart, false);
  Move(Motion::kDocumentEnd, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{6}));
}

TEST_F(BoxViewTest, DoubleClickSelectsAWord) {
  struct Case {
    const char* name;
    std::string bytes;
    double x, y;
    std::size_t start, end;
  };
  // "Spaces": x 20 is the second of three spaces (18 to 24), and the run [2,5) is a word alone.
  // "Ideographs": x 14 is in the second 12 px ideograph, and the run of ideographs [0,4) is one
  // word without the space; with "abc" right after, x 28 (24 to 30) selects only [4,7). Five
  // ideographs fill a 60 px row, so the question mark wraps; x 26 is on the full stop [4,6). The
  // long word's rows are [0,10), [10,20), [20,30); a click on any of them gives [0,26).
  const Case cases[] = {
      {"Word", std::string(kTwoParagraphs), 8, Row(1), 6, 11},
      {"FirstWord", std::string(kTwoParagraphs), 1, Row(0), 0, 5},
      {"Spaces", "ab   cd", 20, Row(0), 2, 5},
      {"PastTheParagraphsEndTheLastWord", std::string(kTwoParagraphs), 100, Row(1), 6, 11},
      {"Ideographs", "\xA4\xA4\xA4\xE5 abc", 14, Row(0), 0, 4},
      {"LatinAfterIdeographs", "\xA4\xA4\xA4\xE5" "abc", 28, Row(0), 4, 7},
      {"PunctuationIsNotPartOfTheWord", "abc, de", 2, Row(0), 0, 3},
      // 中文。第二？: the wide full stop and question mark end a run of ideographs.
      {"IdeographsBeforeAFullStop", "\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47\xA1\x48", 6, Row(0), 0, 4},
      {"IdeographsAfterAFullStop", "\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47\xA1\x48", 42, Row(0), 6, 10},
      {"TheFullStopAlone", "\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47\xA1\x48", 26, Row(0), 4, 6},
      // A word longer than a line, broken by character: all of it, from any of its lines.
      {"LongWordFromItsSecondLinesMiddle", "abcdefghijklmnopqrstuvwxyz end", 8, Row(1), 0, 26},
      {"LongWordFromItsSecondLinesStart", "abcdefghijklmnopqrstuvwxyz end", 1, Row(1), 0, 26},
      {"LongWordFromItsThirdLinesStart", "abcdefghijklmnopqrstuvwxyz end", 1, Row(2), 0, 26},
      {"IdeographsFromTheirSecondLinesStart", "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4 x", 1, Row(1), 0, 14},
  };
  for (const Case& c : cases) {
    // Each case builds its own control and parts, so no selection carries over.
    Reset();
    Load(c.bytes);
    auto [editor, view] = Show();
    Click(c.x, c.y, 2);
    EXPECT_EQ(Selection(), std::make_pair(c.start, c.end)) << c.name;
    EXPECT_EQ(editor.Anchor(), c.start) << c.name;
    EXPECT_EQ(editor.Caret(), c.end) << c.name;
  }
}


// Windows' convention, as its backend chooses it: the word and the spaces after it, within its paragraph.
TEST_F(BoxViewTest, DoubleClickTakesTheSpacesAfterTheWordWhereThePlatformDoes) {
  // A word takes the spaces after it but not a line break; a run of spaces still selects alone,
  // punctuation ends the word with no space taken, and after ideographs the space comes along,
  // [0,5).
  const struct {
    const char* name;
    std::string_view bytes;
    double x;
    std::size_t start, end;
  } cases[] = {
      {"WordAndSpaces", "ab  cd", 7, 0, 4},
      {"LastWordHasNone", "ab  cd", 27, 4, 6},
      {"NotPastTheLineBreak", "ab  \ncd", 3, 0, 4},
      {"SpacesAlone", "ab  cd", 15, 2, 4},
      {"PunctuationStops", "ab, cd", 3, 0, 2},
      {"Ideographs", "\xA4\xA4\xA4\xE5 abc", 3, 0, 5},
  };
  for (const auto& c : cases) {
    Reset();
    Load(c.bytes);
    auto [editor, view] = Show();
    // Set after Show, on this Show's mouse selection, before the double click.
    mouse_->SetWordTakesSpacesAfter(true);
    Click(c.x, Row(0), 2);
    EXPECT_EQ(Selection(), std::make_pair(c.start, c.end)) << c.name;
  }
}
TEST_F(BoxViewTest, TripleClickSelectsTheClickedParagraphUpToItsLineBreak) {
  // "two two two two" wraps into "two two " [4,12) and "two two" [12,19).
  Load("one\ntwo two two two\nthree");
  auto [editor, view] = Show();
  struct Case {
    double y;
    std::size_t start, end;
  };
  // "two two two two" spans rows 1 and 2; a triple click on either selects the whole paragraph
  // [4,19), and on row 0 just "one".
  for (const Case& c : {Case{Row(0), 0, 3}, Case{Row(1), 4, 19}, Case{Row(2), 4, 19}}) {
    Click(10, c.y, 3);
    EXPECT_EQ(Selection(), std::make_pair(c.start, c.end)) << "row at " << c.y;
  }
  EXPECT_EQ(Selected(), u"two two two two");
  // The top row is now text row 1, so the third row shown is text row 3, "three" at [20,25).
  view.ScrollLines(1);
  Click(5, Row(2), 3);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{20}, std::size_t{25}));
}

TEST_F(BoxViewTest, CharacterMotionsStepOverWholeCharacters) {
  // a 中 乙 (its trail byte is an A) b, a line break, then xy
  Load("a\xA4\xA4\xA4\x41" "b\nxy");
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  // From 3 one step right goes to 5, over the whole second double-byte character; the text's end 9
  // is never passed.
  const std::vector<std::size_t> rightward{1, 3, 5, 6, 7, 8, 9, 9};
  for (std::size_t expected : rightward) {
    Move(Motion::kCharacterRight, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
  // Leftward from 5 the caret lands at 3, not 4: the trail byte that alone reads as 'A' is never a
  // stop.
  const std::vector<std::size_t> leftward{8, 7, 6, 5, 3, 1, 0, 0};
  for (std::size_t expected : leftward) {
    Move(Motion::kCharacterLeft, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
}

TEST_F(BoxViewTest, LineStartAndEndAreThoseOfTheVisualLine) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show(60, 52);
  // 8 is on row 1, [6,11), so Home gives 6 and End 11.
  editor.SetCaret(8, false);
  Move(Motion::kLineStart, false);
  EXPECT_EQ(editor.Caret(), 6u);
  Move(Motion::kLineEnd, false);
  EXPECT_EQ(editor.Caret(), 11u);
  editor.SetCaret(2, false);
  Move(Motion::kLineEnd, false);
  EXPECT_EQ(editor.Caret(), 6u);
  EXPECT_EQ(view.CaretRectangle().top, 0) << "at the end of the first row, not the start of the second";
  EXPECT_EQ(view.CaretRectangle().x, 36);
  Move(Motion::kLineStart, false);
  EXPECT_EQ(editor.Caret(), 0u) << "Home from a row's end goes to that row's start";
  editor.SetCaret(15, false);
  // Row 2 is "second " [12,19), so Shift+End from 15 extends to 19, after the space.
  Move(Motion::kLineEnd, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{15}, std::size_t{19}));
}

TEST_F(BoxViewTest, UpAndDownKeepTheColumn) {
  Load("abcdefghij\nab\nabcdefghij");
  auto [editor, view] = Show();
  editor.SetCaret(8, false);
  // From 8 at x 48 on row 0: row 1 "ab" [11,13) ends at x 12, so Down lands at its end 13, yet the
  // next Down returns to x 48 on row 2 [14,24), byte 22; Down on the last row goes to the text's
  // end 24.
  for (std::size_t expected : {13u, 22u, 24u}) {
    Move(Motion::kLineDown, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
  // SetCaret sets a new column, x 48 of row 2; Up mirrors the descent, and Up on the top row goes
  // to 0.
  editor.SetCaret(22, false);
  for (std::size_t expected : {13u, 8u, 0u}) {
    Move(Motion::kLineUp, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
}

TEST_F(BoxViewTest, UpAndDownThroughWrappedLines) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show(60, 52);
  editor.SetCaret(3, false);
  // x 18 (three characters in) kept through rows starting at 6, 12 and 19: 9, 15, 22.
  for (std::size_t expected : {9u, 15u, 22u}) {
    Move(Motion::kLineDown, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
}

TEST_F(BoxViewTest, DocumentStartAndEnd) {
  Load(kTwoParagraphs);
  auto [editor, view] = Show();
  Move(Motion::kDocumentEnd, false);
  EXPECT_EQ(editor.Caret(), 23u);
  // Four rows in a three-row view; byte 6 starts row 1, the top of the last three.
  EXPECT_EQ(view.PositionAt(0, 0), 6u) << "the last three rows show";
  Move(Motion::kDocumentStart, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{23}));
  EXPECT_EQ(view.PositionAt(0, 0), 0u);
}

TEST_F(BoxViewTest, PageDownAndUp) {
  // Ten one-character paragraphs; three rows show, a page moves two.
  Load("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  struct Step {
    Motion motion;
    std::size_t caret, top;
  };
  // Each paragraph is two bytes, so row r starts at 2r; a page moves caret and top two rows, the
  // top stops at 14 (row 7, the last three rows), a PageDown without two rows left goes to the end
  // 19, and from there PageUp lands at 14, the start of row 7, with the top two rows up at 10.
  const Step steps[] = {
      {Motion::kPageDown, 4, 4},  {Motion::kPageDown, 8, 8},   {Motion::kPageDown, 12, 12},
      {Motion::kPageDown, 16, 14}, {Motion::kPageDown, 19, 14}, {Motion::kPageUp, 14, 10},
      {Motion::kPageUp, 10, 6},   {Motion::kPageUp, 6, 2},     {Motion::kPageUp, 2, 0},
      {Motion::kPageUp, 0, 0},
  };
  for (const Step& step : steps) {
    Move(step.motion, false);
    EXPECT_EQ(editor.Caret(), step.caret);
    EXPECT_EQ(view.PositionAt(0, 0), step.top);
  }
}

TEST_F(BoxViewTest, WordMotions) {
  Load("foo bar  baz\nqux \xA4\xA4\xA4\xE5" "abc");
  auto [editor, view] = Show(200, 39);
  editor.SetCaret(0, false);
  // Stops: 4 and 9 at the next words' starts past their spaces, 12 at the paragraph's end, 13
  // after the break, 17 after "qux ", 21 where the ideographs meet "abc", and 24, the end, twice.
  const std::vector<std::size_t> rightward{4, 9, 12, 13, 17, 21, 24, 24};
  for (std::size_t expected : rightward) {
    Move(Motion::kWordRight, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
  const std::vector<std::size_t> leftward{21, 17, 13, 12, 9, 4, 0, 0};
  for (std::size_t expected : leftward) {
    Move(Motion::kWordLeft, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
  Move(Motion::kWordRight, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{4}));
}

// Each edit command is one change of the control, told once, and one repaint: the view does not
// select before it edits.
TEST_F(BoxViewTest, AnEditIsOneChangeAndOneRepaint) {
  // Counts each change the control reports to its watchers.
  struct Counter final : box::RichEditWatcher {
    void Changed(const box::RichEditChange&) override { ++changes; }
    int changes = 0;
  };
  struct Case {
    const char* name;
    void (*command)(BoxEditor&);
  };
  const Case cases[] = {
      {"a typed key", [](BoxEditor& v) { v.Type(u"x"); }},
      {"Backspace", [](BoxEditor& v) { v.DeleteBackward(false); }},
      {"Delete", [](BoxEditor& v) { v.DeleteForward(false); }},
      {"Ctrl+Backspace", [](BoxEditor& v) { v.DeleteBackward(true); }},
      {"a paste", [](BoxEditor& v) { v.Paste(u"pasted"); }},
      {"Undo", [](BoxEditor& v) { v.Undo(); }},
  };
  for (const Case& c : cases) {
    Reset();
    Load("one two three");
    auto [editor, view] = Show(200, 39);
    // 7 is after "two"; the q typed there gives Undo a step and Backspace a character to remove.
    editor.SetCaret(7, false);
    editor.Type(u"q");  // something to undo
    Counter counter;
    // Attached after the setup edit, so only the command's own change is counted.
    control_->AddWatcher(counter);
    const int repaints = host_.repaints;
    c.command(editor);
    EXPECT_EQ(counter.changes, 1) << c.name;
    EXPECT_EQ(host_.repaints - repaints, 1) << c.name;
    // Removed before the counter leaves scope, while the control still holds it.
    control_->RemoveWatcher(counter);
  }
}

// 中文。第二？ : Ctrl+Right and Ctrl+Backspace stop at the wide punctuation.
TEST_F(BoxViewTest, ChinesePunctuationEndsAWordForMotionsAndDeletion) {
  Load("\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47\xA1\x48");
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  // Five ideographs fill a row, so the question mark sits on row 1; the stops fall on each side of
  // the full stop, at 4 and 6, then at 10 and 12.
  for (std::size_t expected : {4u, 6u, 10u, 12u}) {
    Move(Motion::kWordRight, false);
    EXPECT_EQ(editor.Caret(), expected);
  }
  editor.DeleteBackward(true);
  EXPECT_EQ(control_->Text(), "\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47") << "the question mark alone";
  editor.DeleteBackward(true);
  EXPECT_EQ(control_->Text(), "\xA4\xA4\xA4\xE5\xA1\x43") << "then the two ideographs, not the full stop";
}

TEST_F(BoxViewTest, WordMotionsAcrossWrappedLines) {
  // A 26-letter word wraps by character into rows of ten; "end" follows on the third row.
  Load("abcdefghijklmnopqrstuvwxyz end");
  auto [editor, view] = Show();
  // The row breaks at 10 and 20 are not word stops: from any byte inside the word Left goes to 0
  // and Right to 27, past the space to "end".
  for (std::size_t from : {5u, 10u, 15u, 20u, 25u}) {
    editor.SetCaret(from, false);
    Move(Motion::kWordLeft, false);
    EXPECT_EQ(editor.Caret(), 0u) << "from " << from;
    editor.SetCaret(from, false);
    Move(Motion::kWordRight, false);
    EXPECT_EQ(editor.Caret(), 27u) << "from " << from;
  }
  // From 27, where the last loop left the caret, Left goes back over the space to the long word's
  // start.
  Move(Motion::kWordLeft, false);
  EXPECT_EQ(editor.Caret(), 0u);
}

TEST_F(BoxViewTest, BackspaceAndDeleteRemoveWholeCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t caret;
    bool forward, word;
    std::string after;
    std::size_t caretAfter;
  };
  const std::string text = "a\xA4\xA4\xA4\x41" "b";  // a 中 乙 b
  // Caret 5 stands after the trail byte that alone reads as 'A', yet Backspace removes the whole
  // pair [3,5); Ctrl+Backspace over "bar  " takes the trailing spaces too, and Ctrl+Delete from 0
  // takes "foo " with its space.
  const Case cases[] = {
      {"BackspaceALetterTrail", text, 5, false, false, "a\xA4\xA4" "b", 3},
      {"BackspaceADoubleByte", text, 3, false, false, "a\xA4\x41" "b", 1},
      {"BackspaceAtTheStart", text, 0, false, false, text, 0},
      {"DeleteADoubleByte", text, 1, true, false, "a\xA4\x41" "b", 1},
      {"DeleteALetterTrail", text, 3, true, false, "a\xA4\xA4" "b", 3},
      {"DeleteAtTheEnd", text, 6, true, false, text, 6},
      {"BackspaceALineBreak", "ab\ncd", 3, false, false, "abcd", 2},
      {"DeleteALineBreak", "ab\ncd", 2, true, false, "abcd", 2},
      {"BackspaceAWord", "foo bar", 7, false, true, "foo ", 4},
      {"BackspaceAWordAndItsSpaces", "foo bar  ", 9, false, true, "foo ", 4},
      {"DeleteAWordAndTheSpacesAfter", "foo bar", 0, true, true, "bar", 0},
      // 中文中文中文: five to a row; the second row starts at byte 10.
      {"BackspaceAtAWrappedRowsStart", "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5", 10, false, false,
       "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xE5", 8},
  };
  for (const Case& c : cases) {
    Reset();
    Load(c.bytes);
    auto [editor, view] = Show();
    editor.SetCaret(c.caret, false);
    if (c.forward) {
      editor.DeleteForward(c.word);
    } else {
      editor.DeleteBackward(c.word);
    }
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_EQ(editor.Caret(), c.caretAfter) << c.name;
    // An undo step exists exactly when the text changed, so edits at the start or end that remove
    // nothing leave none.
    EXPECT_EQ(editor.CanUndo(), c.after != c.bytes) << c.name;
    if (editor.Undo()) {
      EXPECT_EQ(Text(), c.bytes) << c.name;
    }
  }
}

TEST_F(BoxViewTest, BackspaceDeletesTheSelectionOnly) {
  Load("abcdef");
  auto [editor, view] = Show();
  editor.Select(1, 4);
  // Only the selection [1,4) goes, not the character before it; the caret stays at its start.
  editor.DeleteBackward(false);
  EXPECT_EQ(Text(), "aef");
  EXPECT_EQ(editor.Caret(), 1u);
}

TEST_F(BoxViewTest, EnterInsertsALineBreak) {
  Load("abc", kBlue);
  Load("def", kRed);
  auto [editor, view] = Show();
  editor.SetCaret(3, false);
  // The break goes between blue "abc" and red "def", and the caret moves past it to 4.
  editor.InsertLineBreak();
  EXPECT_EQ(Text(), "abc\ndef");
  EXPECT_EQ(editor.Caret(), 4u);
  EXPECT_EQ(control_->ColorAt(3), kBlue) << "the colour of the character before it";
  // The new break makes a second paragraph, painted on row 1, and the caret moves to that row.
  EXPECT_EQ(control_->Paragraphs().ParagraphCount(), 2u);
  const RecordingPainter painter = Paint();
  EXPECT_EQ(painter.TextOnRow(0), u"abc");
  EXPECT_EQ(painter.TextOnRow(1), u"def");
  EXPECT_EQ(view.CaretRectangle().top, kLine);
  editor.Undo();
  EXPECT_EQ(Text(), "abcdef");
}

TEST_F(BoxViewTest, TypingTakesTheColourBeforeTheCaret) {
  Load("Aaa", kBlue);
  Load("Bbb", kRed);
  auto [editor, view] = Show();
  editor.SetCaret(3, false);
  editor.Type(u"x");
  editor.SetCaret(7, false);
  editor.Type(u"y");
  editor.SetCaret(0, false);
  // At 0 there is no character before, so z takes blue, the colour of the 'A' after it.
  editor.Type(u"z");
  EXPECT_EQ(Text(), "zAaaxBbby");
  EXPECT_EQ(Colors(*control_), (std::vector<ColorRef>{kBlue, kBlue, kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed}));
}

TEST_F(BoxViewTest, TypingAtAParagraphsStartTakesTheLineBreaksColourWhateverRunsCameBefore) {
  // A first line with 3,000 colour changes, ending in green; the next starts blue.
  for (int i = 0; i < 1000; ++i) {
    Load("A", kBlue);
    Load("B", kRed);
    Load("C", kGreen);
  }
  Load("\n", kGreen);
  Load("Axyz", kBlue);
  auto [editor, view] = Show();
  // The assertion makes sure the runs stayed apart, so more than 3000 of them lie before the break
  // at byte 3000.
  ASSERT_GT(control_->ColorRunCount(), 3000u);
  // Byte 3001 opens the second paragraph; q takes the green of the break before it rather than the
  // blue of the 'A' after.
  editor.SetCaret(3001, false);
  editor.Type(u"q");
  EXPECT_EQ(control_->ColorAt(3001), kGreen);
  EXPECT_EQ(control_->ColorAt(3002), kBlue) << "the text after keeps its colour";
  // 3000 is before the break, after the green 'C', so r is green too.
  editor.SetCaret(3000, false);
  editor.Type(u"r");
  EXPECT_EQ(control_->ColorAt(3000), kGreen);
}

TEST_F(BoxViewTest, TypingContinuedIsUndoneInOneStep) {
  Load("text");
  auto [editor, view] = Show();
  editor.SetCaret(4, false);
  // Five keys typed in a row make one undo step; the break and the x after it make two more, hence
  // three undos back to "text".
  for (const char16_t* key : {u" ", u"m", u"o", u"r", u"e"}) editor.Type(key);
  editor.InsertLineBreak();
  editor.Type(u"x");
  EXPECT_EQ(Text(), "text more\nx");
  editor.Undo();
  EXPECT_EQ(Text(), "text more\n");
  editor.Undo();
  EXPECT_EQ(Text(), "text more");
  editor.Undo();
  EXPECT_EQ(Text(), "text");
  EXPECT_FALSE(editor.CanUndo());
  // Redo brings back " more" with the caret at its end, 4 + 5 = 9.
  EXPECT_TRUE(editor.Redo());
  EXPECT_EQ(Text(), "text more");
  EXPECT_EQ(editor.Caret(), 9u);
}

TEST_F(BoxViewTest, UndoingARunTypedAtTheEndLeavesTheViewFilledWithText) {
  // Three rows show; the run typed at the end scrolls the view down past the loaded text.
  struct Case {
    const char* name;
    std::string loaded;
    std::u16string typed;
    std::size_t top;  // the first byte shown after the undo
    int caretRow;
  };
  // "EndsWithALineBreak": ten bytes, six rows, the sixth empty; top 6 is row 3, so rows 3 to 5
  // fill the view with the caret at 10 on the last. "EndsInALine": five rows, top 4 is row 2.
  // "ShorterThanTheView": two rows, top stays 0 and the caret is on row 1.
  const Case cases[] = {
      {"EndsWithALineBreak", "0\n1\n2\n3\n4\n", u"a\nb\nc\nd", 6, 2},
      {"EndsInALine", "0\n1\n2\n3\n4", u"\na\nb\nc\nd", 4, 2},
      {"ShorterThanTheView", "0\n", u"a\nb\nc\nd", 0, 1},
  };
  for (const Case& c : cases) {
    Reset();
    Load(c.loaded);
    auto [editor, view] = Show();
    Move(Motion::kDocumentEnd, false);
    editor.Type(c.typed);
    // The typed run pushed the top past the loaded text, which the undo must scroll back.
    ASSERT_GT(view.PositionAt(0, 0), c.loaded.size() - 1) << c.name;
    ASSERT_TRUE(editor.Undo()) << c.name;
    EXPECT_EQ(Text(), c.loaded) << c.name;
    EXPECT_EQ(view.PositionAt(0, 0), c.top) << c.name;
    EXPECT_EQ(editor.Caret(), c.loaded.size()) << c.name;
    EXPECT_EQ(view.CaretRectangle().top, c.caretRow * kLine) << c.name;
  }
}

TEST_F(BoxViewTest, UndoRestoresADeletedLineInItsColour) {
  Load("Ablue\n", kBlue);
  Load("Bred\n", kRed);
  Load("Cgreen", kGreen);
  auto [editor, view] = Show(200, 39);
  // The click at row 1's start gives 6, the Shift-click past its end takes "Bred" to 10, and
  // Shift+Right adds the break at 10.
  Click(0, Row(1));
  Click(200, Row(1), 1, true);
  Move(Motion::kCharacterRight, true);  // and its line break
  editor.DeleteBackward(false);
  EXPECT_EQ(Text(), "Ablue\nCgreen");
  EXPECT_TRUE(editor.Undo());
  EXPECT_EQ(Text(), "Ablue\nBred\nCgreen");
  const RecordingPainter painter = Paint();
  ASSERT_FALSE(painter.texts.empty());
  // The restored "Bred" is drawn red again, not in a neighbour's colour.
  for (const RecordingPainter::Text& text : painter.texts) {
    if (text.text == u"Bred") {
      EXPECT_EQ(text.color, kRed);
    }
  }
  EXPECT_EQ(painter.TextOnRow(1), u"Bred");
  EXPECT_TRUE(editor.Redo());
  EXPECT_EQ(Text(), "Ablue\nCgreen");
}

TEST_F(BoxViewTest, PasteEncodesInTheCodePage) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  // The accented letter and the emoji each become one '?', the emoji's two UTF-16 units together;
  // \r\n, \r and \n each become one \n.
  const Case cases[] = {
      {"Chinese", u"x中文", "x\xA4\xA4\xA4\xE5"},
      {"NotInBig5", u"a\u00E9\U0001F600b", "a??b"},
      {"LineBreaksBecomeLf", u"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"TrailThatIsALetter", u"乙", "\xA4\x41"},
  };
  for (const Case& c : cases) {
    Reset();
    Load("[]");
    auto [editor, view] = Show();
    // Pasting between the brackets shows that nothing spills past the insertion point.
    editor.SetCaret(1, false);
    editor.Paste(c.text);
    EXPECT_EQ(Text(), "[" + c.bytes + "]") << c.name;
    EXPECT_EQ(editor.Caret(), 1 + c.bytes.size()) << c.name;
  }
}

// A source that notes the box's text as it stood when the editor let go of it.
class WatchedSource final : public box::TextSource {
 public:
  // The control and the string are held by reference and must outlive the source.
  WatchedSource(std::string_view utf8, const RichEditControl& control, std::string& textWhenGone)
      : reader_(utf8), control_(control), textWhenGone_(textWhenGone) {}
  // Records the control's text at the moment the source is destroyed, that is, when the editor
  // lets go of it.
  ~WatchedSource() override { textWhenGone_ = control_.Text(); }
  // Reading is forwarded unchanged to the UTF-8 reader.
  bool Empty() const override { return reader_.Empty(); }
  std::size_t SizeHint() const override { return reader_.SizeHint(); }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override { return reader_.ReadPiece(out, pieceLength); }

 private:
  box::Utf8TextSource reader_;
  const RichEditControl& control_;
  std::string& textWhenGone_;
};

// What a source holds goes before the box's text changes, so that a large paste never holds the
// text as it came, as the box's bytes and in the control at once; the step undoes and redoes
// like any other.
TEST_F(BoxViewTest, APastedSourceGoesBeforeTheTextChanges) {
  Load("[]");
  auto [editor, view] = Show();
  editor.SetCaret(1, false);
  std::string textWhenGone = "<still held>";
  // The editor takes ownership of the source.
  editor.Paste(std::make_unique<WatchedSource>("x\xE4\xB8\xAD\r\n\xF0\x9F\x98\x80", *control_, textWhenGone));
  // Still "[]" when the source was destroyed, so it went before the text changed.
  EXPECT_EQ(textWhenGone, "[]");
  EXPECT_EQ(Text(), "[x\xA4\xA4\n?]");
  // 1 for '[' plus the five bytes inserted.
  EXPECT_EQ(editor.Caret(), 6u);
  EXPECT_TRUE(editor.Undo());
  EXPECT_EQ(Text(), "[]");
  EXPECT_TRUE(editor.Redo());
  EXPECT_EQ(Text(), "[x\xA4\xA4\n?]");
  // A null source pastes nothing.
  editor.Paste(std::unique_ptr<box::TextSource>());
  // Neither this paste nor the null one inserts anything: text and caret stay as they were.
  editor.Paste(std::make_unique<WatchedSource>("\xEF\xBB\xBF", *control_, textWhenGone));
  EXPECT_EQ(Text(), "[x\xA4\xA4\n?]");
  EXPECT_EQ(editor.Caret(), 6u);
}

TEST_F(BoxViewTest, PastingNothingDoesNothing) {
  Load("abcdef");
  auto [editor, view] = Show();
  editor.Select(1, 3);
  const int repaints = host_.repaints;
  // An empty paste keeps the selection instead of deleting it, and adds no undo step and no
  // repaint.
  editor.Paste(u"");
  EXPECT_EQ(Text(), "abcdef");
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{1}, std::size_t{3}));
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(host_.repaints, repaints);
  editor.SetCaret(6, false);
  editor.Paste(u"");
  EXPECT_EQ(Text(), "abcdef");
  EXPECT_FALSE(editor.CanUndo());
}

TEST_F(BoxViewTest, TypingAndPastingInsertOnlyWholeCharactersThatFit) {
  struct Case {
    const char* name;
    std::size_t loaded;  // bytes of 'x' loaded, under a limit of 10
    std::u16string typed;
    std::string inserted;
  };
  // Limit 10: at 8 bytes there is room for two, one ideograph; at 9 none of a two-byte ideograph
  // goes in; at 9 'a' fits and the ideograph after it is dropped; 4 + 6 bytes fills the limit
  // exactly.
  const Case cases[] = {
      {"RoomForOneOfTwo", 8, u"中文", "\xA4\xA4"},
      {"NoRoomForHalf", 9, u"中", ""},
      {"TheLetterFitsTheIdeographNot", 9, u"a中", "a"},
      {"ExactlyFull", 10, u"a", ""},
      {"Everything", 4, u"ab中文", "ab\xA4\xA4\xA4\xE5"},
  };
  // Typing and pasting obey the same limit.
  for (const bool paste : {false, true}) {
    for (const Case& c : cases) {
      Reset(10);
      Load(std::string(c.loaded, 'x'));
      auto [editor, view] = Show();
      Move(Motion::kDocumentEnd, false);
      if (paste) {
        editor.Paste(c.typed);
      } else {
        editor.Type(c.typed);
      }
      EXPECT_EQ(Text(), std::string(c.loaded, 'x') + c.inserted) << c.name << (paste ? " pasted" : " typed");
      // No undo step when nothing went in.
      EXPECT_EQ(editor.CanUndo(), !c.inserted.empty()) << c.name;
    }
  }
}

TEST_F(BoxViewTest, TypingOverASelectionThatFreesRoom) {
  Reset(6);
  Load("abcdef");
  auto [editor, view] = Show();
  editor.Select(0, 2);
  // The selected two bytes count as free: the 6-byte limit leaves room for two bytes, one
  // ideograph, and the second is dropped.
  editor.Type(u"中文");
  EXPECT_EQ(Text(), "\xA4\xA4" "cdef");
}

TEST_F(BoxViewTest, SelectedTextHasLineFeedsForLineBreaks) {
  Load("a\rb\nc\xA4\xA4\xFF");
  auto [editor, view] = Show();
  editor.SelectAll();
  // \r reads as \n and the undecodable last byte as U+FFFD.
  EXPECT_EQ(Selected(), u"a\nb\nc中\uFFFD");
  // TextOf takes byte offsets; [5,7) is the two-byte character.
  EXPECT_EQ(editor.TextOf(0, 4), u"a\nb\n");
  EXPECT_EQ(editor.TextOf(5, 7), u"中");
  editor.Select(2, 5);
  EXPECT_EQ(Selected(), u"b\nc");
}

TEST_F(BoxViewTest, SelectedHtmlCarriesTheColours) {
  Load("x", kDefault);
  Load("A<&\xA4\xA4", kBlue);
  Load("B\r\t", kRed);
  auto [editor, view] = Show();
  editor.SelectAll();
  std::string html;
  editor.Selection().Html([&](std::string_view piece) { html += piece; });
  // Colours get names c1, c2, c3 in order of first use; '<' and '&' are escaped, \r becomes <br>,
  // the tab &#9;, and the double-byte character is written in UTF-8.
  EXPECT_EQ(html,
            "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment-->"
            "<style>c1{color:#000}c2{color:#00f}c3{color:#f00}</style><span style=\"white-space:pre-wrap\">"
            "<c1>x</c1><c2>A&lt;&amp;\xE4\xB8\xAD</c2><c3>B<br>&#9;</c3>"
            "</span><!--EndFragment--></body></html>");
  editor.Select(2, 3);
  html.clear();
  editor.Selection().Html([&](std::string_view piece) { html += piece; });
  // A one-byte selection names only its own colour, numbered c1 again.
  EXPECT_EQ(html, "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment--><style>c1{color:#00f}</style>"
                  "<span style=\"white-space:pre-wrap\"><c1>&lt;</c1></span><!--EndFragment--></body></html>");
}

TEST_F(BoxViewTest, CtrlEndInALongLineThenTypingKeepsTheCaretVisible) {
  Load(std::string(5000, 'a'));  // one paragraph of 500 rows
  auto [editor, view] = Show();
  Move(Motion::kDocumentEnd, false);
  EXPECT_EQ(editor.Caret(), 5000u);
  // 500 rows of ten; the last three start at 4970, 4980 and 4990, and the caret at 5000 stays at
  // the end of row 499, x 60, rather than on an empty row below.
  EXPECT_EQ(view.PositionAt(0, 0), 4970u);
  EXPECT_EQ(view.CaretRectangle().top, 2 * kLine);
  EXPECT_EQ(view.CaretRectangle().x, 60);
  for (int i = 0; i < 25; ++i) {
    editor.Type(u"b");
    const BoxView::CaretBox box = view.CaretRectangle();
    EXPECT_GE(box.top, 0) << "after " << i + 1 << " keys";
    EXPECT_LT(box.top, 39) << "after " << i + 1 << " keys";
  }
  EXPECT_EQ(editor.Caret(), 5025u);
  // 5025 bytes: rows 500 to 502 from 5000, the last holding five bs, so the caret is at x 30 on
  // row 2.
  EXPECT_EQ(view.PositionAt(0, 0), 5000u);
  EXPECT_EQ(view.CaretRectangle().x, 30);
  const RecordingPainter painter = Paint();
  EXPECT_EQ(painter.TextOnRow(2), u"bbbbb");
  ASSERT_EQ(painter.carets.size(), 1u);
  EXPECT_EQ(painter.carets[0].top, 2 * kLine);
}

TEST_F(BoxViewTest, CtrlEndInALineWithNoBreakOpportunity) {
  std::string text;
  while (text.size() < 100 * 1000) text += "ABC";
  Load(text);
  auto [editor, view] = Show();
  Move(Motion::kDocumentEnd, false);
  // Top 99980 shows the last three rows.
  EXPECT_EQ(view.PositionAt(0, 0), 99980u);
  EXPECT_EQ(view.CaretRectangle().top, 2 * kLine);
  EXPECT_EQ(Paint().TextOnRow(2), u"BC");
  // PageUp moves the top two rows back, 20 bytes.
  Move(Motion::kPageUp, false);
  EXPECT_EQ(view.PositionAt(0, 0), 99960u);
  Move(Motion::kDocumentStart, false);
  EXPECT_EQ(view.PositionAt(0, 0), 0u);
}

TEST_F(BoxViewTest, SelectionIsPaintedOnlyWhileFocusedOrAskedFor) {
  Load("abcdef");
  auto [editor, view] = Show();
  editor.Select(1, 4);
  view.SetFocused(false);
  RecordingPainter painter = Paint();
  EXPECT_FALSE(painter.AnySelected());
  EXPECT_TRUE(painter.carets.empty()) << "no caret without focus";
  EXPECT_EQ(painter.TextOnRow(0), u"abcdef");
  view.SetFocused(true);
  painter = Paint();
  // Three runs, "a", "bcd" and "ef"; the selected one starts at x 6.
  ASSERT_EQ(painter.texts.size(), 3u);
  EXPECT_EQ(painter.texts[1].text, u"bcd");
  EXPECT_TRUE(painter.texts[1].selected);
  EXPECT_EQ(painter.texts[1].x, 6);
  EXPECT_FALSE(painter.texts[0].selected);
  EXPECT_FALSE(painter.texts[2].selected);
  view.SetFocused(false);
  view.SetSelectionShownUnfocused(true);  // as while the context menu is open
  EXPECT_TRUE(Paint().AnySelected());
  view.SetSelectionShownUnfocused(false);
  EXPECT_FALSE(Paint().AnySelected());
}

TEST_F(BoxViewTest, SelectedLineBreaksAndTabsArePaintedAsSelection) {
  Load("a\tb\ncd");
  auto [editor, view] = Show();
  editor.SelectAll();
  const RecordingPainter painter = Paint();
  // Selected characters are drawn as selected text; only the tab and the line break get fills: the
  // tab from x 6 to the stop at 48 (42 px), the break right after "b" at 48 + 6 = 54 on row 0.
  ASSERT_EQ(painter.fills.size(), 2u);
  EXPECT_EQ(painter.fills[0].x, 6);
  EXPECT_EQ(painter.fills[0].width, 42) << "the tab, to its stop";
  EXPECT_EQ(painter.fills[1].x, 54) << "the line break, after the b";
  EXPECT_EQ(painter.fills[1].top, 0);
}

TEST_F(BoxViewTest, TheCaretBlinksOnlyWhileFocused) {
  Load("abc");
  auto [editor, view] = Show();
  EXPECT_EQ(Paint().carets.size(), 1u);
  view.SetCaretVisible(false);
  EXPECT_TRUE(Paint().carets.empty());
  view.SetCaretVisible(true);
  EXPECT_EQ(Paint().carets.size(), 1u);
  // Losing focus hides the caret even though it is still set visible.
  view.SetFocused(false);
  EXPECT_TRUE(Paint().carets.empty());
}

TEST_F(BoxViewTest, UndoScrollsBackToTheEdit) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  Load(text);
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  editor.Type(u"x");
  // After the x, line r starts at 1 + 5r, so 60 rows down is byte 301.
  view.ScrollLines(60);
  ASSERT_EQ(view.PositionAt(0, 0), 301u);
  // Undo scrolls the top back to row 0, where the change was.
  EXPECT_TRUE(editor.Undo());
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(editor.Caret(), 0u);
  EXPECT_EQ(view.PositionAt(0, 0), 0u);
}

TEST_F(BoxViewTest, CaretRectangleOffTheView) {
  Load("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  auto [editor, view] = Show();
  // Byte 8 is row 4; the view scrolls so that it is the last row shown, top 26.
  editor.SetCaret(8, false);
  EXPECT_EQ(view.CaretRectangle().top, 2 * kLine);
  // The top row becomes 7, so the caret's row 4 sits three rows above the view, at a negative top.
  view.ScrollLines(5);
  EXPECT_LT(view.CaretRectangle().top, 0) << "above the view";
  view.ScrollLines(-5);
  editor.SetCaret(0, false);
  // Select puts the caret at 18, row 9, and scrolls it in: top 14, row 7.
  editor.Select(0, 18);
  EXPECT_EQ(view.PositionAt(0, 0), 14u) << "the caret (the selection's moving end) shows";
  // Scrolled back to the top, row 9's top of 117 px lies below the 39 px view.
  view.ScrollLines(-10);
  EXPECT_GE(view.CaretRectangle().top, 39) << "below the view";
}

TEST_F(BoxViewTest, SelectedHtmlOfALargeSelectionComesInPieces) {
  std::string text;
  // 30000 four-byte repeats, 120000 bytes; the HTML comes through the callback in more than two
  // pieces whose concatenation equals the whole.
  for (int i = 0; i < 30000; ++i) text += "a<\xA4\xA4";
  Load(text, kBlue);
  auto [editor, view] = Show();
  editor.SelectAll();
  std::string html;
  int pieces = 0;
  editor.Selection().Html([&](std::string_view piece) {
    html += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 2);
  std::string expected =
      "<html><head><meta charset=\"utf-8\"></head><body><!--StartFragment--><style>c1{color:#00f}</style>"
      "<span style=\"white-space:pre-wrap\"><c1>";
  for (int i = 0; i < 30000; ++i) expected += "a&lt;\xE4\xB8\xAD";
  expected += "</c1></span><!--EndFragment--></body></html>";
  EXPECT_EQ(html, expected);
}

TEST_F(BoxViewTest, PastedLineBreaksMakeParagraphs) {
  Load("[]");
  auto [editor, view] = Show();
  editor.SetCaret(1, false);
  editor.Paste(u"one\r\ntwo\rthree");
  EXPECT_EQ(Text(), "[one\ntwo\nthree]");
  EXPECT_EQ(control_->Paragraphs().ParagraphCount(), 3u);
  const RecordingPainter painter = Paint();
  EXPECT_EQ(painter.TextOnRow(0), u"[one");
  EXPECT_EQ(painter.TextOnRow(1), u"two");
  EXPECT_EQ(painter.TextOnRow(2), u"three]");
  // 14 = 1 + 13 pasted bytes, after "three", so x 30 on row 2.
  EXPECT_EQ(editor.Caret(), 14u);
  EXPECT_EQ(view.CaretRectangle().top, 2 * kLine);
  EXPECT_EQ(view.CaretRectangle().x, 30);
}

TEST_F(BoxViewTest, EnterAtTheTextLimitDoesNothing) {
  Reset(4);
  Load("abcd");
  auto [editor, view] = Show();
  editor.SetCaret(2, false);
  // Full at 4 bytes with no selection: the break does not fit, and no undo step is made.
  editor.InsertLineBreak();
  EXPECT_EQ(Text(), "abcd");
  EXPECT_FALSE(editor.CanUndo());
  editor.Select(1, 2);
  // Replacing the selected byte frees room for the break.
  editor.InsertLineBreak();
  EXPECT_EQ(Text(), "a\ncd") << "a selection makes room";
}

TEST_F(BoxViewTest, FontChangeMeasuresAgain) {
  Load("aaaa bbbb cccc");
  auto [editor, view] = Show();
  // Show already measured the text.
  const int measured = measurer_.measured;
  EXPECT_GT(measured, 0);
  Paint();
  EXPECT_EQ(measurer_.measured, measured) << "advances are cached";
  // Drops the cached advances, so the next paint measures again.
  view.FontChanged();
  Paint();
  EXPECT_GT(measurer_.measured, measured);
}

TEST_F(BoxViewTest, FocusNeverScrolls) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  Load(text);
  auto [editor, view] = Show();
  editor.Select(0, 3);
  // 50 rows of five bytes: 250.
  view.ScrollLines(50);
  ASSERT_EQ(view.PositionAt(0, 0), 250u);
  // Neither losing nor regaining focus nor toggling the unfocused selection brings the selection
  // at [0,3) back into view.
  view.SetFocused(false);
  EXPECT_EQ(view.PositionAt(0, 0), 250u);
  view.SetSelectionShownUnfocused(true);
  view.SetSelectionShownUnfocused(false);
  view.SetFocused(true);
  EXPECT_EQ(view.PositionAt(0, 0), 250u);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{3}));
}

TEST_F(BoxViewTest, SelectingAllLeavesTheViewWhereItIsUntilTheCaretMoves) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  Load(text);
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  // 20 rows of five bytes: 100.
  view.ScrollLines(20);
  ASSERT_EQ(view.PositionAt(0, 0), 100u);
  editor.SelectAll();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, text.size()));
  EXPECT_EQ(view.PositionAt(0, 0), 100u) << "the view stays where it was";
  // Shift+Left moves the caret to the last line's end, row 99, and scrolls it into the bottom of
  // the view.
  Move(Motion::kCharacterLeft, true);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, text.size() - 1));
  EXPECT_GT(view.PositionAt(0, 0), 400u) << "moving the caret brings it into view at the end";
}

TEST_F(BoxViewTest, ScrollingStopsAtTheEnds) {
  Load("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  auto [editor, view] = Show();
  editor.SetCaret(0, false);
  // Already at the top, so scrolling up stays at 0.
  view.ScrollLines(-3);
  EXPECT_EQ(view.PositionAt(0, 0), 0u);
  // Row 4 starts at byte 8.
  view.ScrollLines(4);
  EXPECT_EQ(view.PositionAt(0, 0), 8u);
  // The top stops at row 7, byte 14.
  view.ScrollLines(100);
  EXPECT_EQ(view.PositionAt(0, 0), 14u) << "the last rows fill the view";
  EXPECT_EQ(editor.Caret(), 0u) << "scrolling leaves the caret";
  // Row 6 starts at byte 12 and shows "6".
  view.ScrollLines(-1);
  EXPECT_EQ(view.PositionAt(0, 0), 12u);
  EXPECT_EQ(Paint().TextOnRow(0), u"6");
}

TEST_F(BoxViewTest, PaintsEachLineInItsColourRuns) {
  Load("Aab", kBlue);
  Load("Bc", kRed);
  Load("\n", kRed);
  Load("C\xA4", kGreen);  // 中, whose bytes come in two insertions of two colours
  Load("\xA4" "d", kBlue);
  Show();
  const RecordingPainter painter = Paint();
  ASSERT_EQ(painter.texts.size(), 4u);
  const struct {
    double x, top;
    std::u16string text;
    ColorRef color;
  } expected[] = {{0, 0, u"Aab", kBlue}, {18, 0, u"Bc", kRed}, {0, kLine, u"C中", kGreen}, {18, kLine, u"d", kBlue}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(painter.texts[i].x, expected[i].x) << i;
    EXPECT_EQ(painter.texts[i].top, expected[i].top) << i;
    EXPECT_EQ(painter.texts[i].text, expected[i].text) << i;
    EXPECT_EQ(painter.texts[i].color, expected[i].color) << i;
  }
}

TEST_F(BoxViewTest, PaintsTabsAtStopsUndecodableBytesAsReplacementAndCrAsABreak) {
  Load("a\tb\xFF\rcd\tx");
  Show(200, 39);
  const RecordingPainter painter = Paint();
  // Four runs: the tab and \r are not drawn as text; x 48 is the tab stop after "a" on row 0, and
  // on row 1 "cd" ends at 12, so the tab goes on to 48.
  ASSERT_EQ(painter.texts.size(), 4u);
  EXPECT_EQ(painter.texts[0].text, u"a");
  EXPECT_EQ(painter.texts[1].text, u"b\uFFFD");
  EXPECT_EQ(painter.texts[1].x, 48);
  EXPECT_EQ(painter.texts[2].text, u"cd");
  EXPECT_EQ(painter.texts[2].top, kLine);
  EXPECT_EQ(painter.texts[3].x, 48);
}

TEST_F(BoxViewTest, PaintsOnlyTheVisibleLines) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "row\n";
  Load(text);
  auto [editor, view] = Show();
  // The top is row 500; only the three rows shown reach the painter.
  view.ScrollLines(500);
  const RecordingPainter painter = Paint();
  EXPECT_EQ(painter.texts.size(), 3u);
  for (const RecordingPainter::Text& drawn : painter.texts) EXPECT_LT(drawn.top, 39);
}

// Spaces do not wrap, so a long run of them goes on past the text area's right edge, where
// nothing shows: what starts there is not drawn (a multi-megabyte run drawn whole held the
// toolkit's glyphs for all of it), and the rest of the paragraph wraps below as before.
TEST_F(BoxViewTest, PaintsNothingThatStartsPastTheRightEdge) {
  Load("ab" + std::string(1000, ' ') + "cd");
  auto [editor, view] = Show(100, 39);
  // Caret at 1, between a and b, x 6.
  editor.SetCaret(1, false);
  view.SetFocused(true);
  const RecordingPainter painter = Paint();
  // x 0, 6, ... 96 start inside 100 px: a, b and 15 spaces.
  EXPECT_EQ(painter.TextOnRow(0), u"ab" + std::u16string(15, u' '));
  EXPECT_EQ(painter.TextOnRow(1), u"cd");
  ASSERT_EQ(painter.carets.size(), 1u) << "the caret inside the area is still drawn";
  EXPECT_EQ(painter.carets[0].x, 6);
}

TEST_F(BoxViewTest, PreeditIsDrawnAtTheCaret) {
  Load("abc");
  auto [editor, view] = Show();
  editor.SetCaret(1, false);
  // Cursor 1 stands after the first composed character: x 6 + 12 = 18.
  view.SetPreedit(u"中文", 1);
  const RecordingPainter painter = Paint();
  ASSERT_EQ(painter.preedits.size(), 1u);
  EXPECT_EQ(painter.preedits[0].x, 6);
  EXPECT_EQ(painter.preedits[0].text, u"中文");
  ASSERT_EQ(painter.carets.size(), 1u);
  EXPECT_EQ(painter.carets[0].x, 18) << "at the preedit's own cursor";
  EXPECT_EQ(view.CaretRectangle().x, 18);
  ASSERT_EQ(painter.texts.size(), 2u);
  EXPECT_EQ(painter.texts[1].x, 30) << "the text after the caret makes room";
  EXPECT_EQ(Text(), "abc") << "nothing is inserted before the commit";
  // An empty preedit ends the composition; typing then commits the text into the control.
  view.SetPreedit(u"", 0);
  editor.Type(u"中文");
  EXPECT_EQ(Text(), "a\xA4\xA4\xA4\xE5" "bc");
}

// Each unit is drawn at the x the view measured for the caret before it, and a run ends where
// the caret after it stands: a backend that draws there puts the ink under the caret.
TEST_F(BoxViewTest, TextIsDrawnAtTheCaretsPlaces) {
  Load("Ab\xA4\xA4" "c\tde");  // A b 中 c, a tab, d e
  auto [editor, view] = Show(200, 39);
  editor.Select(1, 2);
  view.SetFocused(true);
  const RecordingPainter painter = Paint();
  const struct {
    std::u16string text;
    std::vector<std::size_t> positions;  // the byte before which each unit stands, then the end
    bool selected;
  } expected[] = {{u"A", {0, 1}, false}, {u"b", {1, 2}, true}, {u"中c", {2, 4, 5}, false}, {u"de", {6, 7, 8}, false}};
  ASSERT_EQ(painter.texts.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(painter.texts[i].text, expected[i].text) << i;
    EXPECT_EQ(painter.texts[i].selected, expected[i].selected) << i;
    std::vector<double> carets;
    // BoxAt gives the caret box for a byte; painted positions must equal those x's.
    for (std::size_t position : expected[i].positions) carets.push_back(view.BoxAt(position).x);
    EXPECT_EQ(painter.texts[i].positions, carets) << i;
  }
  editor.SetCaret(8, false);
  view.SetPreedit(u"文x", 2);
  const RecordingPainter composing = Paint();
  ASSERT_EQ(composing.preedits.size(), 1u);
  // After "de" the caret at 8 is x 60 (tab to 48, then d and e); the preedit adds 12 then 6: 60,
  // 72, 78.
  EXPECT_EQ(composing.preedits[0].positions, (std::vector<double>{60, 72, 78}));
  ASSERT_EQ(composing.carets.size(), 1u);
  EXPECT_EQ(composing.carets[0].x, composing.preedits[0].positions.back()) << "the caret after the composed text";
}

// An input method composing an emoji gives its two UTF-16 units: one character, one advance, the
// low surrogate standing with the high one, and the cursor after the pair.
TEST_F(BoxViewTest, AComposedSurrogatePairIsOneCharacter) {
  Load("ab");
  auto [editor, view] = Show();
  editor.SetCaret(1, false);
  const struct {
    int cursor;
    double caretX;
  } cases[] = {{0, 6}, {1, 12}, {2, 24}, {3, 24}, {4, 30}};  // a, then U+1F600 (units 1 and 2), then b
  for (const auto& c : cases) {
    view.SetPreedit(u"a\U0001F600b", c.cursor);
    const RecordingPainter painter = Paint();
    ASSERT_EQ(painter.preedits.size(), 1u);
    // Units a, high, low, b at 6, 12, 24, 24, end 30: the emoji is 12 px wide and its low unit
    // stands at the pair's end, so a cursor of 2, between the units, shows at 24.
    EXPECT_EQ(painter.preedits[0].positions, (std::vector<double>{6, 12, 24, 24, 30})) << c.cursor;
    ASSERT_EQ(painter.carets.size(), 1u);
    EXPECT_EQ(painter.carets[0].x, c.caretX) << c.cursor;
    EXPECT_EQ(view.CaretRectangle().x, c.caretX) << c.cursor << ": where the input method's windows go";
  }
}

TEST_F(BoxViewTest, ResizingRewraps) {
  Load("aaaa bbbb cccc");
  auto [editor, view] = Show();
  // At 60 px "aaaa bbbb " fills row 0 and "cccc" goes to row 1; at 200 px all 14 characters fit on
  // row 0, leaving row 1 empty.
  EXPECT_EQ(Paint().TextOnRow(1), u"cccc");
  view.Resize(200, 39);
  EXPECT_EQ(Paint().TextOnRow(0), u"aaaa bbbb cccc");
  EXPECT_EQ(Paint().TextOnRow(1), u"");
}

TEST_F(BoxViewTest, ProgramChangesReachTheView) {
  Load("abc");
  auto [editor, view] = Show();
  // The change goes to the control directly, not through the editor; the editor follows it, with
  // the caret at 3 + 3 = 6.
  control_->SetSelection(3, 3);
  control_->ReplaceSelection("def");
  EXPECT_EQ(editor.Caret(), 6u);
  EXPECT_EQ(Paint().TextOnRow(0), u"abcdef");
  control_->SetSelection(1, 2);
  EXPECT_EQ(editor.Anchor(), 1u);
  EXPECT_EQ(editor.Caret(), 2u);
}

}  // namespace
