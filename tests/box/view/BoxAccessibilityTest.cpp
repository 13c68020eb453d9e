// The box's accessibility model over a fake backend: offsets in UTF-16 units of Big5 text, text
// boundaries, colour runs, and the events of typing, selecting, deleting, undoing and a program's
// insertions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxAccessibility.h"
#include "BoxController.h"
#include "BoxEditor.h"
#include "CodePage.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "LayoutCache.h"
#include "RichEditControl.h"

namespace {

using box::BoxAccessibility;
using Kind = BoxAccessibility::Event::Kind;
using Event = BoxAccessibility::Event;
using Boundary = BoxAccessibility::Boundary;
using namespace testing_fakes;

class CountingSink final : public BoxAccessibility::EventSink {
 public:
  void EventsPending() override { ++pending; }
  int pending = 0;
};

// Two lines of Big5 text: 中文 (two characters, four bytes), a space, "ab", a line break,
// then 第二 in blue and "cd" in red. Offsets: 中0 文1 space2 a3 b4 \n5 第6 二7 c8 d9.
const std::string kFirstLine = "\xA4\xA4\xA4\xE5 ab\n";
const std::string kBlueText = "\xB2\xC4\xA4\x47";

std::u16string Units(const char* utf8) {
  std::u16string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    char32_t c = *p++;
    if (c >= 0xE0) {
      c = ((c & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F);
      p += 2;
    } else if (c >= 0xC0) {
      c = ((c & 0x1F) << 6) | (p[0] & 0x3F);
      p += 1;
    }
    out += static_cast<char16_t>(c);
  }
  return out;
}

class BoxAccessibilityTest : public ::testing::Test {
 protected:
  BoxAccessibilityTest() {
    Append(control_, kFirstLine, kDefault);
    Append(control_, kBlueText, kBlue);
    Append(control_, "cd", kRed);
    layout_ = std::make_unique<box::LayoutCache>(control_, kBig5, measurer_);
    editor_ = std::make_unique<box::BoxEditor>(control_, kBig5, *layout_);
    view_ = std::make_unique<box::BoxView>(*editor_, *layout_, measurer_, host_);
    view_->Resize(600, 130);
    view_->SetFocused(true);
    model_ = std::make_unique<BoxAccessibility>(*view_, kBig5, sink_);
  }

  // The events of one command, as the backend takes them once it is over.
  template <class Command>
  std::vector<Event> After(Command&& command) {
    model_->TakeEvents();
    command();
    return model_->TakeEvents();
  }

