// The box's behaviour without a toolkit, over the fake backend (ASCII 6 px, lines 13 px): keys to
// commands, the pointer's selection offered, the context menu, paste rules, undo grouping, drops,
// input methods, the caret's blink and the text's area.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BlockBuffer.h"
#include "BoxComposition.h"
#include "BoxController.h"
#include "BoxEditor.h"
#include "BoxRules.h"
#include "CodePage.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "KeyTable.h"
#include "LayoutCache.h"
#include "RichEditControl.h"
#include "TextSource.h"

namespace {

using box::BoxCommand;
using box::BoxController;
using box::BoxKey;
using box::KeyTable;
using box::LetterKey;
using namespace testing_fakes;
using Button = BoxController::Button;

// Line height and narrow width come from the fake measurer, so every pixel position below is a
// multiple of these two numbers.
constexpr double kLine = FakeMeasurer::kLineHeight;
constexpr double kChar = FakeMeasurer::kNarrow;
constexpr box::KeyModifiers kCtrlShift = box::kControl | box::kShift;

// The x just right of the boundary after n ASCII characters; the middle of row r.
double After(int n) { return n * kChar + 1; }
// After(n) lands one pixel past the boundary so a hit test picks position n, e.g. After(3) = 19 px
// falls inside the fourth character; Row(1) = 13 + 6.5 = 19.5 px, the middle of the second line.
double Row(int r) { return r * kLine + kLine / 2; }

// ---------------------------------------------------------------------------------------------
// The key table

struct KeyCase {
  // A key and its modifiers as the key table receives them.
  BoxKey key;
  box::KeyModifiers modifiers;
  // The command the table should give; nullopt means the table gives none, so the key is left to
  // typing or to the system.
  std::optional<BoxCommand> command;
};

// Each row is looked up on its own through KeyTable::CommandFor, with no controller, so the table
// is checked apart from what the commands do.
TEST(KeyTableTest, KeysGiveTheirCommands) {
  const KeyCase cases[] = {
      {BoxKey::kLeft, box::kNoModifier, BoxCommand::kCharacterLeft},
      {BoxKey::kLeft, box::kShift, BoxCommand::kExtendCharacterLeft},
      {BoxKey::kRight, box::kControl, BoxCommand::kWordRight},
      {BoxKey::kRight, kCtrlShift, BoxCommand::kExtendWordRight},
      {BoxKey::kHome, box::kNoModifier, BoxCommand::kLineStart},
      {BoxKey::kEnd, kCtrlShift, BoxCommand::kExtendDocumentEnd},
      {BoxKey::kPageDown, box::kShift, BoxCommand::kExtendPageDown},
      {BoxKey::kUp, box::kControl, BoxCommand::kLineUp},
      {BoxKey::kBackspace, box::kNoModifier, BoxCommand::kDeleteBackward},
      {BoxKey::kBackspace, box::kShift, BoxCommand::kDeleteBackward},
      {BoxKey::kBackspace, box::kControl, BoxCommand::kDeleteWordBackward},
      {BoxKey::kDelete, box::kNoModifier, BoxCommand::kDeleteForward},
      {BoxKey::kDelete, box::kControl, BoxCommand::kDeleteWordForward},
      {BoxKey::kDelete, box::kShift, BoxCommand::kCut},
      {BoxKey::kInsert, box::kControl, BoxCommand::kCopy},
      {BoxKey::kInsert, box::kShift, BoxCommand::kPaste},
      {BoxKey::kInsert, box::kNoModifier, std::nullopt},
      {BoxKey::kReturn, box::kShift, BoxCommand::kInsertLineBreak},
      {BoxKey::kReturn, box::kControl, std::nullopt},
      {LetterKey('A'), box::kControl, BoxCommand::kSelectAll},
      {LetterKey('Z'), box::kControl, BoxCommand::kUndo},
      {LetterKey('Z'), kCtrlShift, BoxCommand::kRedo},
      {LetterKey('Y'), box::kControl, BoxCommand::kRedo},
      {LetterKey('V'), box::kControl, BoxCommand::kPaste},
      {LetterKey('V'), box::kNoModifier, std::nullopt},       // typed text, not a command
      {LetterKey('C'), box::kControl | box::kAlt, std::nullopt},  // AltGr combinations type text
      {BoxKey::kLeft, box::kAlt, std::nullopt},                // the system's
  };
  for (const KeyCase& c : cases) {
    // The key is printed as a number so a failing row can be told apart from the others.
    EXPECT_EQ(KeyTable::CommandFor(c.key, c.modifiers), c.command)
        << "key " << static_cast<unsigned>(c.key) << " modifiers " << int{c.modifiers};
  }
}

// ---------------------------------------------------------------------------------------------
// The controller over a view of 60 x 39 px: ten ASCII characters a line, three lines.

class BoxControllerTest : public ::testing::Test {
 protected:
  // Builds the parts in dependency order over the existing control_: layout over the text, editor
  // over control and layout, view over editor and layout, controller over editor and view. Append
  // adds to whatever control_ already holds, so a test that calls Show again must empty control_
  // first. At the default 60 x 39 px the view holds ten 6 px characters a line and three 13 px
  // lines.
  void Show(std::string_view bytes, double width = 60, double height = 39) {
    Close();
    Append(control_, bytes, kDefault);
    const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
    layout_ = std::make_unique<box::LayoutCache>(control_, codePage, measurer_);
    editor_ = std::make_unique<box::BoxEditor>(control_, codePage, *layout_);
    view_ = std::make_unique<box::BoxView>(*editor_, *layout_, measurer_, viewHost_);
    view_->Resize(width, height);
    view_->SetFocused(true);
    controller_ = std::make_unique<BoxController>(*editor_, *view_, host_);
    controller_->SetClickRules({500, 4, 4}, 3);
  }
  // Each part goes before what it watches or uses.
  void Close() {
    // Reset in the reverse of Show's construction order, so nothing is destroyed while a part
    // still holding a reference to it is alive.
    controller_.reset();
    view_.reset();
    editor_.reset();
    layout_.reset();
  }
  // Expects the controller to take the key; an unbound key would fail here, so such keys call
  // controller_->Key directly.
  void Key(BoxKey key, box::KeyModifiers modifiers = box::kNoModifier) { EXPECT_TRUE(controller_->Key(key, modifiers)); }
  void Press(double x, double y, box::KeyModifiers modifiers = box::kNoModifier) {
    // Each press is 1000 ms after the last, well past the 500 given to SetClickRules, so presses
    // never combine into double clicks.
    time_ += 1000;  // far from the last press: a single click
    controller_->MousePress(Button::kLeft, x, y, time_, modifiers);
  }
  std::pair<std::size_t, std::size_t> Selection() const {
    // Anchor and caret sorted, so the pair is the same whichever way the selection was made.
    return {std::min(editor_->Anchor(), editor_->Caret()), std::max(editor_->Anchor(), editor_->Caret())};
  }
  std::string Text() const { return control_.Text(); }
  // Undoes until nothing is left, counting the steps.
  int UndoSteps() {
    int steps = 0;
    // Counts Undo commands sent through the controller until the editor has nothing left, which is
    // how the grouping tests measure steps.
    while (editor_->CanUndo()) {
      controller_->Execute(BoxCommand::kUndo);
      ++steps;
    }
    return steps;
  }

