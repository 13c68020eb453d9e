// The box as assistive technology reads and edits it: role, text, caret, selection, edits.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTest>
#include <vector>

#include "BoxWidgetAccessible.h"
#include "BoxWidget.h"

namespace {

constexpr sys::ColorRef kBlack = 0x000000;
// The colour order here puts blue in the high byte: AttributesGiveTheColourOfTheRunAndTheFont
// expects the run after the marker to be reported as rgb(0,0,255).
constexpr sys::ColorRef kBlue = 0xFF0000;

// Every test starts from the same box of seven bytes and six characters. By byte they are x at 0,
// 中 at 1-2, the marker A at 3, the line break at 4, y at 5 and B at 6. By character they are x at
// 0, 中 at 1, A at 2, the break at 3, y at 4 and B at 5. Only A switches the colour here, so A and
// everything after it are blue.
class BoxWidgetAccessibleTest : public ::testing::Test {
 protected:
  // A QApplication is made only when none exists yet, so one left by another suite is reused.
  // application_ then stays null and teardown deletes nothing.
  static void SetUpTestSuite() {
    if (!QApplication::instance()) application_ = new QApplication(argumentCount_, arguments_);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }

  // Each byte is appended by collapsing the selection at the current length and replacing it. The
  // blue is set on that empty selection just before A goes in, so A itself and every later byte
  // take it.
  BoxWidgetAccessibleTest() {
    // x, a Big5 character of two bytes, then a blue marker and a second line.
    for (const char byte : std::string("x\xA4\xA4" "A\nyB")) {
      control_.SetSelection(static_cast<std::int32_t>(control_.Length()), static_cast<std::int32_t>(control_.Length()));
      if (byte == 'A') control_.SetSelectionColor(kBlue);
      // ReplaceSelection is handed a terminated string holding the one byte; a Big5 character
      // therefore arrives as two separate one-byte inserts.
      const char text[2] = {byte, '\0'};
      control_.ReplaceSelection(text);
    }
    // The view is shown so that it has a size and a resolved font; the attribute and font-size
    // checks read both.
    view_.resize(300, 200);
    view_.show();
    // As with a screen reader running: the events are worked out.
    QAccessible::setActive(true);
  }
  // Assistive support is switched off again so that nothing after this suite runs with it left on.
  ~BoxWidgetAccessibleTest() override { QAccessible::setActive(false); }

  // Asked anew at each call, so a test sees the interface as it stands after the edits; it may be
  // null, which the first test checks.
  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(&view_); }

  box::RichEditControl control_{kBlack};
  // The view decodes the control's bytes with the Traditional Chinese code page. The 11-point font
  // is the size the attribute test expects back, within half a point.
  qt::BoxWidget view_{control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese), QFont("DejaVu Sans", 11), nullptr};

 private:
  // QApplication keeps argc and argv by reference, so they live in static storage for as long as
  // the application exists.
  static inline int argumentCount_ = 1;
  static inline char name_[] = "markview_widget_tests";
  static inline char* arguments_[] = {name_, nullptr};
  static inline QApplication* application_ = nullptr;
};

TEST_F(BoxWidgetAccessibleTest, ReportsEditableTextWithItsDecodedText) {
  QAccessibleInterface* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().editable);
  EXPECT_TRUE(accessible->state().multiLine);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  // There are seven bytes but six characters, because 中 takes two bytes and counts once.
  EXPECT_EQ(text->characterCount(), 6) << "x, 中, A, line break, y, B";
  EXPECT_EQ(text->text(0, 6), QString::fromUtf8("x中A\nyB"));
  // Characters 1 to 3 are 中 and A, which are bytes 1 to 4.
  EXPECT_EQ(text->text(1, 3), QString::fromUtf8("中A"));
  EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8("x中A\nyB"));
}

TEST_F(BoxWidgetAccessibleTest, CaretAndSelectionCountCharactersNotBytes) {
  QAccessibleTextInterface* text = Accessible()->textInterface();
  text->setCursorPosition(2);
  // Character 2 falls after x (one byte) and 中 (two bytes), so the editor's caret lands on byte 1
  // + 2 = 3.
  EXPECT_EQ(view_.Editor().Caret(), 3u) << "after x and the two bytes of 中";
  EXPECT_EQ(text->cursorPosition(), 2);
  text->setSelection(0, 1, 3);
  EXPECT_EQ(text->selectionCount(), 1);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(control_.SelectionStart(), 1u) << "the control's selection follows";
  // Characters 1 to 3 map to bytes 1 to 4: 中 starts at byte 1 and A ends at byte 4.
  EXPECT_EQ(control_.SelectionEnd(), 4u);
}