  const sys::CodePage& kBig5 = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  box::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost host_;
  CountingSink sink_;
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
  std::unique_ptr<BoxAccessibility> model_;
};

TEST_F(BoxAccessibilityTest, CountsUtf16UnitsOfTheDecodedText) {
  EXPECT_EQ(model_->Length(), 10);
  EXPECT_EQ(model_->Text(0, 10), Units("中文 ab\n第二cd"));
  EXPECT_EQ(model_->Text(1, 4), Units("文 a"));
  EXPECT_EQ(model_->OffsetOf(4), 2) << "after the two Big5 characters";
  EXPECT_EQ(model_->ByteOf(6), 8u) << "第 starts after 4 + 1 + 2 + 1 bytes";
  EXPECT_EQ(model_->OffsetOf(2), 1);
  EXPECT_EQ(model_->OffsetOf(3), 1) << "a trail byte belongs to its character";
  model_->Select(1, 4);
  EXPECT_EQ(editor_->Anchor(), 2u);
  EXPECT_EQ(editor_->Caret(), 6u);
  EXPECT_EQ(model_->Selection(), std::make_pair(1, 4));
  EXPECT_EQ(model_->CaretOffset(), 4);
}

TEST_F(BoxAccessibilityTest, BoundariesFollowTheViewsWordsAndLines) {
  struct Case {
    int offset;
    Boundary boundary;
    std::pair<int, int> expected;
  };
  const Case cases[] = {
      {0, Boundary::kCharacter, {0, 1}},
      {6, Boundary::kCharacter, {6, 7}},
      {0, Boundary::kWord, {0, 2}},   // the ideographs together
      {3, Boundary::kWord, {3, 5}},   // "ab": the line break ends it
      {4, Boundary::kWord, {3, 5}},
      {5, Boundary::kWord, {5, 6}},   // the line break alone
      {6, Boundary::kWord, {6, 8}},   // 第二, not "ab" with it
      {8, Boundary::kWord, {8, 10}},
      {2, Boundary::kLine, {0, 6}},   // the line with its break
      {7, Boundary::kLine, {6, 10}},
      {9, Boundary::kParagraph, {6, 10}},
      {1, Boundary::kParagraph, {0, 6}},
      {10, Boundary::kWord, {10, 10}},  // the end of the text holds nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model_->BoundaryAt(c.offset, c.boundary), c.expected)
        << "offset " << c.offset << ", boundary " << static_cast<int>(c.boundary);
  }
}

TEST_F(BoxAccessibilityTest, VisualLinesEndWhereTheViewWraps) {
  view_->Resize(30, 130);  // five ASCII characters, or two ideographs and a half
  EXPECT_EQ(model_->BoundaryAt(0, Boundary::kLine), std::make_pair(0, 3)) << "中文 and the space";
  EXPECT_EQ(model_->BoundaryAt(3, Boundary::kLine), std::make_pair(3, 6)) << "ab and the line break";
  EXPECT_EQ(model_->BoundaryAt(3, Boundary::kParagraph), std::make_pair(0, 6));
}

TEST_F(BoxAccessibilityTest, ColourStretchesAndExtents) {
  EXPECT_EQ(model_->ColorAt(0)->color, kDefault);
  EXPECT_EQ(model_->ColorAt(0)->start, 0);
  EXPECT_EQ(model_->ColorAt(0)->end, 6);
  EXPECT_EQ(model_->ColorAt(7)->color, kBlue);
  EXPECT_EQ(model_->ColorAt(7)->start, 6);
  EXPECT_EQ(model_->ColorAt(7)->end, 8);
  EXPECT_EQ(model_->ColorAt(9)->start, 8);
  EXPECT_EQ(model_->ColorAt(9)->end, 10);
  EXPECT_FALSE(model_->ColorAt(10));
  const auto extent = model_->CharacterExtent(7);
  EXPECT_EQ(extent.x, FakeMeasurer::kWide);
  EXPECT_EQ(extent.top, FakeMeasurer::kLineHeight);
  EXPECT_EQ(extent.width, FakeMeasurer::kWide);
  EXPECT_EQ(model_->OffsetAt(FakeMeasurer::kWide + 1, FakeMeasurer::kLineHeight + 1), 7);
}

TEST_F(BoxAccessibilityTest, TypingSelectingAndDeletingReportEveryStep) {
  editor_->SetCaret(6, false);  // after "a"
  const std::vector<Event> typedA = After([&] { editor_->Type(u"x"); });
  const std::vector<Event> typedB = After([&] { editor_->Type(u"y"); });
  const std::vector<Event> selected = After([&] { editor_->Move(box::BoxEditor::Step::kCharacterRight, true); });
  const std::vector<Event> deleted = After([&] { editor_->DeleteBackward(false); });
  EXPECT_EQ(typedA, (std::vector<Event>{{Kind::kTextInserted, 4, 4, u"x"}, {Kind::kCaretMoved, 5, 5, {}}}));
  EXPECT_EQ(typedB, (std::vector<Event>{{Kind::kTextInserted, 5, 5, u"y"}, {Kind::kCaretMoved, 6, 6, {}}}));
  EXPECT_EQ(selected, (std::vector<Event>{{Kind::kCaretMoved, 7, 7, {}}, {Kind::kSelectionChanged, 6, 7, {}}}));
  EXPECT_EQ(deleted, (std::vector<Event>{{Kind::kTextRemoved, 6, 6, u"b"},
                                         {Kind::kCaretMoved, 6, 6, {}},
                                         {Kind::kSelectionChanged, 6, 6, {}}}));
  EXPECT_EQ(model_->Length(), 11);
}

// A key typed through the controller, as a backend gives it: one change of the control (the
// selection set with it, not before), one repaint, and assistive technology told once.
TEST_F(BoxAccessibilityTest, ATypedKeyIsOneChangeOneRepaintAndToldOnce) {
  struct Counter final : box::RichEditWatcher {
    void Changed(const box::RichEditChange& change) override { kinds.push_back(change.kind); }
    std::vector<box::EditKind> kinds;
  };
  FakeBoxHost boxHost;
  box::BoxController controller(*editor_, *view_, boxHost);
  editor_->SetCaret(6, false);  // after "a"
  model_->TakeEvents();
  Counter counter;
  control_.AddWatcher(counter);
  const int repaints = host_.repaints;
  const int told = sink_.pending;
  controller.Type(u"x");
  control_.RemoveWatcher(counter);
  EXPECT_EQ(counter.kinds, std::vector<box::EditKind>{box::EditKind::kTyping});
  EXPECT_EQ(host_.repaints - repaints, 1);
  EXPECT_EQ(sink_.pending - told, 1);
  EXPECT_EQ(model_->TakeEvents(), (std::vector<Event>{{Kind::kTextInserted, 4, 4, u"x"}, {Kind::kCaretMoved, 5, 5, {}}}));
}

TEST_F(BoxAccessibilityTest, BackspaceReportsTheRemovalNotTheSelectionItMakesOnTheWay) {
  editor_->SetCaret(4, false);  // after 中文
  model_->TakeEvents();
  const int before = sink_.pending;
  editor_->DeleteBackward(false);
  EXPECT_EQ(sink_.pending, before + 1) << "one batch";
  EXPECT_EQ(model_->TakeEvents(), (std::vector<Event>{{Kind::kTextRemoved, 1, 1, Units("文")}, {Kind::kCaretMoved, 1, 1, {}}}));
  EXPECT_EQ(model_->Text(0, 2), Units("中 "));
}

TEST_F(BoxAccessibilityTest, UndoPasteAndReplacingASelectionReportWhatWentAndCame) {
  editor_->SetCaret(0, false);
  editor_->Type(u"ab");
  EXPECT_EQ(After([&] { editor_->Undo(); }),
            (std::vector<Event>{{Kind::kTextRemoved, 0, 0, u"ab"}, {Kind::kCaretMoved, 0, 0, {}}}));
  model_->Select(6, 8);
  EXPECT_EQ(After([&] { editor_->Paste(Units("中")); }),
            (std::vector<Event>{{Kind::kTextRemoved, 6, 6, Units("第二")},
                                {Kind::kTextInserted, 6, 6, Units("中")},
                                {Kind::kCaretMoved, 7, 7, {}},
                                {Kind::kSelectionChanged, 7, 7, {}}}));
  EXPECT_EQ(model_->Length(), 9);
}

TEST_F(BoxAccessibilityTest, AProgramsInsertionsAreReportedByCharacter) {
  // As the loader does: one byte at a time through the messages, a Big5 character in two.
  const std::vector<Event> lead = After([&] { Append(control_, "\xA4", kDefault); });
  ASSERT_FALSE(lead.empty());
  EXPECT_EQ(lead[0], (Event{Kind::kTextInserted, 10, 10, u"\uFFFD"})) << "a lead byte alone does not decode";
  const std::vector<Event> trail = After([&] { Append(control_, "\xA4", kDefault); });
  ASSERT_GE(trail.size(), 2u);
  EXPECT_EQ(trail[0], (Event{Kind::kTextRemoved, 10, 10, u"\uFFFD"}));
  EXPECT_EQ(trail[1], (Event{Kind::kTextInserted, 10, 10, Units("中")}));
  EXPECT_EQ(model_->Length(), 11);
  EXPECT_EQ(model_->Text(10, 11), Units("中"));
}

TEST_F(BoxAccessibilityTest, AProgramsInsertionsWithinOneBatchAreToldAsOne) {
  model_->TakeEvents();
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "\xA4\xA4x";
  Append(control_, bytes, kDefault);
  const std::vector<Event> events = model_->TakeEvents();
  ASSERT_EQ(events.size(), 2u) << "one insertion, one caret move";
  EXPECT_EQ(events[0].kind, Kind::kTextInserted);
  EXPECT_EQ(events[0].offset, 10);
  std::u16string expected;
  for (int i = 0; i < 20000; ++i) expected += Units("中x");
  EXPECT_EQ(events[0].text, expected);
  EXPECT_EQ(events[1], (Event{Kind::kCaretMoved, 40010, 40010, {}}));
}

// What a reader moving back or on by a unit hears next: 中文 ab\n | 第二cd.
TEST_F(BoxAccessibilityTest, TheUnitsBeforeAndAfter) {
  struct Case {
    const char* name;
    int offset;
    Boundary boundary;
    std::pair<int, int> before, after;
  };
  const Case cases[] = {
      {"InTheFirstLine", 2, Boundary::kLine, {0, 0}, {6, 10}},
      {"AtTheFirstLinesBreak", 5, Boundary::kLine, {0, 0}, {6, 10}},
      {"InTheLastLine", 7, Boundary::kLine, {0, 6}, {10, 10}},
      {"AtTheTextsEnd", 10, Boundary::kLine, {0, 6}, {10, 10}},
      {"AWord", 3, Boundary::kWord, {2, 3}, {5, 6}},
      {"TheFirstWord", 0, Boundary::kWord, {0, 0}, {2, 3}},
      {"ACharacter", 4, Boundary::kCharacter, {3, 4}, {5, 6}},
      {"AParagraph", 8, Boundary::kParagraph, {0, 6}, {10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model_->BoundaryBefore(c.offset, c.boundary), c.before) << c.name;
    EXPECT_EQ(model_->BoundaryAfter(c.offset, c.boundary), c.after) << c.name;
  }
}

// "One. Two\n中文。第二": sentences [0, 5), [5, 9) with its line break, [9, 12), [12, 14).
TEST(BoxAccessibilitySentences, EndAtTerminatorsAndLineBreaksAndTheTextsEndIsTheLastOne) {
  const sys::CodePage& big5 = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  box::RichEditControl control(kDefault);
  Append(control, "One. Two\n\xA4\xA4\xA4\xE5\xA1\x43\xB2\xC4\xA4\x47", kDefault);
  FakeMeasurer measurer;
  CountingHost host;
  CountingSink sink;
  EditorAndView parts(control, big5, measurer, host);
  parts.view.Resize(600, 130);
  BoxAccessibility model(parts.view, big5, sink);
  const struct {
    const char* name;
    int offset;
    std::pair<int, int> at, before, after;
  } cases[] = {
      {"within the first", 2, {0, 5}, {0, 0}, {5, 9}},
      {"at its space", 4, {0, 5}, {0, 0}, {5, 9}},
      {"at a line break: the sentence it ends", 8, {5, 9}, {0, 5}, {9, 12}},
      {"after wide punctuation", 10, {9, 12}, {5, 9}, {12, 14}},
      {"at the text's end: the last", 14, {12, 14}, {9, 12}, {14, 14}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.BoundaryAt(c.offset, Boundary::kSentence), c.at) << c.name;
    EXPECT_EQ(model.BoundaryBefore(c.offset, Boundary::kSentence), c.before) << c.name;
    EXPECT_EQ(model.BoundaryAfter(c.offset, Boundary::kSentence), c.after) << c.name;
  }
}

// A sentence is looked for in the text around the offset, never the whole text: one longer than
// that reach is cut where the reach ends.
TEST(BoxAccessibilitySentences, ALongSentenceIsCutWhereTheReachEnds) {
  const sys::CodePage& big5 = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  box::RichEditControl control(kDefault);
  Append(control, "Short. " + std::string(40000, 'A') + ". Last", kDefault);
  FakeMeasurer measurer;
  CountingHost host;
  CountingSink sink;
  EditorAndView parts(control, big5, measurer, host);
  parts.view.Resize(600, 130);
  BoxAccessibility model(parts.view, big5, sink);
  const auto [start, end] = model.BoundaryAt(20000, Boundary::kSentence);
  EXPECT_GT(start, 7);
  EXPECT_LT(end, 40007);
  EXPECT_LE(start, 20000);
  EXPECT_GT(end, 20000);
  EXPECT_LT(end - start, 10000);
  EXPECT_EQ(model.BoundaryAt(3, Boundary::kSentence), std::make_pair(0, 7)) << "near the start, whole";
  EXPECT_EQ(model.BoundaryAt(40010, Boundary::kSentence), std::make_pair(40009, 40013)) << "near the end, whole";
}

// What a large edit removed is told exactly, from the control's record of it: a selection
// replaced, the whole text deleted, and that deletion undone and redone.
TEST_F(BoxAccessibilityTest, LargeRemovalsAreToldAsTheTextRemoved) {
  editor_->SetCaret(control_.Length(), false);
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"xyz";
  editor_->Paste(many);
  const std::u16string whole = Units("中文 ab\n第二cd") + many;
  ASSERT_EQ(model_->Length(), 300010);
  struct Step {
    const char* name;
    void (*command)(box::BoxEditor&);
    std::vector<Event> told;
  };
  const Step steps[] = {
      {"a large selection replaced",
       [](box::BoxEditor& v) { v.Select(20, v.Control().Length()); v.Type(u"q"); },
       {{Kind::kTextRemoved, 16, 16, whole.substr(16)}, {Kind::kTextInserted, 16, 16, u"q"}, {Kind::kCaretMoved, 17, 17, {}}}},
      {"its undo", [](box::BoxEditor& v) { v.Undo(); },
       {{Kind::kTextRemoved, 16, 16, u"q"}, {Kind::kTextInserted, 16, 16, whole.substr(16)}, {Kind::kCaretMoved, 300010, 300010, {}}}},
      {"everything deleted", [](box::BoxEditor& v) { v.SelectAll(); v.DeleteSelection(); },
       {{Kind::kTextRemoved, 0, 0, whole}, {Kind::kCaretMoved, 0, 0, {}}}},
      {"everything back", [](box::BoxEditor& v) { v.Undo(); },
       {{Kind::kTextInserted, 0, 0, whole}, {Kind::kCaretMoved, 300010, 300010, {}}}},
      {"everything deleted again", [](box::BoxEditor& v) { v.Redo(); },
       {{Kind::kTextRemoved, 0, 0, whole}, {Kind::kCaretMoved, 0, 0, {}}}},
  };
  for (const Step& step : steps) {
    model_->TakeEvents();
    step.command(*editor_);
    const std::vector<Event> events = model_->TakeEvents();
    ASSERT_EQ(events.size(), step.told.size()) << step.name;
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, step.told[i].kind) << step.name << " " << i;
      EXPECT_EQ(events[i].offset, step.told[i].offset) << step.name << " " << i;
      EXPECT_TRUE(events[i].text == step.told[i].text) << step.name << " " << i << ": " << events[i].text.size() << " units told";
    }
  }
}

