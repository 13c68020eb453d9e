// The box's widget, offscreen, as a user drives it: mouse, keys, input method, clipboard, context
// menu, wheel and focus, checked against the control's bytes and colours and the painted pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BoxHost.h"
#include "ClipboardMimeData.h"
#include "ClipboardText.h"
#include "CodePage.h"
#include "RichEditControl.h"
#include "BoxWidget.h"

namespace {

constexpr sys::ColorRef kBlack = sys::MakeColorRef(0, 0, 0);
constexpr sys::ColorRef kBlue = sys::MakeColorRef(0, 0, 255);
constexpr sys::ColorRef kRed = sys::MakeColorRef(255, 0, 0);
// Green has only 128 in its green component, which is why Greenish accepts green above 80 instead
// of 150.
constexpr sys::ColorRef kGreen = sys::MakeColorRef(0, 128, 0);

// Big5 bytes of a few characters.
#define ZHONG "\xA4\xA4"  // 中
#define WEN "\xA4\xE5"    // 文
#define YI "\xA4\x41"     // 乙: its second byte is the marker A

// Only A, B and C change the colour; every other byte keeps the colour that was set before it.
std::optional<sys::ColorRef> MarkerColor(char byte) {
  switch (byte) {
    case 'A': return kBlue;
    case 'B': return kRed;
    case 'C': return kGreen;
    default: return std::nullopt;
  }
}

// Fills control as the program's loader does: one byte at a time at the next position, the
// colour switched at each marker.
void LoadMarked(box::RichEditControl& control, std::string_view bytes) {
  // Each byte goes in at the next position, so the control ends with the bytes in order. A
  // marker's colour is set on the empty selection before the marker is inserted, so the marker is
  // painted in its own colour. A Big5 byte equal to a marker, such as the second byte of YI,
  // switches the colour too.
  std::int32_t position = 0;
  for (const char byte : bytes) {
    control.SetSelection(position, position);
    if (const auto color = MarkerColor(byte)) control.SetSelectionColor(*color);
    const char one[2] = {byte, '\0'};
    control.ReplaceSelection(one);
    ++position;
  }
}

// One colour per byte, in byte order, so a two-byte character appears twice.
std::vector<sys::ColorRef> ColorsOf(const box::RichEditControl& control) {
  std::vector<sys::ColorRef> colors;
  for (std::size_t i = 0; i < control.Length(); ++i) colors.push_back(control.ColorAt(i));
  return colors;
}

// The box's font as the program gives it: a Latin family, then the Traditional Chinese one.
QFont BoxFont() {
  // When the font database lists a Traditional Chinese family, it comes second, after the Latin
  // family as it resolves. That gives Chinese glyphs a known fallback. When no such family is
  // listed, the font keeps the one family.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  const QStringList chinese = QFontDatabase::families(QFontDatabase::TraditionalChinese);
  if (!chinese.isEmpty()) font.setFamilies({QFontInfo(font).family(), chinese.first()});
  return font;
}

// Scans every pixel of the image and counts those the predicate accepts.
int CountPixels(const QImage& image, const std::function<bool(QRgb)>& matches) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += matches(image.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// The limits allow for antialiased edges, so only clearly coloured pixels count, not grey or mixed
// ones.
bool Bluish(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 100; }
bool Reddish(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100; }
bool Greenish(QRgb pixel) { return qGreen(pixel) > 80 && qRed(pixel) < 60 && qBlue(pixel) < 60; }

// A table case's description as a test name: its words run together, capitalised.
struct CaseName {
  // Apostrophes are dropped, and any other character that is not a letter or digit becomes a word
  // break. The first letter after a break is capitalised. For example, "right of a line's end: the
  // line's end" becomes RightOfALinesEndTheLinesEnd, a name gtest accepts.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    bool capital = true;
    for (const char* c = info.param.what; *c; ++c) {
      if (*c == '\'') continue;
      if (std::isalnum(static_cast<unsigned char>(*c))) {
        name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
      } else {
        capital = true;
      }
    }
    return name;
  }
};

// A table case prints as its description.
template <class Case>
  requires requires(const Case& c) { std::string(c.what); }
// Found by gtest through argument lookup for any case struct with a what member, so a failing case
// prints its description instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// Public, so that tables of cases can drive it.
class BoxWidgetTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) application_ = new QApplication(argumentCount_, arguments_);
  }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }

  // Loads bytes as the program does, then shows the box focused in a window of its own.
  qt::BoxWidget& Show(std::string_view bytes, QSize size = QSize(300, 200)) {
    // The bytes are loaded before the view exists; LoadedTextIsNeverUndone shows that this loading
    // is not in the undo history.
    LoadMarked(control_, bytes);
    view_ = std::make_unique<qt::BoxWidget>(control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese),
                                           BoxFont(), nullptr);
    view_->resize(size);
    view_->show();
    // Keyboard events reach the box only once its window is active and the box has the focus, so
    // Show waits for both.
    Focus();
    return *view_;
  }

  void Focus() {
    view_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    view_->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(view_->hasFocus());
  }

  // Another window takes the focus, as when the user switches to another program.
  void FocusElsewhere() {
    // Kept as a member so the other window stays open and active until the fixture is destroyed.
    other_ = std::make_unique<QWidget>();
    other_->resize(50, 50);
    other_->show();
    other_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(other_.get()));
    EXPECT_FALSE(view_->hasFocus());
  }

  std::string Bytes() const { return control_.Text(); }
  box::BoxEditor& Editor() { return view_->Editor(); }
  box::BoxView& TextView() { return view_->TextView(); }
  // The anchor comes first and may be larger than the caret when the selection was made backwards.
  std::pair<std::size_t, std::size_t> Selection() { return {Editor().Anchor(), Editor().Caret()}; }

  // The caret rectangle's height is used as the height of one line.
  double LineHeight() { return TextView().CaretRectangle().height; }
  // A point just right of the boundary after the text before, on row (0: the top line shown).
  QPoint PointAfter(const char* before, int row = 0) {
    // The point is one margin pixel into the contents rectangle. x is the advance of before plus 2
    // pixels, so the click rounds to the boundary after before. y is the middle of the row: on row
    // 1 with 16-pixel lines, y is 1 + 24 below the contents' top.
    const QPointF area = QPointF(view_->contentsRect().topLeft()) + QPointF(1, 1);  // the text's margin
    const double x = QFontMetricsF(view_->font()).horizontalAdvance(QString::fromUtf8(before)) + 2;
    return (area + QPointF(x, (row + 0.5) * LineHeight())).toPoint();
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view_.get(), static_cast<Qt::Key>(key), modifiers);
  }
  // Text as a keyboard layout delivers it: one key event carrying the characters.
  void TypeText(const QString& text) {
    // The key code is 0 and only the text is set, so the widget has to insert the event's text,
    // not act on a key.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(view_.get(), &press);
  }
  void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(view_.get(), Qt::LeftButton, modifiers, at);
  }
  // The events a double click makes: press, release, double click, release.
  void DoubleClick(QPoint at) {
    Click(at);
    // A second click is sent as press-release followed by QTest's double-click event; the last
    // release ends the pair.
    QTest::mouseDClick(view_.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void TripleClick(QPoint at) {
    DoubleClick(at);
    // A third click straight after a double click counts as a triple click.
    Click(at);
  }

  // Turns the wheel by degrees (positive: away from the user, up); a notch is 15.
  void Wheel(double degrees) {
    const QPointF at(50, 50);
    // Qt measures the angle in eighths of a degree, so one 15-degree notch is an angle delta of
    // 120. The pixel delta stays empty, so only the angle is used.
    QWheelEvent event(at, view_->mapToGlobal(at), QPoint(), QPoint(0, qRound(degrees * 8)), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.get(), &event);
  }

  // Opens the context menu at the box's centre and, once it shows, runs whileOpen with it; the
  // menu is closed afterwards if whileOpen left it open. False when no menu showed.
  bool WithContextMenu(const std::function<void(QMenu&)>& whileOpen) {
    return WhileMenuOpen(whileOpen, [this] {
      const QPoint at = view_->rect().center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, view_->mapToGlobal(at));
      QApplication::sendEvent(view_.get(), &event);
    });
  }
  // Runs open, which should open the context menu, and whileOpen with the menu once it shows.
  bool WhileMenuOpen(const std::function<void(QMenu&)>& whileOpen, const std::function<void()>& open) {
    // The timer can fire only while open() runs an event loop of its own, such as a menu's exec.
    // The first time the active popup is a QMenu, whileOpen runs once and the menu is closed if it
    // is still open, which lets open() return. When no menu appears, the timer never fires inside
    // open() and the result is false.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || shown) return;
      shown = true;
      whileOpen(*menu);
      if (menu->isVisible()) menu->close();
    });
    poll.start(10);
    open();
    return shown;
  }

  // grab() paints the widget afresh into a pixmap instead of reading what the window currently
  // shows.
  QImage Screen() { return view_->grab().toImage(); }
  int HighlightPixels() {
    // Only pixels exactly in the palette's highlight colour count, so antialiased text does not.
    const QRgb highlight = view_->palette().color(QPalette::Highlight).rgb();
    return CountPixels(Screen(), [highlight](QRgb pixel) { return pixel == highlight; });
  }

  static void SetClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }
  static QString ClipboardText() { return QApplication::clipboard()->text(); }

  box::RichEditControl control_{kBlack};
  std::unique_ptr<qt::BoxWidget> view_;
  std::unique_ptr<QWidget> other_;

 private:
  static inline int argumentCount_ = 1;
  static inline char programName_[] = "markview_widget_tests";
  static inline char* arguments_[] = {programName_, nullptr};
  static inline QApplication* application_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(BoxWidgetTest, LoadedTextIsPaintedInItsMarkersColours) {
  // x and x stay black; A turns the text blue until B turns it red; no C means no green.
  Show("xxA" ZHONG WEN "aaaB" ZHONG "bbb");
  const QImage screen = Screen();
  EXPECT_GT(CountPixels(screen, Bluish), 10) << "from A on the text is blue";
  EXPECT_GT(CountPixels(screen, Reddish), 10) << "from B on the text is red";
  EXPECT_EQ(CountPixels(screen, Greenish), 0) << "there is no C";
}