  // Declared before the parts that hold references into it, so it is destroyed after them.
  box::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost viewHost_;
  FakeBoxHost host_;
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
  std::unique_ptr<BoxController> controller_;
  // The press clock that Press advances.
  std::int64_t time_ = 0;
};

TEST_F(BoxControllerTest, KeysRunTheirCommands) {
  // "one two\nthree" is 13 bytes, so Ctrl+End puts the caret at 13 and Ctrl+Shift+Left selects
  // back to 8, the start of "three".
  Show("one two\nthree");
  Key(BoxKey::kEnd, box::kControl);
  EXPECT_EQ(editor_->Caret(), 13u);
  Key(BoxKey::kLeft, kCtrlShift);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{8}, std::size_t{13}));
  Key(BoxKey::kDelete, box::kShift);  // cut
  EXPECT_EQ(Text(), "one two\n");
  EXPECT_EQ(host_.clipboard, u"three");
  // Ctrl+Home moves to 0, so Shift+Insert pastes the cut "three" ahead of everything.
  Key(BoxKey::kHome, box::kControl);
  Key(BoxKey::kInsert, box::kShift);  // paste
  EXPECT_EQ(Text(), "threeone two\n");
  // Key returns false for a key the table does not bind.
  EXPECT_FALSE(controller_->Key(LetterKey('Q'), box::kControl)) << "unbound keys are left to the backend";
}