// A sink that says whether anything listens, and whether its events say where and what.
class SwitchableSink final : public BoxAccessibility::EventSink {
 public:
  void EventsPending() override { ++pending; }
  bool Listening() const override { return listening; }
  bool NeedsDetails() const override { return details; }
  int pending = 0;
  bool listening = false;
  bool details = true;
};

TEST_F(BoxAccessibilityTest, WhileNothingListensNoEventWaitsAndOffsetsStayRight) {
  SwitchableSink sink;
  BoxAccessibility quiet(*view_, kBig5, sink);
  EXPECT_EQ(quiet.Length(), 10);
  editor_->SelectAll();
  editor_->Type(u"\u4E2Dq");  // 中 and q
  editor_->Undo();
  editor_->Redo();
  EXPECT_EQ(sink.pending, 0) << "nothing was scheduled";
  EXPECT_TRUE(quiet.TakeEvents().empty());
  EXPECT_EQ(quiet.Length(), 2);
  EXPECT_EQ(quiet.Text(0, 2), u"\u4E2Dq");
  sink.listening = true;
  editor_->Type(u"r");
  EXPECT_EQ(quiet.TakeEvents(), (std::vector<Event>{{Kind::kTextInserted, 2, 2, u"r"}, {Kind::kCaretMoved, 3, 3, {}}}));
}