// ---------------------------------------------------------------------------------------------
// Mouse

struct ClickCase {
  const char* what;
  int row;
  const char* before;  // the text left of the click on its row (UTF-8)
  std::size_t caret;
};

class ClickTest : public BoxWidgetTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ClickPlacesTheCaret) {
  const ClickCase& c = GetParam();
  // By byte, "one two" is 0-6, the break is 7, "three " is 8-13, 中 is 14-15 and "four" is 16-19.
  // "three 中" on row 1 therefore ends at byte 16. A click far past "one two" stops before the
  // break at 7. Row 4 is below the text, so "th" lands in the last line at 8 + 2 = 10.
  Show("one two\nthree " ZHONG "four");
  Click(PointAfter(c.before, c.row));
  EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ClickTest,
    ::testing::Values(ClickCase{"inside a word", 0, "one t", 5}, ClickCase{"at a line's start", 0, "", 0},
                      ClickCase{"after a Big5 character", 1, "three 中", 16},
                      ClickCase{"right of a line's end: the line's end", 0, "one two and far beyond", 7},
                      ClickCase{"below the last line: in the last line", 4, "th", 10}), CaseName());

TEST_F(BoxWidgetTest, DragSelectsFromPressToRelease) {
  Show("one two three");
  QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("one t"));
  QTest::mouseMove(view_.get(), PointAfter("one two th"));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("one two th"));
  // Byte 5 is after "one t" and byte 10 is after "one two th".
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{5}, std::size_t{10}));
  EXPECT_EQ(control_.SelectionStart(), 5u) << "the control's selection is the view's";
  EXPECT_EQ(control_.SelectionEnd(), 10u);
}

TEST_F(BoxWidgetTest, ShiftClickSelectsFromTheCaret) {
  Show("one two three");
  Click(PointAfter("on"));
  Click(PointAfter("one two t"), Qt::ShiftModifier);
  // The anchor is where the plain click put the caret (after "on", byte 2); the shift-click moves
  // only the caret, to 9.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{9}));
  Click(PointAfter("o"), Qt::ShiftModifier);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{2}, std::size_t{1})) << "the anchor stays";
}

TEST_F(BoxWidgetTest, DoubleClickSelectsAWord) {
  Show("one two three");
  DoubleClick(PointAfter("one t"));
  // A double click inside "two" selects the word alone, bytes 4 to 7, without the spaces around
  // it.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{7}));
}

TEST_F(BoxWidgetTest, DraggingAfterADoubleClickSelectsWholeWords) {
  Show("one two three four");
  Click(PointAfter("one t"));
  QTest::mouseDClick(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("one t"));
  QTest::mouseMove(view_.get(), PointAfter("one two th"));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("one two th"));
  // The drag continues in whole words: from the start of "two" it extends to the end of "three",
  // byte 13.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{13}));
}

TEST_F(BoxWidgetTest, DraggingBelowTheBoxScrollsAndExtendsTheSelection) {
  std::string text;
  // Fifty lines of five bytes each.
  for (int i = 0; i < 50; ++i) text += "line\n";
  Show(text);
  QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("li"));
  QTest::mouseMove(view_.get(), QPoint(20, view_->height() + 10));
  QTest::mouseMove(view_.get(), QPoint(20, view_->height() + 11));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, view_->height() + 11));
  // The two moves below the box leave the view two lines down, whose first byte is 2 × 5 = 10.
  EXPECT_EQ(TextView().PositionAt(0, 0), 10u) << "two lines down";
  EXPECT_EQ(Editor().Anchor(), 2u);
  // The caret lies beyond the last line that was in view before the drag, so the selection
  // followed the scroll.
  EXPECT_GT(Editor().Caret(), 5u * static_cast<std::size_t>(TextView().VisibleLineCount()));
}

TEST_F(BoxWidgetTest, TripleClickSelectsTheClickedParagraphUpToItsLineBreak) {
  // The middle paragraph wraps over many lines and is longer than any internal block of text.
  std::string longParagraph;
  while (longParagraph.size() < 3000) longParagraph += "word ";
  // The long paragraph starts at byte 6, after "first" and its break. Row 2 lies inside it,
  // because the paragraph wraps onto many rows.
  Show("first\n" + longParagraph + "\nlast");
  TripleClick(PointAfter("wo", 2));
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{6}, 6 + longParagraph.size()));
  TripleClick(PointAfter("fi", 0));
  // "first" is bytes 0 to 5; the break at 5 is left out.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{5})) << "the line break is not selected";
}

// ---------------------------------------------------------------------------------------------
// Keys that move the caret

struct MotionCase {
  const char* what;
  std::size_t from;
  int key;
  Qt::KeyboardModifiers modifiers;
  std::size_t anchor;
  std::size_t caret;
};

class MotionTest : public BoxWidgetTest, public ::testing::WithParamInterface<MotionCase> {};

// Three short paragraphs (no wrapping in the box): "one two 中文" (bytes 0-11, the line break at
// 12), "ab" (13-14, break at 15), "abcdef ghi" (16-25).
TEST_P(MotionTest, KeysMoveAndShiftKeysSelect) {
  const MotionCase& c = GetParam();
  // Down from byte 5 has no column 5 on "ab", so the caret goes to that line's end, 15. Ctrl+Right
  // from 5 passes the rest of "two" and the space, reaching 中 at 8. Shift+Down from 1 keeps column
  // 1 and lands on 13 + 1 = 14.
  Show("one two " ZHONG WEN "\nab\nabcdef ghi");
  Editor().SetCaret(c.from, false);
  Key(c.key, c.modifiers);
  EXPECT_EQ(Selection(), std::make_pair(c.anchor, c.caret)) << c.what;
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::ControlModifier;
const Qt::KeyboardModifiers kControlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, MotionTest,
    ::testing::Values(
        MotionCase{"Right over a Big5 character takes both bytes", 8, Qt::Key_Right, kNone, 10, 10},
        MotionCase{"Left over a Big5 character takes both bytes", 12, Qt::Key_Left, kNone, 10, 10},
        MotionCase{"Right at a line's end goes to the next line", 12, Qt::Key_Right, kNone, 13, 13},
        MotionCase{"Left at a line's start goes to the line before's end", 13, Qt::Key_Left, kNone, 12, 12},
        MotionCase{"Home", 5, Qt::Key_Home, kNone, 0, 0},
        MotionCase{"End", 5, Qt::Key_End, kNone, 12, 12},
        MotionCase{"Down to a shorter line: its end", 5, Qt::Key_Down, kNone, 15, 15},
        MotionCase{"Up from the first line: the text's start", 5, Qt::Key_Up, kNone, 0, 0},
        MotionCase{"Down from the last line: the text's end", 18, Qt::Key_Down, kNone, 26, 26},
        MotionCase{"Ctrl+Home", 18, Qt::Key_Home, kControl, 0, 0},
        MotionCase{"Ctrl+End", 5, Qt::Key_End, kControl, 26, 26},
        MotionCase{"Ctrl+Right: to the next word's start", 0, Qt::Key_Right, kControl, 4, 4},
        MotionCase{"Ctrl+Right from a word's middle", 5, Qt::Key_Right, kControl, 8, 8},
        MotionCase{"Ctrl+Left: to the word's start", 7, Qt::Key_Left, kControl, 4, 4},
        MotionCase{"Ctrl+Left from a word's start: the word before", 4, Qt::Key_Left, kControl, 0, 0},
        MotionCase{"Shift+Right selects a whole Big5 character", 8, Qt::Key_Right, kShift, 8, 10},
        MotionCase{"Shift+Left", 3, Qt::Key_Left, kShift, 3, 2},
        MotionCase{"Shift+End", 4, Qt::Key_End, kShift, 4, 12},
        MotionCase{"Shift+Home", 4, Qt::Key_Home, kShift, 4, 0},
        MotionCase{"Shift+Down", 1, Qt::Key_Down, kShift, 1, 14},
        MotionCase{"Ctrl+Shift+End", 4, Qt::Key_End, kControlShift, 4, 26},
        MotionCase{"Ctrl+Shift+Right", 0, Qt::Key_Right, kControlShift, 0, 4}), CaseName());

