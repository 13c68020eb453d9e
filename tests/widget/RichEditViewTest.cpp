// The box's view: colours from the runs, lazy colouring, typing, undo, the hidden selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "RichEditView.h"

namespace {

// ColorRef holds red in the lowest byte, so kBlue and kRed match Blue() and Red() below.
constexpr sys::ColorRef kDefault = 0x000000;
constexpr sys::ColorRef kBlue = 0xFF0000;
constexpr sys::ColorRef kRed = 0x0000FF;

// A QApplication for tests that need no widget set.
class ViewFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) application_ = new QApplication(argumentCount_, arguments_);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }

  // The six-character example, x default, Ayy blue, Bz red, then a second line in red.
  std::unique_ptr<RichEditView> Example() {
    // Runs are a start offset and a colour lasting to the next run: x at 0 is default, Ayy from 1
    // is blue, and everything from 4 on, the second line included, is red.
    auto view = std::make_unique<RichEditView>(nullptr);
    view->resize(300, 200);
    view->Load("xAyyBz\nmore", {{0, kDefault}, {1, kBlue}, {4, kRed}}, kDefault);
    return view;
  }

  static QColor Blue() { return QColor(0, 0, 255); }
  static QColor Red() { return QColor(255, 0, 0); }
  static QColor Black() { return QColor(0, 0, 0); }

 private:
  static inline int argumentCount_ = 1;
  static inline char name_[] = "markview_widget_tests";
  static inline char* arguments_[] = {name_, nullptr};
  static inline QApplication* application_ = nullptr;
};

using RichEditViewTest = ViewFixture;

TEST_F(RichEditViewTest, ShowsTheTextWithNothingToUndo) {
  auto view = Example();
  EXPECT_EQ(view->toPlainText(), "xAyyBz\nmore");
  EXPECT_EQ(view->textCursor().position(), 0) << "the caret starts at the start";
  // Loading is not an edit, so there is nothing to undo.
  EXPECT_FALSE(view->document()->isUndoAvailable());
  EXPECT_EQ(view->ColorAt(0), Black());
  EXPECT_EQ(view->ColorAt(1), Blue());
  EXPECT_EQ(view->ColorAt(8), Red());
}

TEST_F(RichEditViewTest, TypedTextTakesTheColourBeforeItAndUndoKeepsTheLoadedText) {
  auto view = Example();
  view->show();
  struct Case {
    int position;
    const char* typed;
    QColor color;
  };
  // Positions count earlier typing, and typed text takes the colour of the character before it: Q
  // at 3 lands between the blue y's, w at 1 follows the black x, s at 0 has nothing before it and
  // gets the default, and e at 13 follows the red r of "more".
  for (const Case& c : {Case{3, "Q", Blue()}, Case{1, "w", Black()}, Case{0, "s", Black()}, Case{13, "e", Red()}}) {
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(c.position);
    view->setTextCursor(cursor);
    QTest::keyClicks(view.get(), c.typed);
    EXPECT_EQ(view->ColorAt(c.position), c.color) << c.typed;
  }
  EXPECT_EQ(view->toPlainText(), "sxwAyQyBz\nmoree");
  // The caret sits after the typed e, so Enter splits "moree" into "more" and "e".
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(view->toPlainText(), "sxwAyQyBz\nmore\ne") << "Enter breaks the line";
  // Twenty undos outnumber the edits, so this checks undo stops at the loaded text and its colours
  // return.
  for (int i = 0; i < 20; ++i) view->undo();
  EXPECT_EQ(view->toPlainText(), "xAyyBz\nmore") << "undo stops at the loaded text";
  EXPECT_EQ(view->ColorAt(1), Blue());
  EXPECT_EQ(view->ColorAt(4), Red());
}

TEST_F(RichEditViewTest, HidesTheSelectionWhileUnfocused) {
  auto view = Example();
  view->show();
  QTextCursor selection = view->textCursor();
  selection.setPosition(1);
  // Selects characters 1 to 4, "Ayy", with the caret at 4.
  selection.setPosition(4, QTextCursor::KeepAnchor);
  view->setTextCursor(selection);
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(view.get(), &focusOut);
  // Losing focus drops the visible selection but keeps the caret; focus coming back restores it.
  EXPECT_FALSE(view->textCursor().hasSelection());
  EXPECT_EQ(view->textCursor().position(), 4) << "the caret stays";
  QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(view.get(), &focusIn);
  EXPECT_EQ(view->textCursor().selectedText(), "Ayy");
}

