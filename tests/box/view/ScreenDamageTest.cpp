// What the view asks its host to paint again after each change: every line whose drawing changed
// (a full paint before and after, compared line by line) lies within what was asked, and a typed
// key asks for part of the box only, once. Fake measurer: ASCII 6 px, lines 13 px.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BoxCommand.h"
#include "BoxController.h"
#include "BoxEditor.h"
#include "BoxView.h"
#include "CodePage.h"
#include "FakeViewBackend.h"
#include "LayoutCache.h"
#include "RichEditControl.h"
#include "ScreenDamage.h"
#include "ViewRect.h"

namespace {

using box::BoxCommand;
using box::ViewRect;
using namespace testing_fakes;

constexpr double kLine = FakeMeasurer::kLineHeight;
constexpr int kRows = 6;

// One thing a paint drew, and where: what two paints must draw alike where nothing was asked.
struct Drawn {
  std::string what;
  ViewRect area;
  friend bool operator==(const Drawn& a, const Drawn& b) { return a.what == b.what && a.area == b.area; }
};

// Each unit on its own, so that where a paint splits its runs makes no difference.
std::vector<Drawn> Everything(const RecordingPainter& painter) {
  std::vector<Drawn> drawn;
  const auto units = [&](const char* kind, const RecordingPainter::Text& t) {
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      const std::string what = kind + std::string(" ") + std::to_string(t.color) + (t.selected ? " selected " : " ") +
                               std::to_string(t.text[i]);
      drawn.push_back({what, ViewRect{t.positions[i], t.top, t.positions[i + 1], t.top + kLine}});
    }
  };
  for (const auto& t : painter.texts) units("text", t);
  for (const auto& t : painter.preedits) units("preedit", t);
  for (const auto& f : painter.fills) drawn.push_back({"fill", ViewRect{f.x, f.top, f.x + f.width, f.top + kLine}});
  for (const auto& c : painter.carets) drawn.push_back({"caret", ViewRect{c.x, c.top, c.x + 1, c.top + kLine}});
  return drawn;
}