TEST_F(BoxWidgetTest, UpAndDownKeepTheColumnAcrossShorterLines) {
  Show("abcdef\nab\nabcdef");
  // Column 5 of the first line.
  Editor().SetCaret(5, false);
  Key(Qt::Key_Down);
  // "ab" runs from 7 to 8, so its end is 9.
  EXPECT_EQ(Editor().Caret(), 9u) << "the end of the short line";
  Key(Qt::Key_Down);
  // The last line starts at 10, and the remembered column 5 gives 15.
  EXPECT_EQ(Editor().Caret(), 15u) << "back in the column the caret came from";
}

TEST_F(BoxWidgetTest, HomeAndEndGoToTheEndsOfTheLineOnScreen) {
  // "word " repeated until there are 300 bytes, long enough to wrap in a 300-pixel box.
  std::string paragraph;
  while (paragraph.size() < 300) paragraph += "word ";
  Show(paragraph + "\nnext");
  // The position at the left edge halfway down the second row is where the second screen line
  // starts.
  const std::size_t secondLine = TextView().PositionAt(0, 1.5 * LineHeight());
  ASSERT_GT(secondLine, 0u);
  ASSERT_LT(secondLine, paragraph.size()) << "the paragraph wraps";
  Editor().SetCaret(2, false);
  const int firstRow = view_->inputMethodQuery(Qt::ImCursorRectangle).toRect().y();
  // End stops at the start of the next screen line. That is the same byte as secondLine but drawn
  // on the first row, which the cursor rectangle's unchanged y checks.
  Key(Qt::Key_End);
  EXPECT_EQ(Editor().Caret(), secondLine);
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorRectangle).toRect().y(), firstRow) << "shown at the first line's end";
  Key(Qt::Key_Home);
  EXPECT_EQ(Editor().Caret(), 0u);
  Key(Qt::Key_Down);
  Key(Qt::Key_Home);
  EXPECT_EQ(Editor().Caret(), secondLine);
}

TEST_F(BoxWidgetTest, ShiftKeysExtendOneSelectionAndAnArrowCollapsesIt) {
  Show("one two three");
  Editor().SetCaret(4, false);
  Key(Qt::Key_Right, kShift);
  Key(Qt::Key_Right, kShift);
  Key(Qt::Key_Right, kControlShift);
  // Two Shift+Right take "tw" up to 6. Ctrl+Shift+Right then goes to the start of "three", 8,
  // keeping the one anchor at 4.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{8}));
  Key(Qt::Key_Left);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{4})) << "Left goes to the selection's start";
}

// count numbered paragraphs, each "line NN" and a line break: eight bytes.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(100 + i).substr(1) + "\n";
  return text;
}

TEST_F(BoxWidgetTest, PageDownAndPageUpMoveTheCaretAndTheViewByAScreen) {
  Show(NumberedLines(50));
  Editor().SetCaret(0, false);
  const int visible = TextView().VisibleLineCount();
  ASSERT_GT(visible, 3);
  Key(Qt::Key_PageDown);
  // Page Down moves the caret a screen less one line. With ten visible lines that is nine lines, 8
  // × 9 = 72 bytes.
  EXPECT_EQ(Editor().Caret(), 8u * static_cast<std::size_t>(visible - 1)) << "a screen less one line down";
  EXPECT_EQ(TextView().PositionAt(0, 0), 8u * static_cast<std::size_t>(visible - 1)) << "the view went with it";
  Key(Qt::Key_PageDown, kShift);
  // The anchor stays where the first Page Down left the caret, and the caret moves another screen
  // less one line.
  EXPECT_EQ(Selection(), std::make_pair(8u * static_cast<std::size_t>(visible - 1), 16u * static_cast<std::size_t>(visible - 1)));
  Key(Qt::Key_PageUp);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Editor().Caret(), 0u);
  EXPECT_EQ(TextView().PositionAt(0, 0), 0u);
}

TEST_F(BoxWidgetTest, CaretMovementScrollsTheBox) {
  Show(NumberedLines(50));
  Key(Qt::Key_Home, kControl);
  EXPECT_EQ(TextView().PositionAt(0, 0), 0u);
  Key(Qt::Key_End, kControl);
  const std::size_t lastTop = TextView().PositionAt(0, 0);
  EXPECT_EQ(lastTop, 8u * static_cast<std::size_t>(51 - TextView().VisibleLineCount())) << "the last line at the bottom";
  Key(Qt::Key_Up);
  EXPECT_EQ(TextView().PositionAt(0, 0), lastTop) << "a caret in view scrolls nothing";
  Key(Qt::Key_Home, kControl);
  EXPECT_EQ(TextView().PositionAt(0, 0), 0u);
  for (int i = 0; i < TextView().VisibleLineCount(); ++i) Key(Qt::Key_Down);
  EXPECT_EQ(TextView().PositionAt(0, 0), 8u) << "one line down past the bottom scrolls one line";
}

TEST_F(BoxWidgetTest, WheelScrollsTheBoxWithoutMovingTheCaret) {
  Show(NumberedLines(50));
  Editor().SetCaret(0, false);
  Wheel(-15);
  const auto lines = static_cast<std::size_t>(QApplication::wheelScrollLines());
  // One notch scrolls the system's wheel-scroll line count. With three lines, that is 24 bytes
  // down.
  EXPECT_EQ(TextView().PositionAt(0, 0), 8 * lines) << "one notch down";
  EXPECT_EQ(Editor().Caret(), 0u);
  Wheel(15);
  EXPECT_EQ(TextView().PositionAt(0, 0), 0u);
  Wheel(15);
  EXPECT_EQ(TextView().PositionAt(0, 0), 0u) << "nothing above the first line";
}

// A touchpad or a fine-stepped wheel turns by a fraction of a notch at a time.
TEST_F(BoxWidgetTest, FineWheelStepsAddUpToANotch) {
  Show(NumberedLines(50));
  Editor().SetCaret(0, false);
  // Each step is 1.875 degrees, an angle delta of 15. Eight of them make the 120 of one notch, so
  // the widget must add the fractions up before it scrolls.
  for (int i = 0; i < 8; ++i) Wheel(-15 / 8.0);
  const auto lines = static_cast<std::size_t>(QApplication::wheelScrollLines());
  EXPECT_EQ(TextView().PositionAt(0, 0), 8 * lines) << "eight eighths of a notch down";
}

// ---------------------------------------------------------------------------------------------
// Keys that edit

struct DeleteCase {
  const char* what;
  const char* loaded;
  std::size_t caret;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* left;
};

class DeleteTest : public BoxWidgetTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DeletingRemovesWholeCharacters) {
  const DeleteCase& c = GetParam();
  Show(c.loaded);
  Editor().SetCaret(c.caret, false);
  Key(c.key, c.modifiers);
  EXPECT_EQ(Bytes(), c.left) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DeleteTest,
    ::testing::Values(DeleteCase{"Backspace after a Big5 character", "a" ZHONG "b", 3, Qt::Key_Backspace, kNone, "ab"},
                      DeleteCase{"Delete before a Big5 character", "a" ZHONG "b", 1, Qt::Key_Delete, kNone, "ab"},
                      DeleteCase{"Backspace after one whose second byte is a marker", "x" YI "y", 3, Qt::Key_Backspace,
                                 kNone, "xy"},
                      DeleteCase{"Delete before one whose second byte is a marker", "x" YI "y", 1, Qt::Key_Delete, kNone,
                                 "xy"},
                      DeleteCase{"Backspace after a byte that does not decode", "a\x80" "b", 2, Qt::Key_Backspace, kNone,
                                 "ab"},
                      DeleteCase{"Backspace at a line's start joins the lines", "ab\ncd", 3, Qt::Key_Backspace, kNone,
                                 "abcd"},
                      DeleteCase{"Delete before a lone CR joins the lines", "ab\rcd", 2, Qt::Key_Delete, kNone, "abcd"},
                      DeleteCase{"Backspace at the text's start", "ab", 0, Qt::Key_Backspace, kNone, "ab"},
                      DeleteCase{"Delete at the text's end", "ab", 2, Qt::Key_Delete, kNone, "ab"},
                      DeleteCase{"Ctrl+Backspace deletes the word before", "one two", 7, Qt::Key_Backspace, kControl,
                                 "one "},
                      DeleteCase{"Ctrl+Delete deletes the word after", "one two", 0, Qt::Key_Delete, kControl, "two"}), CaseName());