TEST_F(BoxWidgetAccessibleTest, EditsGoThroughTheBoxAndCanBeUndone) {
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // 文 is inserted at character 1, which is byte 1, so its two bytes go in ahead of 中.
  editable->insertText(1, QString::fromUtf8("文"));
  EXPECT_EQ(control_.Text(), "x\xA4\xE5\xA4\xA4" "A\nyB");
  editable->deleteText(0, 1);
  EXPECT_EQ(control_.Text(), "\xA4\xE5\xA4\xA4" "A\nyB");
  // After both edits the text is 文中A, the break, y and B: six characters again, counted from the
  // new bytes.
  EXPECT_EQ(Accessible()->textInterface()->characterCount(), 6) << "the offsets follow the edits";
  // The insert and the delete are separate undo steps, so two undos are needed; the second undo
  // restores the x removed at byte 0.
  EXPECT_TRUE(view_.Editor().Undo());
  EXPECT_TRUE(view_.Editor().Undo());
  EXPECT_EQ(control_.Text(), "x\xA4\xA4" "A\nyB");
}

// The font's size as the attributes give it, in points; -1 when they give none.
double FontSizeIn(const QString& attributes) {
  // The regular expression captures the number before "pt;". When no size is found the result is
  // -1, so EXPECT_NEAR against 11 fails and prints the attributes.
  const QRegularExpressionMatch match = QRegularExpression("font-size:([0-9.]+)pt;").match(attributes);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

TEST_F(BoxWidgetAccessibleTest, AttributesGiveTheColourOfTheRunAndTheFont) {
  QAccessibleTextInterface* text = Accessible()->textInterface();
  // The family is taken as QFontInfo resolves it, because the requested family may be replaced by
  // whichever font the system has.
  const QString family = QString("font-family:%1;").arg(QFontInfo(view_.font()).family());
  struct Case {
    int offset;
    const char* color;
    int start, end;
  };
  // Offset 3 is the line break, which comes after the blue marker, so the run reported is
  // characters 2 to 6. Offset 0 lies in the black run of x and 中, which is characters 0 to 2.
  const Case cases[] = {
      {3, "color:rgb(0,0,255);", 2, 6},  // the run starts at the marker
      {0, "color:rgb(0,0,0);", 0, 2},
      {-1, "color:rgb(0,0,0);", 0, 0},   // the default attributes: the box's colour and font
      {6, "color:rgb(0,0,0);", 6, 6},    // the text's end has them too
  };
  for (const Case& c : cases) {
    int start = -2;
    int end = -2;
    const QString attributes = text->attributes(c.offset, &start, &end);
    // The colour is expected as the first entry of the attribute string, so startsWith also checks
    // the order.
    EXPECT_TRUE(attributes.startsWith(c.color)) << c.offset << ": " << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(family)) << c.offset << ": " << attributes.toStdString();
    EXPECT_NEAR(FontSizeIn(attributes), 11, 0.5) << c.offset << ": " << attributes.toStdString();
    EXPECT_EQ(start, c.start) << c.offset;
    EXPECT_EQ(end, c.end) << c.offset;
  }
}

TEST_F(BoxWidgetAccessibleTest, AFontSetInPixelsHasItsSizeInPoints) {
  QFont font = view_.font();
  font.setPixelSize(20);
  view_.setFont(font);
  int start = 0;
  int end = 0;
  // A pixel size is turned into points through the view's vertical logical DPI. For example, at 96
  // DPI 20 pixels give 20 × 72 / 96 = 15 points.
  const double expected = 20 * 72.0 / view_.logicalDpiY();
  EXPECT_NEAR(FontSizeIn(Accessible()->textInterface()->attributes(0, &start, &end)), expected, 0.5);
}

TEST_F(BoxWidgetAccessibleTest, WordsLinesAndSentencesStopAtTheLineBreak) {
  QAccessibleTextInterface* text = Accessible()->textInterface();
  struct Case {
    int offset;
    QAccessible::TextBoundaryType boundary;
    const char* expected;
    int start, end;
  };
  // Word, line and sentence boundaries all treat the break at character 3 as ending the first
  // paragraph. A word therefore never spans the break, and the break itself belongs to the first
  // line.
  const Case cases[] = {
      {0, QAccessible::WordBoundary, "x", 0, 1},        // a word character, then an ideograph
      {2, QAccessible::WordBoundary, "A", 2, 3},        // not "A", the break and "yB"
      {4, QAccessible::WordBoundary, "yB", 4, 6},
      {1, QAccessible::LineBoundary, "x中A\n", 0, 4},
      {3, QAccessible::LineBoundary, "x中A\n", 0, 4},  // at the break, where End leaves the caret
      {5, QAccessible::LineBoundary, "yB", 4, 6},
      {6, QAccessible::LineBoundary, "yB", 4, 6},      // at the text's end: the last line
      {4, QAccessible::CharBoundary, "y", 4, 5},
      {3, QAccessible::SentenceBoundary, "x中A\n", 0, 4},
      {6, QAccessible::SentenceBoundary, "yB", 4, 6},
  };
  for (const Case& c : cases) {
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(c.offset, c.boundary, &start, &end), QString::fromUtf8(c.expected)) << c.offset;
    EXPECT_EQ(start, c.start) << c.offset;
    EXPECT_EQ(end, c.end) << c.offset;
  }
  int start = -1;
  int end = -1;
  // After the word A, the next unit is the line break standing alone; the same break is the unit
  // before character 4. Before offset 0 there is nothing.
  EXPECT_EQ(text->textAfterOffset(2, QAccessible::WordBoundary, &start, &end), "\n");
  EXPECT_EQ(text->textBeforeOffset(4, QAccessible::WordBoundary, &start, &end), "\n");
  EXPECT_EQ(text->textBeforeOffset(0, QAccessible::WordBoundary, &start, &end), "");
  EXPECT_EQ(text->textAfterOffset(1, QAccessible::SentenceBoundary, &start, &end), "yB");
  EXPECT_EQ(text->textBeforeOffset(5, QAccessible::SentenceBoundary, &start, &end), QString::fromUtf8("x中A\n"));
}