bool Within(const ViewRect& inner, const ViewRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

class ScreenDamageTest : public ::testing::Test {
 protected:
  // Ten ASCII characters a line, six lines on screen.
  void Show(std::string_view bytes) {
    TearDown();
    control_ = std::make_unique<box::RichEditControl>(kDefault);
    Append(*control_, bytes, kDefault);
    const sys::CodePage& codePage = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
    layout_ = std::make_unique<box::LayoutCache>(*control_, codePage, measurer_);
    editor_ = std::make_unique<box::BoxEditor>(*control_, codePage, *layout_);
    view_ = std::make_unique<box::BoxView>(*editor_, *layout_, measurer_, host_);
    controller_ = std::make_unique<box::BoxController>(*editor_, *view_, boxHost_);
    view_->Resize(60, kRows * kLine);
    view_->SetFocused(true);
  }
  void TearDown() override {
    controller_.reset();
    view_.reset();
    editor_.reset();
    layout_.reset();
  }
  std::vector<Drawn> PaintAll() {
    RecordingPainter painter;
    view_->Paint(painter);
    return Everything(painter);
  }
  // What was drawn in one paint and not in the other lies where the host was asked to paint again.
  void ExpectAskedFor(const std::vector<Drawn>& before, const std::vector<Drawn>& after, const std::string& name) {
    if (host_.wholeRepaints > 0) return;
    const auto covered = [&](const Drawn& drawn) {
      return std::any_of(host_.areas.begin(), host_.areas.end(), [&](const ViewRect& area) { return Within(drawn.area, area); });
    };
    for (const auto* side : {&before, &after}) {
      const auto* other = side == &before ? &after : &before;
      for (const Drawn& drawn : *side) {
        if (std::find(other->begin(), other->end(), drawn) != other->end()) continue;
        EXPECT_TRUE(covered(drawn)) << name << ": " << (side == &before ? "gone: " : "new: ") << drawn.what << " at "
                                    << drawn.area.top;
      }
    }
  }
  // The rows the host was asked to paint again.
  int RowsAsked() const {
    int rows = 0;
    for (int row = 0; row < kRows; ++row) {
      const ViewRect band = ViewRect::Band(row * kLine + 1, (row + 1) * kLine - 1);
      if (std::any_of(host_.areas.begin(), host_.areas.end(), [&](const ViewRect& area) { return area.Meets(band); })) ++rows;
    }
    return rows;
  }

  std::unique_ptr<box::RichEditControl> control_;
  FakeMeasurer measurer_;
  CountingHost host_;
  FakeBoxHost boxHost_;
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
  std::unique_ptr<box::BoxController> controller_;
};

// A paragraph wrapped over three lines, a short one, an empty one and one more:
//   "aaaa bbbb " "cccc dddd " "eeee"  "ffff gggg"  ""  "hhhh"
constexpr std::string_view kText = "aaaa bbbb cccc dddd eeee\nffff gggg\n\nhhhh";

struct Case {
  const char* what;
  std::size_t anchor, caret;  // the selection before
  std::function<void(box::BoxController&, box::BoxView&)> change;
  bool typed;  // a key that edits text near the top: part of the box, asked for once
  bool typeFirst = false;  // a key typed at the caret before, for the change to undo
};

TEST_F(ScreenDamageTest, EveryLineWhoseDrawingChangedIsPaintedAgain) {
  using C = box::BoxController;
  using V = box::BoxView;
  const std::vector<Case> cases = {
      {"typed at a paragraph's start", 0, 0, [](C& c, V&) { c.Type(u"x"); }, false},
      {"typed in a wrapped line's middle", 12, 12, [](C& c, V&) { c.Type(u"x"); }, true},
      {"typed at a paragraph's end", 24, 24, [](C& c, V&) { c.Type(u"x"); }, true},
      {"typed in the short paragraph", 27, 27, [](C& c, V&) { c.Type(u"x"); }, true},
      {"typed into the empty line", 35, 35, [](C& c, V&) { c.Type(u"x"); }, true},
      {"a paste that adds lines", 24, 24, [](C& c, V&) { c.Type(u"zzzzzzzzzzzzz"); }, false},
      {"Enter", 27, 27, [](C& c, V&) { c.Execute(BoxCommand::kInsertLineBreak); }, false},
      {"Backspace joining paragraphs", 25, 25, [](C& c, V&) { c.Execute(BoxCommand::kDeleteBackward); }, false},
      {"Backspace within a line", 27, 27, [](C& c, V&) { c.Execute(BoxCommand::kDeleteBackward); }, true},
      {"Delete of a selection over lines", 3, 27, [](C& c, V&) { c.Execute(BoxCommand::kDeleteBackward); }, false},
      {"Undo", 27, 27, [](C& c, V&) { c.Execute(BoxCommand::kUndo); }, false, true},
      {"Right", 3, 3, [](C& c, V&) { c.Execute(BoxCommand::kCharacterRight); }, false},
      {"Down", 3, 3, [](C& c, V&) { c.Execute(BoxCommand::kLineDown); }, false},
      {"End of a wrapped line", 12, 12, [](C& c, V&) { c.Execute(BoxCommand::kLineEnd); }, false},
      {"Right collapsing a selection", 2, 14, [](C& c, V&) { c.Execute(BoxCommand::kCharacterRight); }, false},
      {"Shift+Right growing a selection", 2, 14, [](C& c, V&) { c.Execute(BoxCommand::kExtendCharacterRight); }, false},
      {"Shift+Left shrinking a selection", 2, 14, [](C& c, V&) { c.Execute(BoxCommand::kExtendCharacterLeft); }, false},
      {"Shift+Down over a line break", 20, 22, [](C& c, V&) { c.Execute(BoxCommand::kExtendLineDown); }, false},
      {"Shift+Up past the anchor", 14, 16, [](C& c, V&) { c.Execute(BoxCommand::kExtendLineUp); }, false},
      {"Ctrl+A", 3, 3, [](C& c, V&) { c.Execute(BoxCommand::kSelectAll); }, false},
      {"the caret blinking off", 12, 12, [](C&, V& v) { v.SetCaretVisible(false); }, false},
      {"focus lost with a selection", 2, 30, [](C& c, V&) { c.FocusChanged(false); }, false},
      {"composition begun", 12, 12, [](C&, V& v) { v.SetPreedit(u"\u4e2d", 1); }, false},
  };
  for (const Case& c : cases) {
    Show(kText);
    editor_->Select(c.anchor, c.caret);
    if (c.typeFirst) controller_->Type(u"q");
    const std::vector<Drawn> before = PaintAll();
    host_ = CountingHost();
    c.change(*controller_, *view_);
    const std::vector<Drawn> after = PaintAll();
    ExpectAskedFor(before, after, c.what);
    if (c.typed) {
      EXPECT_EQ(host_.repaints, 1) << c.what;
      EXPECT_EQ(host_.wholeRepaints, 0) << c.what;
      EXPECT_LT(RowsAsked(), kRows) << c.what;
    }
  }
}

// Composition changes, then ends: the row it showed on is painted again each time.
TEST_F(ScreenDamageTest, ComposedTextIsPaintedAgainAsItChangesAndWhenItEnds) {
  Show(kText);
  editor_->Select(27, 27);
  const std::vector<std::u16string> steps{u"\u4e2d", u"\u4e2d\u6587", u""};
  for (const std::u16string& step : steps) {
    const std::vector<Drawn> before = PaintAll();
    host_ = CountingHost();
    view_->SetPreedit(step, static_cast<int>(step.size()));
    ExpectAskedFor(before, PaintAll(), "composing " + std::to_string(step.size()));
    EXPECT_EQ(host_.wholeRepaints, 0);
    EXPECT_LT(RowsAsked(), kRows);
  }
}

// A key typed far down a paragraph of many lines asks for its line and those below, not the rows
// above; a caret blink asks for the caret alone.
TEST_F(ScreenDamageTest, AKeyAsksForItsLineDownAndABlinkForTheCaretAlone) {
  Show(std::string(200, 'a'));  // one paragraph of twenty lines that cannot wrap between words
  editor_->Select(45, 45);       // row 4
  PaintAll();
  host_ = CountingHost();
  controller_->Type(u"x");
  ASSERT_EQ(host_.areas.size(), 1u);
  EXPECT_GE(host_.areas[0].top, 4 * kLine - 1);
  host_ = CountingHost();
  view_->SetCaretVisible(false);
  ASSERT_EQ(host_.areas.size(), 1u);
  EXPECT_LE(host_.areas[0].right - host_.areas[0].left, 6);
  EXPECT_LE(host_.areas[0].bottom - host_.areas[0].top, kLine);
}

// A paint asked for part of the box draws the lines that meet it and their neighbours only.
TEST_F(ScreenDamageTest, APaintOfPartOfTheBoxDrawsOnlyTheLinesNearIt) {
  Show(std::string(200, 'a'));
  RecordingPainter painter;
  view_->Paint(painter, ViewRect::Band(2 * kLine + 1, 3 * kLine - 1));
  std::vector<double> tops;
  for (const auto& text : painter.texts) tops.push_back(text.top);
  EXPECT_EQ(tops, (std::vector<double>{kLine, 2 * kLine, 3 * kLine}));
}

}  // namespace