TEST_F(BoxWidgetTest, BackspaceWithASelectionDeletesIt) {
  Show("one two three");
  Editor().Select(4, 8);
  Key(Qt::Key_Backspace);
  // The selection 4-8 is "two " and it is deleted.
  EXPECT_EQ(Bytes(), "one three");
  // The caret is left where the deleted selection started, with no selection.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{4}));
}

TEST_F(BoxWidgetTest, EnterInsertsALineBreak) {
  Show("A" ZHONG WEN);
  Editor().SetCaret(3, false);
  Key(Qt::Key_Return);
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  // The caret at 3 is after 中; Return and keypad Enter each insert one LF. The caret then sits
  // after both, at 5.
  EXPECT_EQ(Bytes(), "A" ZHONG "\n\n" WEN);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{5}, std::size_t{5}));
  EXPECT_EQ(view_->Text(), QString::fromUtf8("A中\n\n文"));
}

struct TypingCase {
  const char* what;
  const char* typed;  // UTF-8
  const char* bytes;  // what the box then holds
};

class TypingTest : public BoxWidgetTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, TypedTextIsStoredInBig5) {
  const TypingCase& c = GetParam();
  Show("[]");
  Editor().SetCaret(1, false);
  TypeText(QString::fromUtf8(c.typed));
  // Typed text goes in at byte 1, between the brackets. A character Big5 lacks becomes ?. The
  // emoji, a surrogate pair of two UTF-16 units, still gives one ? only.
  EXPECT_EQ(Bytes(), std::string("[") + c.bytes + "]") << c.what;
  EXPECT_EQ(Editor().Caret(), 1 + std::string(c.bytes).size()) << "the caret after the typed text";
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingTest,
                         ::testing::Values(TypingCase{"Latin letters", "xyz", "xyz"},
                                           TypingCase{"Chinese characters", "中文", ZHONG WEN},
                                           TypingCase{"a character Big5 has not: ?", "é", "?"},
                                           TypingCase{"a character beyond 16 bits Big5 has not: one ?", "😀", "?"},
                                           TypingCase{"a tab", "\t", "\t"}), CaseName());

TEST_F(BoxWidgetTest, TypedTextTakesTheColourBeforeTheCaret) {
  Show("xA" ZHONG "B" WEN);
  Editor().SetCaret(4, false);  // between the blue 中 and the red B
  QTest::keyClicks(view_.get(), "ab");
  EXPECT_EQ(Bytes(), "xA" ZHONG "abB" WEN);
  // Byte 4 lies between the blue 中 (bytes 2-3) and the red B. The typed a and b take the blue of
  // byte 3, and B and 文 stay red.
  EXPECT_EQ(ColorsOf(control_), (std::vector{kBlack, kBlue, kBlue, kBlue, kBlue, kBlue, kRed, kRed, kRed}));
}

TEST_F(BoxWidgetTest, TypingOverASelectionTakesTheColourOfItsFirstCharacter) {
  Show("xA" ZHONG "B" WEN "C");
  Editor().Select(4, 7);  // B and 文
  QTest::keyClicks(view_.get(), "ab");
  EXPECT_EQ(Bytes(), "xA" ZHONG "abC");
  // The selection 4-7 is B and 文. The replacing a and b take B's red, and C after them stays
  // green.
  EXPECT_EQ(ColorsOf(control_), (std::vector{kBlack, kBlue, kBlue, kBlue, kRed, kRed, kGreen}));
}

TEST_F(BoxWidgetTest, TypingAtAParagraphStartAfterACrowdedLineTakesTheColourBeforeTheCaret) {
  std::string crowded;
  // The line alternates A and B 1,500 times, so its colour changes at every byte and its last byte
  // is a red B.
  for (int i = 0; i < 1500; ++i) crowded += "AB";  // 3,000 changes of colour, ending red
  Show(crowded + "\nCgreen");
  Key(Qt::Key_End, kControl);
  Key(Qt::Key_Home);
  // Ctrl+End then Home lands on the first byte of the last paragraph, just after the break at
  // crowded.size().
  ASSERT_EQ(Editor().Caret(), crowded.size() + 1);
  QTest::keyClicks(view_.get(), "q");
  EXPECT_EQ(Bytes().substr(crowded.size(), 3), "\nqC");
  EXPECT_EQ(control_.ColorAt(crowded.size() + 1), kRed) << "the line break's colour, not the green after the caret";
}

// Wrapping such a line anywhere must not take time in the square of its length; the test
// finishes only if it does not.
TEST_F(BoxWidgetTest, AKeyTypedInAMegabyteLineWithoutBreakOpportunitiesCompletes) {
  std::string line;
  // Every byte is a marker, so the colour changes at every byte, and there is no space or other
  // break opportunity. The loop stops at the first multiple of 3 that is not below 1<<20, which is
  // 1,048,578 bytes.
  line.reserve(1 << 20);
  while (line.size() < (1 << 20)) line += "ABC";
  Show(line);
  Key(Qt::Key_End, kControl);
  QTest::keyClicks(view_.get(), "x");
  Key(Qt::Key_Home, kControl);
  QTest::keyClicks(view_.get(), "y");
  view_->repaint();
  EXPECT_EQ(control_.Length(), line.size() + 2);
  EXPECT_EQ(control_.ByteAt(0), 'y');
  EXPECT_EQ(control_.ByteAt(line.size() + 1), 'x');
  // The y typed at 0 shifts everything by one, so the x typed at the end is at line.size() + 1. It
  // takes the green of the last C.
  EXPECT_EQ(control_.ColorAt(line.size() + 1), kGreen) << "after the last C";
}

// ---------------------------------------------------------------------------------------------
// Input methods

void Compose(QWidget& view, const QString& preedit, int cursor) {
  // The preedit's cursor is set at position cursor; a length of 1 makes it visible.
  QInputMethodEvent event(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1)});
  QApplication::sendEvent(&view, &event);
}

void Commit(QWidget& view, const QString& text) {
  // Only a commit string is set, so the empty preedit also ends any composition.
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(&view, &event);
}

TEST_F(BoxWidgetTest, ComposedTextIsPaintedAtTheCaretButNotInTheText) {
  Show("ab");
  Editor().SetCaret(1, false);
  ASSERT_TRUE(view_->inputMethodQuery(Qt::ImEnabled).toBool());
  const QImage before = Screen();
  const QRect caretBefore = view_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The cursor at 2 is after both composed characters, which moves the input method's cursor
  // rectangle to the right of where it was.
  Compose(*view_, QString::fromUtf8("中文"), 2);
  EXPECT_EQ(Bytes(), "ab") << "nothing is in the text until it is committed";
  EXPECT_EQ(view_->Text(), "ab");
  EXPECT_NE(Screen(), before) << "the composed text is drawn";
  const QRect caretComposing = view_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_GT(caretComposing.x(), caretBefore.x()) << "the input method's cursor is after the composed text";
  Compose(*view_, QString(), 0);
  // Pixel equality with the image grabbed before composing shows that nothing of the preedit is
  // left.
  EXPECT_EQ(Screen(), before) << "a cancelled composition leaves nothing behind";
}