TEST_F(RichEditViewTest, PaintsTheColoursOfTheRuns) {
  auto view = Example();
  view->show();
  // Grabbing the viewport paints it into an image.
  const QImage image = view->viewport()->grab().toImage();
  // Scan the first line for the order of first appearance of black, blue and red ink.
  std::string order;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < 16; ++y) {
      const QColor pixel = image.pixelColor(x, y);
      char kind = 0;
      // Loose thresholds so smoothed edges still count; the white background matches none of the
      // three.
      if (pixel.blue() > 150 && pixel.red() < 100) kind = 'b';
      else if (pixel.red() > 150 && pixel.blue() < 100) kind = 'r';
      else if (pixel.red() < 100 && pixel.green() < 100 && pixel.blue() < 100) kind = 'd';
      // Only a first sighting is kept, scanning columns from the left, so x, Ayy and Bz give
      // "dbr".
      if (kind && order.find(kind) == std::string::npos) order += kind;
    }
  }
  EXPECT_EQ(order, "dbr");
}

TEST_F(RichEditViewTest, ColoursOnlyTheParagraphsItPaints) {
  RichEditView view(nullptr);
  view.resize(300, 200);
  QString text;
  for (int i = 0; i < 5000; ++i) text += "line A\n";
  // The blue run from offset 5 covers everything after the first "line ".
  view.Load(text, {{0, kDefault}, {5, kBlue}}, kDefault);
  view.show();
  // Grabbing paints only the visible part, and painting is what colours a paragraph.
  view.viewport()->grab();
  const QTextDocument& document = *view.document();
  ASSERT_GT(document.blockCount(), 4) << "lines are grouped into paragraphs, but not all into one";
  // A paragraph halfway down is never on screen.
  const QTextBlock middle = document.findBlockByNumber(document.blockCount() / 2);
  EXPECT_TRUE(RichEditView::Coloured(document.firstBlock())) << "painted, so coloured";
  EXPECT_FALSE(RichEditView::Coloured(middle)) << "never shown, so never coloured";
  // Ctrl+End moves the caret to the end and scrolls there; the next grab paints the last
  // paragraph.
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  view.viewport()->grab();
  EXPECT_TRUE(RichEditView::Coloured(document.lastBlock())) << "coloured once scrolled to";
  EXPECT_FALSE(RichEditView::Coloured(middle));
  // A position near the end, coloured only after scrolling, reads blue.
  EXPECT_EQ(view.ColorAt(document.characterCount() - 3), QColor(0, 0, 255));
}

TEST_F(RichEditViewTest, CrowdedParagraphKeepsItsColoursThroughEditsAndUndo) {
  // One line with a colour change every two characters: far more runs than a paragraph's layout
  // takes well, so the view colours it another way.
  RichEditView view(nullptr);
  view.resize(300, 200);
  QString text;
  std::vector<sys::ColorRun> runs;
  // Even i adds "Aa" in blue and odd i "Bb" in red, each run starting at 2 × i: 3000 runs over
  // 6000 characters.
  for (std::uint32_t i = 0; i < 3000; ++i) {
    text += i % 2 ? "Bb" : "Aa";
    runs.push_back({2 * i, i % 2 ? kRed : kBlue});
  }
  view.Load(text, runs, kDefault);
  view.show();
  view.viewport()->grab();
  const QTextBlock paragraph = view.document()->firstBlock();
  ASSERT_TRUE(RichEditView::Coloured(paragraph));
  // What the paragraph shows: the colour of the characters as the document formats them.
  const auto shownColour = [&](int position) {
    QTextCursor cursor(view.document());
    // A cursor's character format is that of the character before it, so the cursor goes one past
    // the position asked about.
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
  };
  EXPECT_EQ(shownColour(0), Blue());
  // Character 3 is the b of the first "Bb"; 5999 is the last b, from odd i = 2999.
  EXPECT_EQ(shownColour(3), Red());
  EXPECT_EQ(shownColour(5999), Red());
  EXPECT_FALSE(view.document()->isUndoAvailable()) << "colouring is not an edit to undo";

  QTextCursor cursor = view.textCursor();
  cursor.setPosition(2);  // after "Aa": typed text is blue
  view.setTextCursor(cursor);
  // The typed "xy" takes blue from the a before it, and the B pushed to 4 stays red.
  QTest::keyClicks(&view, "xy");
  EXPECT_EQ(shownColour(2), Blue());
  EXPECT_EQ(shownColour(3), Blue());
  EXPECT_EQ(shownColour(4), Red()) << "the B after the typed text keeps its colour";
  EXPECT_EQ(view.ColorAt(3), Blue());
  ASSERT_TRUE(view.document()->isUndoAvailable());
  // One undo removes both typed characters, and character 2 is again the red B.
  view.undo();
  EXPECT_EQ(view.toPlainText().left(6), "AaBbAa");
  EXPECT_EQ(shownColour(2), Red());
}

}  // namespace