TEST_F(BoxControllerTest, KeyboardSelectionsAreOfferedAsThePrimarySelection) {
  // Home then Right leaves the caret at 1 with no selection, so nothing is offered;
  // Ctrl+Shift+Right then selects 1..4, "ne ".
  Show("one two");
  Key(BoxKey::kHome);
  Key(BoxKey::kRight);
  EXPECT_FALSE(host_.primary) << "moving selects nothing";
  Key(BoxKey::kRight, kCtrlShift);
  EXPECT_EQ(host_.primary, u"ne ");
  Key(LetterKey('A'), box::kControl);
  EXPECT_EQ(host_.primary, u"one two");
}

// ---------------------------------------------------------------------------------------------
// The pointer: a selection it makes is offered (its clicks and drags are BoxPointerTest's)

TEST_F(BoxControllerTest, DraggingSelectsAndIsOfferedAsThePrimarySelection) {
  // A drag from After(1) to After(6) selects 1..6, "ne tw", but the host sees it only when the
  // button is released.
  Show("one two three");
  Press(After(1), Row(0));
  controller_->MouseMove(After(6), Row(0));
  EXPECT_FALSE(host_.primary) << "offered when the button is released";
  controller_->MouseRelease(After(6), Row(0), box::kNoModifier);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{1}, std::size_t{6}));
  EXPECT_EQ(host_.primary, u"ne tw");
}

// ---------------------------------------------------------------------------------------------
// Context menu

std::vector<std::string> EnabledLabels(const std::vector<box::ContextMenuItem>& items) {
  // Keeps only the labels of enabled items, so the checks below compare what can be chosen.
  std::vector<std::string> labels;
  for (const auto& item : items) {
    if (item.enabled) labels.push_back(item.label);
  }
  return labels;
}

TEST_F(BoxControllerTest, ContextMenuOffersWhatAppliesAndShowsTheSelectionWhileOpen) {
  // Without the focus, a selection or clipboard text, Select All is the only item enabled.
  Show("one two");
  view_->SetFocused(false);
  EXPECT_EQ(EnabledLabels(controller_->OpenContextMenu()), std::vector<std::string>{"Select &All"});
  controller_->CloseContextMenu(std::nullopt);
  // With a selection and text on the clipboard, Cut, Copy, Paste, Delete and Select All are
  // enabled.
  editor_->Select(0, 3);
  host_.clipboard = std::u16string(u"x");
  const std::vector<box::ContextMenuItem> items = controller_->OpenContextMenu();
  EXPECT_TRUE(view_->SelectionShown()) << "shown while the menu has the focus";
  EXPECT_EQ(EnabledLabels(items), (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));
  // Seven items in all, with separators before the third and the seventh.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_TRUE(items[2].separatorBefore && items[6].separatorBefore);
  // Closing the menu with a command runs it and hides the selection again, because the view still
  // has no focus.
  controller_->CloseContextMenu(BoxCommand::kCut);
  EXPECT_FALSE(view_->SelectionShown());
  EXPECT_EQ(Text(), " two");
  EXPECT_EQ(host_.clipboard, u"one");
  // After the cut the selection is gone, so Cut, Copy and Delete are off; Undo and Paste are on
  // because there is an edit to undo and the clipboard now holds "one".
  EXPECT_EQ(EnabledLabels(controller_->OpenContextMenu()), (std::vector<std::string>{"&Undo", "&Paste", "Select &All"}));
  controller_->CloseContextMenu(BoxCommand::kUndo);
  EXPECT_EQ(Text(), "one two");
}