// After each action only what it made stale is painted again; what the window then shows is what a
// fresh paint of the whole box shows, pixel for pixel, and a typed key paints part of the box only.
TEST_F(BoxWidgetTest, PaintingOnlyWhatChangedShowsWhatAWholePaintShows) {
  Show(ZHONG WEN "A" ZHONG "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo ppp qqq rrr\n"
                 "B" WEN "short\n\nC" ZHONG "last line",
       QSize(160, 140));
  // The filter adds up the region of every paint event the view receives. It returns false, so
  // painting goes ahead.
  struct PaintedAreas : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
    QRegion painted;
  } areas;
  view_->installEventFilter(&areas);
  // Pending events are processed and then UpdateRequest is sent, so updates scheduled by an action
  // are painted now rather than later.
  const auto settle = [] {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool partOnly;  // a typed key: only part of the box is painted again
  };
  // Some steps call settle before their last action. The paint region is cleared after act, so the
  // region recorded for partOnly is the paint caused by that last action.
  const std::vector<Step> steps = {
      {"type at the start", [&] { Key(Qt::Key_Home, Qt::ControlModifier); settle(); TypeText("x"); }, false},
      {"type in a wrapped line", [&] { Editor().SetCaret(40, false); settle(); TypeText("y"); }, true},
      {"type at the text's end", [&] { Key(Qt::Key_End, Qt::ControlModifier); settle(); TypeText("z"); }, true},
      {"a key that adds a line", [&] { TypeText("wwwwwwwwwwwwwwwwwwwwwwwww"); }, false},
      {"Backspace joining lines", [&] { Key(Qt::Key_Down); Key(Qt::Key_Home); settle(); Key(Qt::Key_Backspace); }, false},
      {"caret moves", [&] { Key(Qt::Key_Right); Key(Qt::Key_Down); Key(Qt::Key_Up); }, false},
      {"Shift+arrows growing", [&] { Key(Qt::Key_Right, Qt::ShiftModifier); Key(Qt::Key_Down, Qt::ShiftModifier); }, false},
      {"Shift+arrows shrinking", [&] { Key(Qt::Key_Up, Qt::ShiftModifier); Key(Qt::Key_Left, Qt::ShiftModifier); }, false},
      {"an arrow collapsing the selection", [&] { Key(Qt::Key_Left); }, false},
      {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, false},
      {"Ctrl+A's selection collapsed", [&] { Key(Qt::Key_Right); }, false},
      {"the caret blinking", [&] { QTest::qWait(2 * QApplication::cursorFlashTime() / 3); }, false},
      {"a composition", [&] { Compose(*view_, QString::fromUtf8("中文"), 2); }, false},
      {"the composition ended", [&] { Compose(*view_, QString(), 0); }, false},
      {"Undo", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, false},
  };
  // The first step must start from a fully painted window, or its paints would include the first
  // show.
  settle();
  for (const Step& step : steps) {
    step.act();
    areas.painted = QRegion();
    settle();
    const QRegion painted = areas.painted;  // before grab(), which paints the whole box afresh
    // The window's pixels as currently shown are compared with a fresh paint. Both are converted
    // to RGB32 so that differing image formats do not make equal pixels compare unequal.
    const QImage shown = view_->screen()->grabWindow(view_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, fresh) << step.what;
    if (step.partOnly) {
      EXPECT_FALSE(painted.isEmpty()) << step.what;
      // If removing the painted region from the contents rectangle leaves nothing, the whole box
      // was painted.
      EXPECT_FALSE((QRegion(view_->contentsRect()) - painted).isEmpty()) << step.what << ": the whole box was painted";
    }
  }
}

// Input methods send empty events on their own, on focus changes among others.
TEST_F(BoxWidgetTest, AnInputMethodEventThatChangesNothingDoesNotScroll) {
  Show(NumberedLines(50));
  Editor().SetCaret(0, false);
  // Three notches down, so the top is no longer byte 0.
  Wheel(-45);
  const std::size_t top = TextView().PositionAt(0, 0);
  ASSERT_GT(top, 0u);
  Compose(*view_, QString(), 0);
  Commit(*view_, QString());
  EXPECT_EQ(TextView().PositionAt(0, 0), top);
  EXPECT_EQ(Bytes(), NumberedLines(50));
}

TEST_F(BoxWidgetTest, CommittedTextIsInsertedInBig5AtTheCaret) {
  Show("A[]");
  Editor().SetCaret(2, false);
  Compose(*view_, QString::fromUtf8("zhong"), 5);
  // The composition "zhong" is replaced by the commit. 中文 is stored in Big5 at byte 2, takes the
  // blue of A, and the caret ends after its four bytes, at 6.
  Commit(*view_, QString::fromUtf8("中文"));
  EXPECT_EQ(Bytes(), "A[" ZHONG WEN "]");
  EXPECT_EQ(control_.ColorAt(2), kBlue);
  EXPECT_EQ(Editor().Caret(), 6u);
  EXPECT_TRUE(TextView().Preedit().empty()) << "the composition ends with the commit";
  Key(Qt::Key_Z, kControl);
  // One Ctrl+Z removes all four committed bytes.
  EXPECT_EQ(Bytes(), "A[]") << "a commit is undone as typing is";
}

TEST_F(BoxWidgetTest, TheCursorRectangleFollowsTheCaret) {
  Show("");
  const auto caretBox = [&] { return view_->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
  const QRect atStart = caretBox();
  EXPECT_TRUE(view_->contentsRect().contains(atStart)) << "within the box";
  TypeText(QString::fromUtf8("中文"));
  const QRect afterTyping = caretBox();
  EXPECT_GT(afterTyping.x(), atStart.x());
  EXPECT_EQ(afterTyping.y(), atStart.y());
  Key(Qt::Key_Return);
  const QRect nextLine = caretBox();
  EXPECT_EQ(nextLine.x(), atStart.x());
  // After a break the caret returns to the first column, exactly one line height lower.
  EXPECT_EQ(nextLine.y(), atStart.y() + static_cast<int>(LineHeight()));
}

TEST_F(BoxWidgetTest, SurroundingTextIsTheCaretsParagraphInUnicode) {
  // By byte, the middle paragraph starts at 6: a, b, 中 at 8-9, c at 10 and d at 11.
  Show("first\nab" ZHONG "cd\nlast");
  Editor().Select(10, 11);  // c, from after 中
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("ab中cd"));
  // In UTF-16 units from the paragraph's start, a, b and 中 come before c, so c starts at 3
  // although it is byte 10.
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 3) << "in UTF-16 units, not bytes";
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCurrentSelection).toString(), "c");
}

// ---------------------------------------------------------------------------------------------
// Clipboard