// A sink whose platform tells only that something changed gets bare events: one text change for
// each command however large, the caret's and the selection's moves without offsets; what it asks
// afterwards is answered from the text as it now is.
TEST_F(BoxAccessibilityTest, ASinkThatNeedsNoDetailsHearsBareEventsOfWholeTextEdits) {
  editor_->SetCaret(control_.Length(), false);
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"xyz";
  editor_->Paste(many);
  SwitchableSink sink;
  sink.listening = true;
  sink.details = false;
  BoxAccessibility bare(*view_, kBig5, sink);
  const Event changed = Event::Bare(Kind::kTextChanged);
  const Event caret = Event::Bare(Kind::kCaretMoved);
  const Event selection = Event::Bare(Kind::kSelectionChanged);
  struct Step {
    const char* name;
    void (*command)(box::BoxEditor&);
    std::vector<Event> told;
    int length;  // in UTF-16 units, after the step
  };
  const Step steps[] = {
      {"everything selected", [](box::BoxEditor& v) { v.SelectAll(); }, {selection}, 300010},  // the caret stays at the end
      {"everything deleted", [](box::BoxEditor& v) { v.DeleteSelection(); }, {changed, caret, selection}, 0},
      {"everything back", [](box::BoxEditor& v) { v.Undo(); }, {changed, caret}, 300010},
      {"everything deleted again", [](box::BoxEditor& v) { v.Redo(); }, {changed, caret}, 0},
      {"a large paste, then a key", [](box::BoxEditor& v) { v.Paste(std::u16string(200000, u'p')); v.Type(u"k"); },
       {changed, caret}, 200001},
  };
  for (const Step& step : steps) {
    bare.TakeEvents();
    step.command(*editor_);
    EXPECT_EQ(bare.TakeEvents(), step.told) << step.name;
    EXPECT_EQ(bare.Length(), step.length) << step.name;
  }
  EXPECT_EQ(bare.Text(199999, 200001), u"pk");
  EXPECT_EQ(bare.CaretOffset(), 200001);
}