// The events the box hands Qt for AT-SPI, as text: kind, offsets, text.
std::vector<QString> TakeEvents(qt::BoxWidget& view) {
  std::vector<QString> lines;
  for (const std::unique_ptr<QAccessibleEvent>& event : qt::BoxWidgetAccessible::TakeEvents(view)) {
    EXPECT_EQ(event->object(), &view);
    switch (event->type()) {
      case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event.get());
        lines.push_back(QString("insert %1 %2").arg(inserted->changePosition()).arg(inserted->textInserted()));
        break;
      }
      case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event.get());
        lines.push_back(QString("remove %1 %2").arg(removed->changePosition()).arg(removed->textRemoved()));
        break;
      }
      case QAccessible::TextCaretMoved:
        lines.push_back(QString("caret %1").arg(static_cast<QAccessibleTextCursorEvent*>(event.get())->cursorPosition()));
        break;
      case QAccessible::TextSelectionChanged: {
        auto* selected = static_cast<QAccessibleTextSelectionEvent*>(event.get());
        lines.push_back(QString("selection %1 %2").arg(selected->selectionStart()).arg(selected->selectionEnd()));
        break;
      }
      default: ADD_FAILURE() << "an event of type " << event->type();
    }
  }
  return lines;
}

// Byte 3 is character 2, after 中. The key a inserts at character 2 and moves the caret to 3, and b
// follows at 3. Shift+Right then selects A (characters 4 to 5). Backspace removes A and leaves an
// empty selection at 4.
TEST_F(BoxWidgetAccessibleTest, KeysReachQtAsTextCaretAndSelectionEvents) {
  view_.setFocus();
  view_.Editor().SetCaret(3, false);  // after 中
  // Discards the events from setting up and moving the caret, so only the keys' events are
  // compared.
  TakeEvents(view_);
  // Taken after each key, as the event loop does when the key's command is over.
  std::vector<QString> events;
  // Drains the queue after each key, keeping the events in order across all four keys.
  const auto took = [&] {
    for (QString& line : TakeEvents(view_)) events.push_back(line);
  };
  QTest::keyClick(&view_, Qt::Key_A);
  took();
  QTest::keyClick(&view_, Qt::Key_B);
  took();
  QTest::keyClick(&view_, Qt::Key_Right, Qt::ShiftModifier);
  took();
  QTest::keyClick(&view_, Qt::Key_Backspace);
  took();
  EXPECT_EQ(events, (std::vector<QString>{"insert 2 a", "caret 3", "insert 3 b", "caret 4", "caret 5",
                                          "selection 4 5", "remove 4 A", "caret 4", "selection 4 4"}));
}

// An insert made through the control rather than the editor is still reported. SetSelection(0, 0)
// moves the caret to 0 first, so the caret event after inserting z is 1.
TEST_F(BoxWidgetAccessibleTest, AProgramsInsertionAndUndoAreReportedToo) {
  view_.Editor().SetCaret(6, false);
  TakeEvents(view_);
  control_.SetSelection(0, 0);
  control_.ReplaceSelection("z");
  EXPECT_EQ(TakeEvents(view_), (std::vector<QString>{"insert 0 z", "caret 1"}));
  view_.Editor().SetCaret(0, false);
  TakeEvents(view_);
  view_.Editor().Type(u"q");
  EXPECT_EQ(TakeEvents(view_), (std::vector<QString>{"insert 0 q", "caret 1"}));
  view_.Editor().Undo();
  EXPECT_EQ(TakeEvents(view_), (std::vector<QString>{"remove 0 q", "caret 0"}));
}

// While assistive support is off, typing q, selecting all and deleting queue nothing. The undo
// made after it is switched on restores the whole seven-character text x中A, break, yqB. That text
// is reported as a single insert at 0 with the caret at 7.
TEST_F(BoxWidgetAccessibleTest, NothingIsReportedWhileNoAssistiveTechnologyListens) {
  view_.Editor().SetCaret(6, false);
  TakeEvents(view_);
  QAccessible::setActive(false);
  view_.Editor().Type(u"q");
  view_.Editor().SelectAll();
  view_.Editor().DeleteSelection();
  EXPECT_TRUE(TakeEvents(view_).empty());
  QAccessible::setActive(true);
  view_.Editor().Undo();
  EXPECT_EQ(TakeEvents(view_), (std::vector<QString>{"insert 0 x中A\nyqB", "caret 7"}))
      << "what is told once something listens starts from the text as it is";
}

}  // namespace