TEST_F(BoxWidgetTest, CopyGivesUnicodeTextWithLineFeedsAndHtmlWithColours) {
  // The CR becomes LF in the Unicode text, and both breaks become <br> in the HTML. < and & are
  // escaped there. The blue run from A and the red run from B become CSS classes.
  Show("x<A" ZHONG "\rB" WEN "\n&");
  Key(Qt::Key_A, kControl);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, control_.Length())) << "Ctrl+A selects all";
  Key(Qt::Key_C, kControl);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QString::fromUtf8("x<A中\nB文\n&"));
  const QString html = QString::fromUtf8(data->data("text/html"));
  EXPECT_TRUE(html.contains(QString::fromUtf8("c2{color:#00f}c3{color:#f00}"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QString::fromUtf8("<c2>A中<br></c2><c3>B文<br>&amp;</c3>"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QString::fromUtf8("x&lt;"))) << html.toStdString();
  EXPECT_EQ(Bytes(), "x<A" ZHONG "\rB" WEN "\n&") << "copying changes nothing";
}

// A selection offered as it stands: what the box has selected at the moment a format is asked
// for, each format made only then.
class OfferedSelectionTest : public BoxWidgetTest {
 public:
  // The source counts every call and returns nothing when the editor has no selection, so tests
  // can tell whether and how often the offer read the box.
  box::BoxHost::SelectionSource CountingSource() {
    return [this]() -> std::optional<box::ClipboardText> {
      ++asked_;
      if (!Editor().HasSelection()) return std::nullopt;
      return Editor().Selection();
    };
  }

  int asked_ = 0;
};

TEST_F(OfferedSelectionTest, FormatsAreListedWithoutBeingMadeAndMadeFromTheSelectionAsItStands) {
  Show("one A" ZHONG "two");
  Editor().Select(4, 7);
  const qt::ClipboardMimeData data(view_.get(), CountingSource());
  for (const char* format : {"text/plain", "text/html", "text/rtf", "application/rtf"}) {
    EXPECT_TRUE(data.formats().contains(QLatin1String(format))) << format;
    EXPECT_TRUE(data.hasFormat(QLatin1String(format))) << format;
  }
  EXPECT_TRUE(data.hasText());
  EXPECT_TRUE(data.hasHtml());
  // Formats are listed from what the offer can make, without calling the source.
  EXPECT_EQ(asked_, 0) << "listing the formats reads nothing";

  EXPECT_EQ(data.text(), QString::fromUtf8("A中"));
  EXPECT_EQ(asked_, 1);
  Editor().Select(0, 3);
  // The text reflects the selection as it stands when asked, not when the offer was made.
  EXPECT_EQ(data.text(), QStringLiteral("one")) << "the selection at the moment of asking";
  const QByteArray rtf = data.data("text/rtf");
  EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
  EXPECT_TRUE(rtf.contains("one")) << rtf.toStdString();
  EXPECT_FALSE(rtf.contains("two")) << rtf.toStdString();
  // text() twice and the RTF once make three reads, one per request.
  EXPECT_EQ(asked_, 3) << "each request reads the selection once";
}

TEST_F(OfferedSelectionTest, OfferHoldsNoTextWhenNothingIsSelectedOrTheBoxIsGone) {
  Show("one two");
  Editor().Select(0, 3);
  auto owner = std::make_unique<QObject>();
  // The offer is tied to owner, not to the view, so the owner can be destroyed while the box stays
  // open.
  const qt::ClipboardMimeData data(owner.get(), CountingSource());
  Editor().Select(2, 2);
  // With the selection collapsed, the source returns nothing and every format comes back empty.
  EXPECT_EQ(data.text(), QString());
  EXPECT_TRUE(data.data("text/html").isEmpty());
  Editor().Select(0, 3);
  owner.reset();
  const int askedBefore = asked_;
  EXPECT_EQ(data.text(), QString());
  EXPECT_EQ(asked_, askedBefore) << "the box's selection is not read once its owner is gone";
}

TEST_F(BoxWidgetTest, CopyStillPastesWhatWasSelectedAfterTheBoxChangesAndCloses) {
  Show("one B" WEN "two");
  // Bytes 3-7 are the space, the red B and 文.
  Editor().Select(3, 7);
  Key(Qt::Key_C, kControl);
  Key(Qt::Key_A, kControl);
  Key(Qt::Key_Delete);
  TypeText(QStringLiteral("new"));
  ASSERT_EQ(Bytes(), "new");
  // Ctrl+C kept a copy of the selection at that moment. Replacing the whole text with "new" does
  // not change what pastes.
  EXPECT_EQ(ClipboardText(), QString::fromUtf8(" B文"));
  view_.reset();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QString::fromUtf8(" B文"));
  const QString html = QString::fromUtf8(data->data("text/html"));
  EXPECT_TRUE(html.contains(QString::fromUtf8("c2{color:#f00}"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QString::fromUtf8("<c2>B文</c2>"))) << html.toStdString();
  const QByteArray rtf = data->data("text/rtf");
  // The red of B is kept in the RTF colour table, and nothing typed afterwards appears there.
  EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0")) << rtf.toStdString();
  EXPECT_FALSE(rtf.contains("new")) << rtf.toStdString();
}

TEST_F(BoxWidgetTest, CutMovesTheSelectionToTheClipboard) {
  Show("one A" ZHONG "two");
  Editor().Select(4, 7);
  Key(Qt::Key_X, kControl);
  EXPECT_EQ(ClipboardText(), QString::fromUtf8("A中"));
  EXPECT_EQ(Bytes(), "one two");
  // The caret stays where the cut started, with nothing selected.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{4}));
}

TEST_F(BoxWidgetTest, CopyOrCutWithoutASelectionLeavesTheClipboardAlone) {
  Show("text");
  SetClipboardText("kept");
  Key(Qt::Key_C, kControl);
  Key(Qt::Key_X, kControl);
  // With no selection neither Copy nor Cut touches the clipboard or the text.
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_EQ(Bytes(), "text");
}

struct PasteCase {
  const char* what;
  const char* clipboard;  // UTF-8
  const char* bytes;
};

class PasteTest : public BoxWidgetTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PastedTextIsStoredInBig5) {
  const PasteCase& c = GetParam();
  // A is a blue marker, so the caret at 2, between the brackets, has blue before it.
  Show("A[]");
  // The clipboard holds text, or UTF-8 bytes that are read as they are, beside plain text or
  // alone; each paste is undone in one step.
  enum class Offer { kText, kUtf8BytesAndText, kUtf8BytesOnly };
  for (const Offer offer : {Offer::kText, Offer::kUtf8BytesAndText, Offer::kUtf8BytesOnly}) {
    const char* const way = offer == Offer::kText ? " (text)" : offer == Offer::kUtf8BytesOnly ? " (UTF-8 bytes only)" : " (UTF-8 bytes)";
    Editor().SetCaret(2, false);
    if (offer != Offer::kText) {
      auto data = std::make_unique<QMimeData>();
      // In the second way the plain-text format holds "<not this>", so the result shows that the
      // UTF-8 bytes take precedence over it.
      data->setData("text/plain;charset=utf-8", QByteArray(c.clipboard));
      if (offer == Offer::kUtf8BytesAndText) data->setData("text/plain", QByteArray("<not this>"));
      QApplication::clipboard()->setMimeData(data.release());
    } else {
      SetClipboardText(QString::fromUtf8(c.clipboard));
    }
    Key(Qt::Key_V, kControl);
    EXPECT_EQ(Bytes(), std::string("A[") + c.bytes + "]") << c.what << way;
    EXPECT_EQ(Editor().Caret(), 2 + std::string(c.bytes).size()) << "the caret after the pasted text" << way;
    // Every byte is blue afterwards, because pasted text takes the colour before the caret and
    // pasted markers switch nothing.
    for (std::size_t i = 0; i < control_.Length(); ++i) EXPECT_EQ(control_.ColorAt(i), kBlue) << "byte " << i << way;
    // Each paste is undone before the next way is tried, so every pass starts again from "A[]".
    Key(Qt::Key_Z, kControl);
    EXPECT_EQ(Bytes(), "A[]") << c.what << way;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTest,
    ::testing::Values(PasteCase{"Chinese and Latin", "中x文", ZHONG "x" WEN},
                      PasteCase{"line breaks of every kind become LF", "a\r\nb\rc\nd", "a\nb\nc\nd"},
                      PasteCase{"characters Big5 has not become ?", "é😀中", "??" ZHONG},
                      PasteCase{"markers pasted do not colour", "BC", "BC"},
                      PasteCase{"a byte order mark at the start is dropped", "\xEF\xBB\xBFx\xEF\xBB\xBF", "x?"}),
    CaseName());

TEST_F(BoxWidgetTest, ShiftInsertPastesAndReplacesTheSelection) {
  Show("one two");
  Editor().Select(0, 3);
  SetClipboardText(QString::fromUtf8("中"));
  Key(Qt::Key_Insert, kShift);
  EXPECT_EQ(Bytes(), ZHONG " two");
}

TEST_F(BoxWidgetTest, PastingFromAnEmptyClipboardDoesNothing) {
  Show("one two");
  Editor().Select(0, 3);
  // Ctrl+V, Shift+Insert and a middle click are all tried on each kind of empty clipboard.
  const auto pasteEveryWay = [&] {
    Key(Qt::Key_V, kControl);
    Key(Qt::Key_Insert, kShift);
    QTest::mouseClick(view_.get(), Qt::MiddleButton, Qt::NoModifier, PointAfter("one t"));
  };
  QApplication::clipboard()->clear(QClipboard::Clipboard);
  QApplication::clipboard()->clear(QClipboard::Selection);
  pasteEveryWay();
  auto image = std::make_unique<QMimeData>();
  // An image alone offers no text to paste.
  image->setData("image/png", QByteArray("\x89PNG", 4));
  QApplication::clipboard()->setMimeData(image.release());
  pasteEveryWay();
  SetClipboardText("");
  pasteEveryWay();
  EXPECT_EQ(Bytes(), "one two");
  // No undo step means no empty edit was recorded either.
  EXPECT_FALSE(Editor().CanUndo()) << "nothing was edited";
}

TEST_F(BoxWidgetTest, MiddleClickPastesThePrimarySelectionWhereClicked) {
  if (!QApplication::clipboard()->supportsSelection()) GTEST_SKIP() << "this platform has no primary selection";
  Show("one two");
  QApplication::clipboard()->setText(QString::fromUtf8("中"), QClipboard::Selection);
  // The middle click pastes at the clicked point, after "one" (byte 3), rather than at the caret.
  QTest::mouseClick(view_.get(), Qt::MiddleButton, Qt::NoModifier, PointAfter("one"));
  EXPECT_EQ(Bytes(), "one" ZHONG " two");
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

struct UndoCase {
  const char* what;
  std::function<void(BoxWidgetTest&)> edit;
  const char* edited;
};

class UndoTest : public BoxWidgetTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTest, UndoTakesBackAnEditAndRedoBringsItBack) {
  const UndoCase& c = GetParam();
  // By byte, "one " is 0-3, A is 4, 中 is 5-6, the break is 7, B is 8, 文 is 9-10, the break is 11,
  // C is 12 and "two" follows.
  const std::string loaded = "one A" ZHONG "\nB" WEN "\nCtwo";
  Show(loaded);
  const std::vector<sys::ColorRef> loadedColors = ColorsOf(control_);
  c.edit(*this);
  ASSERT_EQ(Bytes(), c.edited) << c.what;
  const std::vector<sys::ColorRef> editedColors = ColorsOf(control_);
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), loaded) << c.what;
  EXPECT_EQ(ColorsOf(control_), loadedColors) << "colours as they were";
  Key(Qt::Key_Y, kControl);
  EXPECT_EQ(Bytes(), c.edited) << "Ctrl+Y redoes";
  EXPECT_EQ(ColorsOf(control_), editedColors);
  Key(Qt::Key_Z, kControl);
  // After undoing, Ctrl+Shift+Z redoes just as Ctrl+Y does.
  Key(Qt::Key_Z, kControl | Qt::ShiftModifier);
  EXPECT_EQ(Bytes(), c.edited) << "Ctrl+Shift+Z redoes";
  Key(Qt::Key_Z, kControl);
  // The first undo takes the edit back; the second finds nothing more, because loading is not in
  // the history.
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), loaded) << "loaded text is never undone";
}