TEST_F(BoxControllerTest, CutKeepsTheTextWhenTheClipboardRefusesIt) {
  // While the fake clipboard refuses, the cut removes nothing and the clipboard keeps its old
  // text; once it accepts, the same cut goes through.
  Show("one two");
  editor_->Select(0, 3);
  host_.clipboard = u"before";
  host_.clipboardRefuses = true;
  controller_->Execute(BoxCommand::kCut);
  EXPECT_EQ(Text(), "one two");
  EXPECT_EQ(host_.clipboard, u"before");
  host_.clipboardRefuses = false;
  controller_->Execute(BoxCommand::kCut);
  EXPECT_EQ(Text(), " two");
  EXPECT_EQ(host_.clipboard, u"one");
}

// ---------------------------------------------------------------------------------------------
// Paste rules

TEST(BoxRulesTest, PastedLineBreaksAreOneRuleOnEveryPlatform) {
  // Every CRLF, lone CR and lone LF becomes one LF, so CR CR LF gives two breaks, LF CR gives two,
  // and a NUL is dropped.
  const struct {
    std::u16string_view in, out;
  } cases[] = {
      {u"a\r\nb", u"a\nb"},     {u"a\rb", u"a\nb"},         {u"a\nb", u"a\nb"},
      {u"a\r\r\nb", u"a\n\nb"}, {u"a\n\rb", u"a\n\nb"},     {u"a\r", u"a\n"},
      {std::u16string_view(u"a\0b", 3), u"ab"},         {u"\r\n\r\n", u"\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(box::BoxRules::PastedText(c.in), c.out);
}

TEST_F(BoxControllerTest, PastedCrCrLfGivesTwoBreaks) {
  // The paste goes in at the caret, 1, between a and b.
  Show("ab");
  editor_->SetCaret(1, false);
  host_.clipboard = u"x\r\r\ny";
  controller_->Execute(BoxCommand::kPaste);
  EXPECT_EQ(Text(), "ax\n\nyb");
}

// A paste of several blocks' worth goes in as one step over the selection, and comes out again.
TEST_F(BoxControllerTest, ALargePasteReplacesTheSelectionInOneStep) {
  // "two" (4..7) is selected and replaced by the pasted text.
  Show("one two three");
  editor_->Select(4, 7);
  std::u16string pasted;
  while (pasted.size() < 200000) pasted += u"\u4E2D\u6587 line\r\n";
  host_.clipboard = pasted;
  controller_->Execute(BoxCommand::kPaste);
  const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  // The expected bytes are worked out as the paste does it: line breaks first, then the box's code
  // page.
  const std::string bytes = codePage.Encode(box::BoxRules::PastedText(pasted));
  // More than two default blocks, so the insert must span several blocks of the buffer.
  ASSERT_GT(bytes.size(), 2 * box::kDefaultBlockBytes);
  EXPECT_EQ(Text(), "one " + bytes + " three");
  // The caret ends just after the pasted bytes with nothing selected.
  EXPECT_EQ(Selection(), std::make_pair(4 + bytes.size(), 4 + bytes.size()));
  // One Undo takes the whole paste out and leaves no further undo; one Redo puts it all back.
  controller_->Execute(BoxCommand::kUndo);
  EXPECT_EQ(Text(), "one two three");
  EXPECT_FALSE(editor_->CanUndo());
  controller_->Execute(BoxCommand::kRedo);
  EXPECT_EQ(Text(), "one " + bytes + " three");
}

TEST(BoxRulesTest, TextAreaKeepsTheMarginAndRoomForTheCaret) {
  // In a 100 x 50 box the text starts at (1, 1); the width loses 3 px (margins left and right plus
  // the caret's pixel) and the height loses 2.
  const box::BoxRules::Area area = box::BoxRules::TextArea(100, 50);
  EXPECT_EQ(area.left, 1);
  EXPECT_EQ(area.top, 1);
  EXPECT_EQ(area.width, 97);
  EXPECT_EQ(area.height, 48);
  // A box too small for its margins gives width 0, not a negative one.
  EXPECT_EQ(box::BoxRules::TextArea(1, 1).width, 0) << "never negative";
  // The tab stop distance is half the value given in both cases: 96 gives 48, 144 gives 72.
  EXPECT_EQ(box::BoxRules::TabStopDistance(96), 48);
  EXPECT_EQ(box::BoxRules::TabStopDistance(144), 72);
}

// ---------------------------------------------------------------------------------------------
// Undo grouping

class UndoGroupingTest;
// One grouping case: its name, the edits it runs and how many undo steps lead back to the loaded
// text.
struct UndoCase {
  const char* what;
  std::function<void(UndoGroupingTest&)> edits;
  int steps;  // Undo steps back to the loaded text
};

// Re-exports protected members as public so the free helpers and the lambdas in the case list can
// drive the controller.
class UndoGroupingTest : public BoxControllerTest, public ::testing::WithParamInterface<UndoCase> {
 public:
  using BoxControllerTest::controller_;
  using BoxControllerTest::Key;
  using BoxControllerTest::view_;
};

TEST_P(UndoGroupingTest, RunsOfTypingBackspaceAndDeleteAreOneStepEach) {
  // The caret starts at 7, just after "two", so Backspace eats into "two" and Delete into "
  // three".
  Show("one two three");
  editor_->SetCaret(7, false);
  GetParam().edits(*this);
  // Undoing every step must both take the expected number of steps and restore the text exactly.
  EXPECT_EQ(UndoSteps(), GetParam().steps) << GetParam().what;
  EXPECT_EQ(Text(), "one two three");
  while (editor_->CanRedo()) controller_->Execute(BoxCommand::kRedo);
  EXPECT_FALSE(editor_->CanRedo());
}

// n plain Backspace presses, each through the controller's key path.
void Backspaces(UndoGroupingTest& t, int n) {
  for (int i = 0; i < n; ++i) t.Key(BoxKey::kBackspace);
}
void Deletes(UndoGroupingTest& t, int n) {
  for (int i = 0; i < n; ++i) t.Key(BoxKey::kDelete);
}

// Inside the lambdas the comma operator runs two calls in sequence as one expression. A run of the
// same kind of edit at the same place is one step; changing kind, moving the caret elsewhere or
// deleting a selection starts a new one.
INSTANTIATE_TEST_SUITE_P(
    Undo, UndoGroupingTest,
    ::testing::Values(
        UndoCase{"typing", [](UndoGroupingTest& t) { t.controller_->Type(u"a"), t.controller_->Type(u"bc"); }, 1},
        UndoCase{"a run of Backspace", [](UndoGroupingTest& t) { Backspaces(t, 3); }, 1},
        UndoCase{"a run of Delete", [](UndoGroupingTest& t) { Deletes(t, 3); }, 1},
        UndoCase{"Ctrl+Backspace runs too",
                 [](UndoGroupingTest& t) {
                   t.Key(BoxKey::kBackspace, box::kControl);
                   t.Key(BoxKey::kBackspace, box::kControl);
                 },
                 1},
        UndoCase{"Backspace then Delete", [](UndoGroupingTest& t) { Backspaces(t, 2), Deletes(t, 2); }, 2},
        UndoCase{"typing then Backspace", [](UndoGroupingTest& t) { t.controller_->Type(u"ab"), Backspaces(t, 1); }, 2},
        UndoCase{"Backspace elsewhere",
                 [](UndoGroupingTest& t) {
                   // Backspace at 7, then Home and Right move the caret to 1, so the second
                   // Backspace is away from the first and starts a new step.
                   Backspaces(t, 1);
                   t.Key(BoxKey::kHome);
                   t.Key(BoxKey::kRight);
                   Backspaces(t, 1);
                 },
                 2},
        UndoCase{"a selection deleted is a step of its own",
                 [](UndoGroupingTest& t) {
                   // The first Backspace is one step; Shift+Left makes a selection, the next
                   // Backspace deletes it as a step of its own, and the last Backspace starts a
                   // third.
                   Backspaces(t, 1);
                   t.Key(BoxKey::kLeft, box::kShift);
                   Backspaces(t, 2);
                 },
                 3}));

TEST_F(BoxControllerTest, RedoAfterUndoKeepsTheGroups) {
  Show("one two three");
  // Two Backspaces at 7 give "one t three", then typing X gives "one tX three": two groups.
  editor_->SetCaret(7, false);
  Key(BoxKey::kBackspace);
  Key(BoxKey::kBackspace);
  controller_->Type(u"X");
  // Two Undos go back past both groups; each Redo then brings one whole group back, first the
  // deletions, then the typing.
  controller_->Execute(BoxCommand::kUndo);
  controller_->Execute(BoxCommand::kUndo);
  EXPECT_EQ(Text(), "one two three");
  controller_->Execute(BoxCommand::kRedo);
  EXPECT_EQ(Text(), "one t three");
  controller_->Execute(BoxCommand::kRedo);
  EXPECT_EQ(Text(), "one tX three");
}

TEST_F(BoxControllerTest, ProgramChangesForgetTheGroups) {
  Show("one two");
  // Two Backspaces leave "one t"; inserting "Z" through control_ rather than the editor clears the
  // undo history.
  editor_->SetCaret(7, false);
  Key(BoxKey::kBackspace);
  Key(BoxKey::kBackspace);
  control_.SetSelection(0, 0);
  control_.ReplaceSelection("Z");  // program code: the history goes
  EXPECT_FALSE(editor_->CanUndo());
  // The caret goes to the end of "Zone t", and the x typed there is the only step left to undo.
  editor_->SetCaret(control_.Length(), false);
  controller_->Type(u"x");
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(Text(), "Zone t");
}

// ---------------------------------------------------------------------------------------------
// Drops from another program

TEST_F(BoxControllerTest, TextDroppedFromAnotherProgramLandsWhereDroppedInOneStep) {
  // At 120 px the whole line fits; After(3) drops at position 3, and the dropped CRLF becomes one
  // LF, giving "one\nX two".
  Show("one two", 120);
  controller_->Drop(After(3), Row(0), std::make_unique<box::Utf16TextSource>(u"\r\nX"));
  EXPECT_EQ(Text(), "one\nX two");
  EXPECT_EQ(UndoSteps(), 1);
}

// ---------------------------------------------------------------------------------------------
// Input methods, focus and the caret's blink, the text's area

// "ab", the caret between a and b (ASCII 6 px, everything else 12 px): each input method's
// session as its calls, then the text, what is still being composed and where the caret shows.
TEST_F(BoxControllerTest, InputMethodsComposeCommitAndCancel) {
  using Session = std::function<void(box::BoxComposition&)>;
  // One session per case: the calls made on the composition, the text expected afterwards, the
  // preedit the view shows, and the caret's x. With a at 6 px, the caret at the start of the
  // composition is at 6, and each wide character adds 12, e.g. a cursor after the first of two
  // wide characters gives 6 + 12 = 18.
  const struct {
    const char* name;
    Session session;
    std::string text;
    std::u16string composing;
    double caretX;
  } cases[] = {
      {"composing shows the text at its cursor", [](auto& c) { c.Compose(u"\u4E2D\u6587", 1); }, "ab", u"\u4E2D\u6587", 18},
      {"a cursor past the text stands at its end", [](auto& c) { c.Compose(u"\u4E2D", 9); }, "ab", u"\u4E2D", 18},
      {"a pair of surrogates is one character", [](auto& c) { c.Compose(u"\U00020000x", 2); }, "ab", u"\U00020000x", 18},
      {"the cursor moves alone", [](auto& c) { c.Compose(u"\u4E2D\u6587", 2); c.MoveCursor(0); }, "ab", u"\u4E2D\u6587", 6},
      {"committing types the result in place of the composition",
       [](auto& c) { c.Compose(u"\u4E2D", 1); c.Commit(u"\u4E2D\u6587"); }, "a\xA4\xA4\xA4\xE5" "b", u"", 30},
      {"a commit and a new composition", [](auto& c) { c.Commit(u"\u4E2D"); c.Compose(u"x", 1); }, "a\xA4\xA4" "b", u"x", 24},
      {"only the committed characters that are text go in",
       [](auto& c) { c.Commit(u"x\u0001\u0085y\xD800"); }, "axyb", u"", 18},
      {"cancelling takes the composition away", [](auto& c) { c.Compose(u"\u4E2D", 1); c.Cancel(); }, "ab", u"", 6},
      {"an empty composition ends it", [](auto& c) { c.Compose(u"\u4E2D", 1); c.Compose(u"", 0); }, "ab", u"", 6},
      {"completing types what is shown", [](auto& c) { c.Compose(u"\u4E2D", 0); EXPECT_TRUE(c.Complete()); },
       "a\xA4\xA4" "b", u"", 18},
      {"completing nothing changes nothing", [](auto& c) { EXPECT_FALSE(c.Complete()); }, "ab", u"", 6},
  };
  // Each case starts fresh with the caret at 1; afterwards control_ is emptied, since the next
  // Show appends to what it holds.
  for (const auto& c : cases) {
    Show("ab", 200);
    editor_->SetCaret(1, false);
    c.session(controller_->Composition());
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(view_->Preedit(), c.composing) << c.name;
    EXPECT_EQ(controller_->Composition().Composing(), !c.composing.empty()) << c.name;
    EXPECT_EQ(view_->CaretRectangle().x, c.caretX) << c.name;
    control_.SetSelection(0, -1);
    control_.ReplaceSelection("");
  }
}

TEST_F(BoxControllerTest, ACommittedStringIsOneUndoStepAndReplacesTheSelection) {
  // "b" (1..2) is selected; the commit replaces it, and the composition plus the commit undo as
  // one step.
  Show("abc", 200);
  editor_->Select(1, 2);
  controller_->Composition().Compose(u"\u4E2D", 1);
  controller_->Composition().Commit(u"\u4E2D\u6587");
  EXPECT_EQ(Text(), "a\xA4\xA4\xA4\xE5" "c");
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(Text(), "abc");
}

// Nothing composed and nothing to compose: no repaint and no scroll to the caret.
TEST_F(BoxControllerTest, AnInputMethodsEmptyUpdateChangesNothing) {
  // Six one-character lines in a 26 px view: two lines show.
  Show("0\n1\n2\n3\n4\n5", 60, 26);
  editor_->SetCaret(0, false);
  // Two notches at one line each scroll the top down, taking the caret at 0 out of sight.
  controller_->Wheel(-120 * 2, 120, 1);  // the caret at the start scrolled out of sight
  const std::size_t top = view_->PositionAt(0, 0);
  const int repaints = viewHost_.repaints;
  // An empty composition and a cancel with nothing composed must neither repaint nor scroll back
  // to the caret.
  controller_->Composition().Compose(u"", 0);
  controller_->Composition().Cancel();
  EXPECT_EQ(viewHost_.repaints, repaints);
  EXPECT_EQ(view_->PositionAt(0, 0), top);
  // Checks the wheel really scrolled, so the unchanged top above means something.
  ASSERT_NE(top, 0u);
  // Composing real text scrolls the view back to the caret at 0.
  controller_->Composition().Compose(u"x", 1);
  EXPECT_EQ(view_->PositionAt(0, 0), 0u) << "what is composed comes into sight";
}

TEST_F(BoxControllerTest, TheCaretBlinksWhileTheBoxHasTheFocus) {
  Show("ab");
  // A flash time of 1000 ms gives a blink interval of 500 on the host once the focus comes.
  controller_->SetCaretFlashTime(1000);
  // Paints the view into a recording painter and counts the carets drawn: 1 when shown, 0 in the
  // hidden half.
  const auto caretsPainted = [this] {
    RecordingPainter painter;
    view_->Paint(painter);
    return painter.carets.size();
  };
  controller_->FocusChanged(true);
  EXPECT_EQ(host_.blinkInterval, 500);
  EXPECT_EQ(caretsPainted(), 1u);
  controller_->CaretBlinkTick();
  EXPECT_EQ(caretsPainted(), 0u) << "the blink's hidden half";
  controller_->CaretBlinkTick();
  EXPECT_EQ(caretsPainted(), 1u);
  // Each tick before an action hides the caret first, so the next check shows that action brings
  // it back.
  controller_->CaretBlinkTick();
  Key(BoxKey::kLeft);
  EXPECT_EQ(caretsPainted(), 1u) << "a key shows the caret at once";
  controller_->CaretBlinkTick();
  controller_->Type(u"x");
  EXPECT_EQ(caretsPainted(), 1u) << "so does typing";
  controller_->CaretBlinkTick();
  Press(After(1), Row(0));
  EXPECT_EQ(caretsPainted(), 1u) << "and a click";
  controller_->FocusChanged(false);
  // Losing the focus stops the blink timer and paints no caret.
  EXPECT_EQ(host_.blinkInterval, 0) << "no blinking without the focus";
  EXPECT_EQ(caretsPainted(), 0u);
  // With a flash time of 0 the focus gives no timer, but the caret is painted steadily.
  controller_->SetCaretFlashTime(0);
  controller_->FocusChanged(true);
  EXPECT_EQ(host_.blinkInterval, 0) << "a flash time of 0: the caret does not blink";
  EXPECT_EQ(caretsPainted(), 1u);
}

TEST_F(BoxControllerTest, LosingTheFocusTypesWhatIsBeingComposed) {
  // The wide character being composed at 1 is typed into the text when the focus goes, and the
  // composition ends.
  Show("ab", 200);
  editor_->SetCaret(1, false);
  controller_->FocusChanged(true);
  controller_->Composition().Compose(u"\u4E2D", 1);
  controller_->FocusChanged(false);
  EXPECT_EQ(Text(), "a\xA4\xA4" "b");
  EXPECT_FALSE(controller_->Composition().Composing());
}

// The text stands a pixel inside the border, with a pixel beyond the right end for the caret.
TEST_F(BoxControllerTest, TheTextsAreaIsInsideTheBoxsMargins) {
  // 26 letters, so the text wraps at whatever width the text area allows.
  Show("abcdefghijklmnopqrstuvwxyz");
  const struct {
    double width, height;
    box::BoxRules::Area area;
  } cases[] = {{100, 50, {1, 1, 97, 48}}, {63, 41, {1, 1, 60, 39}}, {2, 1, {1, 1, 0, 0}}};
  for (const auto& c : cases) {
    controller_->Resize(c.width, c.height);
    const box::BoxRules::Area area = controller_->TextArea();
    EXPECT_EQ(area.left, c.area.left);
    EXPECT_EQ(area.top, c.area.top);
    EXPECT_EQ(area.width, c.area.width) << c.width;
    EXPECT_EQ(area.height, c.area.height) << c.height;
    // The controller's resize passes the text area's size on to the view.
    EXPECT_EQ(view_->Width(), c.area.width);
    EXPECT_EQ(view_->Height(), c.area.height);
  }
  controller_->Resize(63, 41);
  // A hit far right on the first row stops at position 10: 60 px hold ten 6 px letters before the
  // wrap.
  EXPECT_EQ(view_->HitAt(1000, Row(0)).position, 10u) << "ten letters a line in 60 pixels";
}

}  // namespace