// Under GB18030 a character outside the BMP takes four bytes and two UTF-16 units: AT-SPI counts
// it once, Windows twice.
TEST(BoxAccessibilityUnits, ACharacterOutsideTheBmpCountsOnceInCodePointsAndTwiceInUtf16) {
  const sys::CodePage& gb18030 = sys::CodePage::Get(sys::CodePageId::kGb18030);
  const std::string bytes = "a\x95\x32\x82\x36" "b\n\x95\x32\x82\x36";  // a, U+20000, b, line break, U+20000
  const std::u16string wide = u"\U00020000";
  struct Case {
    BoxAccessibility::Unit unit;
    int length;
    int afterWide;  // the offset of b
    int endOfText;
  };
  const Case cases[] = {{BoxAccessibility::Unit::kCodePoint, 5, 2, 5}, {BoxAccessibility::Unit::kUtf16, 7, 3, 7}};
  for (const Case& c : cases) {
    box::RichEditControl control(kDefault);
    Append(control, bytes, kDefault);
    FakeMeasurer measurer;
    CountingHost host;
    CountingSink sink;
    box::LayoutCache layout(control, gb18030, measurer);
    box::BoxEditor editor(control, gb18030, layout);
    box::BoxView view(editor, layout, measurer, host);
    view.Resize(600, 130);
    BoxAccessibility model(view, gb18030, sink, c.unit);
    const int unitOfWide = c.afterWide - 1;
    EXPECT_EQ(model.Length(), c.length);
    EXPECT_EQ(model.OffsetOf(5), c.afterWide);
    EXPECT_EQ(model.ByteOf(c.afterWide), 5u);
    EXPECT_EQ(model.Text(1, c.afterWide), wide);
    EXPECT_EQ(model.BoundaryAt(1, Boundary::kCharacter), std::make_pair(1, 1 + unitOfWide));
    EXPECT_EQ(model.BoundaryAt(c.endOfText, Boundary::kLine), std::make_pair(c.afterWide + 2, c.endOfText));
    // Typing after the second one and deleting the first are told at offsets counted the same way.
    editor.SetCaret(control.Length(), false);
    model.TakeEvents();
    editor.Type(u"z");
    EXPECT_EQ(model.TakeEvents(), (std::vector<Event>{{Kind::kTextInserted, c.endOfText, c.endOfText, u"z"},
                                                      {Kind::kCaretMoved, c.endOfText + 1, c.endOfText + 1, {}}}));
    editor.SetCaret(5, false);
    editor.DeleteBackward(false);
    EXPECT_EQ(model.TakeEvents(), (std::vector<Event>{{Kind::kTextRemoved, 1, 1, wide}, {Kind::kCaretMoved, 1, 1, {}}}));
    EXPECT_EQ(model.Length(), c.length + 1 - unitOfWide);
  }
}

TEST_F(BoxAccessibilityTest, OffsetsStayRightAcrossManyKeptStarts) {
  // Far past the first kept start: edits in the middle keep the offsets after them right.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "\xA4\xA4x";
  Append(control_, big, kDefault);
  EXPECT_EQ(model_->Length(), 10 + 10000);
  EXPECT_EQ(model_->ByteOf(10 + 2 * 4000), 14u + 3 * 4000);
  model_->TakeEvents();
  editor_->SetCaret(14 + 3 * 2000, false);
  editor_->Type(u"q");
  EXPECT_EQ(model_->TakeEvents().front(), (Event{Kind::kTextInserted, 10 + 2 * 2000, 10 + 2 * 2000, u"q"}));
  EXPECT_EQ(model_->OffsetOf(14u + 3 * 4000 + 1), 10 + 2 * 4000 + 1);
  EXPECT_EQ(model_->Length(), 10 + 10001);
}

}  // namespace