INSTANTIATE_TEST_SUITE_P(
    History, UndoTest,
    ::testing::Values(
        UndoCase{"typed text, in one step",
                 [](BoxWidgetTest& t) {
                   t.Editor().SetCaret(4, false);
                   QTest::keyClicks(t.view_.get(), "ab");
                   // Keys and a text event typed in a row form one undo step.
                   t.TypeText(QString::fromUtf8("中"));
                 },
                 "one ab" ZHONG "A" ZHONG "\nB" WEN "\nCtwo"},
        UndoCase{"pasted text",
                 [](BoxWidgetTest& t) {
                   t.Editor().Select(0, 3);
                   QApplication::clipboard()->setText(QString::fromUtf8("文\n"));
                   t.Key(Qt::Key_V, kControl);
                 },
                 WEN "\n A" ZHONG "\nB" WEN "\nCtwo"},
        UndoCase{"a deleted red line",
                 [](BoxWidgetTest& t) {
                   // Bytes 8 to 12 are B, 文 and the break after them: the whole red line.
                   t.Editor().Select(8, 12);
                   t.Key(Qt::Key_Delete);
                 },
                 "one A" ZHONG "\nCtwo"},
        UndoCase{"a character deleted by Backspace",
                 [](BoxWidgetTest& t) {
                   t.Editor().SetCaret(7, false);
                   // Byte 7 follows 中, so Backspace removes its two bytes.
                   t.Key(Qt::Key_Backspace);
                 },
                 "one A\nB" WEN "\nCtwo"},
        UndoCase{"a line break",
                 [](BoxWidgetTest& t) {
                   t.Editor().SetCaret(7, false);
                   t.Key(Qt::Key_Return);
                 },
                 "one A" ZHONG "\n\nB" WEN "\nCtwo"}),
    CaseName());

TEST_F(BoxWidgetTest, LoadedTextIsNeverUndone) {
  Show("A" ZHONG "B" WEN);
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), "A" ZHONG "B" WEN);
  // A, 中 and the first byte of each character all keep the marker colours after an undo that
  // changed nothing.
  EXPECT_EQ(ColorsOf(control_), (std::vector{kBlue, kBlue, kBlue, kRed, kRed, kRed}));
  EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(BoxWidgetTest, UndoAfterSeveralEditsRestoresEachInTurn) {
  Show("A" ZHONG "\nB" WEN "\nC");
  const std::string loaded = Bytes();
  const std::vector<sys::ColorRef> loadedColors = ColorsOf(control_);
  // The red line is B at 4 and 文 at 5-6. The triple click selects bytes 4 to 7, and the Delete
  // after that takes the break at 4.
  TripleClick(PointAfter("B", 1));  // the red line, its line break left out
  Key(Qt::Key_Delete);
  Key(Qt::Key_Delete);              // and the line break
  ASSERT_EQ(Bytes(), "A" ZHONG "\nC");
  QTest::keyClicks(view_.get(), "xy");
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), "A" ZHONG "\nC");
  // Deleting the selection and the single Delete after it are separate undo steps, so two undos
  // are needed after the one that removed xy.
  Key(Qt::Key_Z, kControl);
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), loaded);
  EXPECT_EQ(ColorsOf(control_), loadedColors) << "the deleted line comes back red";
  const QImage screen = Screen();
  EXPECT_GT(CountPixels(screen, Reddish), 10) << "and is painted red";
}

// ---------------------------------------------------------------------------------------------
// Context menu

// The menu's action whose text, without its mnemonic marker, is text.
QAction* ActionNamed(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    // Qt marks a mnemonic with &, so it is removed before comparing; a copy is made because remove
    // changes the string.
    if (QString(action->text()).remove(u'&') == text) return action;
  }
  // Reports the failure and returns null, so the caller can skip the click.
  ADD_FAILURE() << "no action " << text.toStdString() << " in the context menu";
  return nullptr;
}

struct MenuCase {
  const char* what;
  const char* action;
  std::function<void(BoxWidgetTest&)> before;
  const char* bytes;      // after the action
  const char* clipboard;  // after the action
};

class ContextMenuTest : public BoxWidgetTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuTest, ActionsEditWhileTheSelectionStaysInSight) {
  const MenuCase& c = GetParam();
  Show("one two");
  // The clipboard holds 中 so that Paste has something to insert; actions that do not touch the
  // clipboard leave 中 there.
  SetClipboardText(QString::fromUtf8("中"));
  c.before(*this);
  const bool hadSelection = Editor().HasSelection();
  int highlightWhileOpen = -1;
  const bool shown = WithContextMenu([&](QMenu& menu) {
    // The highlight is counted while the menu is open, to show that the selection stays painted
    // although the menu has the focus.
    highlightWhileOpen = HighlightPixels();
    QAction* action = ActionNamed(menu, QString::fromUtf8(c.action));
    if (action == nullptr) return;
    EXPECT_TRUE(action->isEnabled()) << c.action;
    // The click goes to the middle of the action's own rectangle, as a user's click would.
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
    EXPECT_FALSE(menu.isVisible()) << "choosing an action closes the menu";
  });
  ASSERT_TRUE(shown);
  if (hadSelection) {
    EXPECT_GT(highlightWhileOpen, 0) << "the selection is painted while the menu is open";
  }
  EXPECT_EQ(Bytes(), c.bytes) << c.what;
  EXPECT_EQ(ClipboardText(), QString::fromUtf8(c.clipboard)) << c.what;
}

void SelectOne(BoxWidgetTest& t) { t.Editor().Select(0, 3); }

INSTANTIATE_TEST_SUITE_P(
    ContextMenu, ContextMenuTest,
    ::testing::Values(MenuCase{"Copy", "Copy", SelectOne, "one two", "one"},
                      MenuCase{"Cut", "Cut", SelectOne, " two", "one"},
                      MenuCase{"Paste over the selection", "Paste", SelectOne, ZHONG " two", "中"},
                      MenuCase{"Delete", "Delete", SelectOne, " two", "中"},
                      MenuCase{"Undo", "Undo",
                               [](BoxWidgetTest& t) {
                                 SelectOne(t);
                                 t.Key(Qt::Key_Delete);
                               },
                               "one two", "中"},
                      MenuCase{"Redo", "Redo",
                               [](BoxWidgetTest& t) {
                                 SelectOne(t);
                                 t.Key(Qt::Key_Delete);
                                 t.Key(Qt::Key_Z, kControl);
                               },
                               " two", "中"}),
    CaseName());

TEST_F(BoxWidgetTest, TheMenuKeyAndShiftF10OpenTheContextMenuAtTheCaret) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  };
  const Case cases[] = {
      {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
      {"F10 alone", Qt::Key_F10, Qt::NoModifier, false},
  };
  Show("one\ntwo three");
  view_->setFocus();
  for (const Case& c : cases) {
    // Byte 8 is after "two " on the second line.
    Editor().SetCaret(8, false);  // in the second line
    const int caretBottom = static_cast<int>(TextView().CaretRectangle().top + TextView().CaretRectangle().height);
    int menuTop = -1;
    const bool shown = WhileMenuOpen([&](QMenu& menu) { menuTop = view_->mapFromGlobal(menu.pos()).y(); },
                                     [&] { QTest::keyClick(view_.get(), c.key, c.modifiers); });
    EXPECT_EQ(shown, c.opens) << c.name;
    if (c.opens) {
      // The caret's bottom is in text coordinates, so the text origin is added to compare it with
      // the menu's top in widget coordinates; 4 pixels are allowed for the frame.
      EXPECT_NEAR(menuTop, caretBottom + view_->TextOrigin().y(), 4) << c.name << ": under the caret";
    }
    EXPECT_EQ(Bytes(), "one\ntwo three") << c.name;
  }
}

TEST_F(BoxWidgetTest, ContextMenuSelectAllSelectsTheWholeText) {
  Show("one\ntwo");
  Editor().SetCaret(2, false);
  ASSERT_TRUE(WithContextMenu([&](QMenu& menu) {
    if (QAction* action = ActionNamed(menu, "Select All")) action->trigger();
  }));
  // The whole seven bytes are selected, from 0 to the end.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{7}));
}

TEST_F(BoxWidgetTest, ContextMenuOffersOnlyWhatApplies) {
  Show("one two");
  Editor().SetCaret(2, false);
  QApplication::clipboard()->clear();
  const auto enabledActions = [&] {
    QStringList enabled;
    EXPECT_TRUE(WithContextMenu([&](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isEnabled()) enabled << QString(action->text()).remove(u'&');
      }
    }));
    return enabled;
  };
  // With no selection, no history and an empty clipboard, only Select All applies.
  EXPECT_EQ(enabledActions(), QStringList{"Select All"}) << "no selection, no history, nothing to paste";
  Editor().Select(0, 3);
  Key(Qt::Key_C, kControl);
  // The copied "one" is still selected, so the typed x replaces it; this creates history, while
  // the clipboard keeps "one".
  QTest::keyClicks(view_.get(), "x");
  Editor().Select(0, 1);
  // The order also matters: the expected list follows the order of the menu's actions.
  EXPECT_EQ(enabledActions(), (QStringList{"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
  Key(Qt::Key_Z, kControl);
  Editor().SetCaret(0, false);
  // After the undo, only Redo, Paste and Select All apply, since there is no selection any more.
  EXPECT_EQ(enabledActions(), (QStringList{"Redo", "Paste", "Select All"}));
}

// ---------------------------------------------------------------------------------------------
// Focus

TEST_F(BoxWidgetTest, TheSelectionIsHiddenWhileTheBoxIsUnfocused) {
  Show("one two three");
  Editor().Select(0, 7);
  EXPECT_GT(HighlightPixels(), 0);
  FocusElsewhere();
  EXPECT_EQ(HighlightPixels(), 0);
  // The selection is only hidden: anchor and caret are unchanged.
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{7})) << "hidden, not lost";
  Focus();
  EXPECT_GT(HighlightPixels(), 0);
}

TEST_F(BoxWidgetTest, FocusChangesNeverScroll) {
  Show(NumberedLines(50));
  Editor().Select(0, 20);
  // Three notches down move the top beyond byte 20, out of reach of the selection.
  Wheel(-45);  // the selection out of sight
  const std::size_t top = TextView().PositionAt(0, 0);
  ASSERT_GT(top, 20u);
  FocusElsewhere();
  EXPECT_EQ(TextView().PositionAt(0, 0), top);
  Focus();
  EXPECT_EQ(TextView().PositionAt(0, 0), top);
  EXPECT_TRUE(WithContextMenu([](QMenu&) {}));
  // Opening and closing the menu does not bring the selection back into view.
  EXPECT_EQ(TextView().PositionAt(0, 0), top) << "nor does the context menu";
}

// The caret is drawn in the text colour, a pixel wide, inside the frame.
int CaretPixels(BoxWidgetTest& t) {
  // The box is empty in the blink test, so only the caret is drawn in the text colour inside the
  // frame, and the count is zero when the caret is hidden.
  const QRgb text = t.view_->palette().color(QPalette::Text).rgb();
  const QImage inside = t.Screen().copy(t.view_->contentsRect());
  return CountPixels(inside, [text](QRgb pixel) { return pixel == text; });
}

TEST_F(BoxWidgetTest, TheCaretBlinksWhileTheBoxHasTheFocus) {
  Show("");
  EXPECT_GT(CaretPixels(*this), 0) << "shown at once";
  // Allowed up to five seconds, so a long blink interval still fits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return CaretPixels(*this) == 0; }, 5000)) << "then hidden";
  EXPECT_TRUE(QTest::qWaitFor([&] { return CaretPixels(*this) > 0; }, 5000)) << "then shown again";
  FocusElsewhere();
  EXPECT_EQ(CaretPixels(*this), 0) << "no caret without the focus";
}

// ---------------------------------------------------------------------------------------------
// The habits of a text box: auto-scroll, runs of deletion undone at once, dragging the selection,
// drops from other programs, keyboard selections as the primary selection

TEST_F(BoxWidgetTest, ADragHeldPastTheBottomKeepsScrollingToTheEnd) {
  std::string text;
  // Three hundred lines of ten bytes each, far more than one window.
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(1000 + i) + "\n";
  Show(text);
  QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("li"));
  QTest::mouseMove(view_.get(), QPoint(20, view_->height() + 40));
  // The pointer does not move after the first move, so reaching the text's end shows that a timer
  // keeps scrolling and extending the selection.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Editor().Caret() == control_.Length(); }, 10000))
      << "the pointer held still, the box goes on scrolling and selecting";
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, view_->height() + 40));
  // The anchor stays where the press was, after "li".
  EXPECT_EQ(Editor().Anchor(), 2u);
}

TEST_F(BoxWidgetTest, ARunOfBackspaceIsUndoneInOneStep) {
  Show("one two");
  Key(Qt::Key_End, kControl);
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Backspace);
  ASSERT_EQ(Bytes(), "one ");
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), "one two");
  // The three Backspaces form one step: after one undo nothing is left in the history.
  EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(BoxWidgetTest, DraggingTheSelectionMovesItAndCtrlCopiesIt) {
  Show("one two");
  Editor().Select(0, 3);
  // The press falls inside the selected "one", so dragging moves the selection instead of starting
  // a new one.
  QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("o"));
  QTest::mouseMove(view_.get(), PointAfter("one tw"));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("one two") + QPoint(10, 0));
  // Released past the end of "two", so "one" moves to the end.
  EXPECT_EQ(Bytes(), " twoone");
  Key(Qt::Key_Z, kControl);
  EXPECT_EQ(Bytes(), "one two") << "one undo step";
  Editor().Select(0, 3);
  QTest::mousePress(view_.get(), Qt::LeftButton, Qt::NoModifier, PointAfter("on"));
  QTest::mouseMove(view_.get(), PointAfter("one tw"));
  // Ctrl held at the release copies instead of moving, so the original "one" stays.
  QTest::mouseRelease(view_.get(), Qt::LeftButton, Qt::ControlModifier, PointAfter("one two") + QPoint(10, 0));
  EXPECT_EQ(Bytes(), "one twoone");
}

TEST_F(BoxWidgetTest, TextDroppedFromAnotherProgramIsInsertedWhereDropped) {
  Show("one two");
  // Text, and text offered only as UTF-8 bytes, read as they are.
  for (const bool utf8BytesOnly : {false, true}) {
    QMimeData data;
    if (utf8BytesOnly) {
      // In the UTF-8-only case the leading byte order mark is dropped. In both cases CR LF becomes
      // a single LF.
      data.setData("text/plain;charset=utf-8", QByteArray("\xEF\xBB\xBF中\r\n"));
    } else {
      data.setText(QString::fromUtf8("中\r\n"));
    }
    QDragEnterEvent enter(PointAfter("one"), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "text is welcome; UTF-8 bytes only: " << utf8BytesOnly;
    QDropEvent drop(QPointF(PointAfter("one")), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &drop);
    // The drop point is after "one", byte 3, wherever the caret was.
    EXPECT_EQ(Bytes(), "one" ZHONG "\n two") << "UTF-8 bytes only: " << utf8BytesOnly;
    Key(Qt::Key_Z, kControl);
    EXPECT_EQ(Bytes(), "one two");
  }
}

TEST_F(BoxWidgetTest, KeyboardSelectionsAreOfferedAsThePrimarySelection) {
  if (!QApplication::clipboard()->supportsSelection()) GTEST_SKIP() << "this platform has no primary selection";
  Show("one two");
  Key(Qt::Key_Home);
  Key(Qt::Key_Right, kControlShift);
  // Ctrl+Shift+Right from the start selects "one " and the space after it, and the keyboard
  // selection becomes the primary selection.
  EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("one "));
}

TEST_F(BoxWidgetTest, ThePrimarySelectionIsTheSelectionAsItStandsWhenAsked) {
  if (!QApplication::clipboard()->supportsSelection()) GTEST_SKIP() << "this platform has no primary selection";
  Show("one two");
  Key(Qt::Key_A, kControl);
  Editor().Select(4, 7);
  // Ctrl+A's selection is not what is handed out; the primary selection gives the selection at the
  // moment it is read.
  EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("two"));
  view_.reset();
  // Once the box is destroyed, the primary selection has no text to give.
  EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), QString()) << "nothing once the box is gone";
}

}  // namespace
