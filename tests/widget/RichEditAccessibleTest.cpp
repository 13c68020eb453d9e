// The box as assistive technology reads and edits it: role, text, caret, selection, edits.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include "RichEditView.h"

namespace {

// ColorRef keeps red in the lowest byte, so blue is 0xFF0000 and is reported as rgb(0,0,255).
constexpr sys::ColorRef kBlack = 0x000000;
constexpr sys::ColorRef kBlue = 0xFF0000;

class RichEditAccessibleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt needs a QApplication before any widget; one is made only if none exists, and argc and
    // argv are statics because Qt keeps referring to them while it lives.
    if (!QApplication::instance()) application_ = new QApplication(argumentCount_, arguments_);
  }
  static void TearDownTestSuite() {
    // Deleting null does nothing, so a QApplication made elsewhere is left alone.
    delete application_;
    application_ = nullptr;
  }

  RichEditAccessibleTest() {
    // x, a Big5 character of two bytes, then a blue marker and a second line.
    for (const char byte : std::string("x\xA4\xA4" "A\nyB")) {
      // Collapses the selection at the end so each byte is appended.
      control_.SetSelection(static_cast<std::int32_t>(control_.Length()), static_cast<std::int32_t>(control_.Length()));
      // The colour is set just before 'A' and carries on to the bytes after it, so A, the line
      // break, y and B are blue.
      if (byte == 'A') control_.SetSelectionColor(kBlue);
      // Each byte goes in alone, so the Big5 character A4 A4 arrives as two one-byte insertions.
      const char text[2] = {byte, '\0'};
      control_.ReplaceSelection(text);
    }
    view_.resize(300, 200);
    view_.show();
  }

  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(&view_); }

  // Declared before view_, which takes it by reference, so it is built first and destroyed last.
  sys::RichEditControl control_{kBlack};
  // The view decodes the control's bytes through the Traditional Chinese code page.
  RichEditView view_{control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese), QFont("DejaVu Sans", 11), nullptr};

 private:
  static inline int argumentCount_ = 1;
  static inline char name_[] = "markview_widget_tests";
  static inline char* arguments_[] = {name_, nullptr};
  static inline QApplication* application_ = nullptr;
};

TEST_F(RichEditAccessibleTest, ReportsEditableTextWithItsDecodedText) {
  QAccessibleInterface* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().editable);
  EXPECT_TRUE(accessible->state().multiLine);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 6) << "x, 中, A, line break, y, B";
  EXPECT_EQ(text->text(0, 6), QString::fromUtf8("x中A\nyB"));
  EXPECT_EQ(text->text(1, 3), QString::fromUtf8("中A"));
  EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8("x中A\nyB"));
}

TEST_F(RichEditAccessibleTest, CaretAndSelectionCountCharactersNotBytes) {
  QAccessibleTextInterface* text = Accessible()->textInterface();
  // Positions here count characters: character 2 is byte 3, and the selection from 1 to 3 covers 中
  // and A, bytes 1 to 4.
  text->setCursorPosition(2);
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
  EXPECT_EQ(control_.SelectionEnd(), 4u);
}

TEST_F(RichEditAccessibleTest, EditsGoThroughTheBoxAndCanBeUndone) {
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // 文 goes in at character 1 and reaches the control as the bytes A4 E5 after x; deleting
  // character 0 then removes x, leaving 6 characters.
  editable->insertText(1, QString::fromUtf8("文"));
  EXPECT_EQ(control_.Text(), "x\xA4\xE5\xA4\xA4" "A\nyB");
  editable->deleteText(0, 1);
  EXPECT_EQ(control_.Text(), "\xA4\xE5\xA4\xA4" "A\nyB");
  EXPECT_EQ(Accessible()->textInterface()->characterCount(), 6) << "the offsets follow the edits";
  // Two undos take back the deletion and then the insertion.
  EXPECT_TRUE(view_.Editor().Undo());
  EXPECT_TRUE(view_.Editor().Undo());
  EXPECT_EQ(control_.Text(), "x\xA4\xA4" "A\nyB");
}

TEST_F(RichEditAccessibleTest, AttributesGiveTheColourOfTheRun) {
  QAccessibleTextInterface* text = Accessible()->textInterface();
  int start = -1;
  int end = -1;
  // Character 3, the line break, lies in the blue run, which spans characters 2 to 6 with the end
  // exclusive; characters 0 and 1 form the black run.
  EXPECT_EQ(text->attributes(3, &start, &end), "color:rgb(0,0,255);");
  EXPECT_EQ(start, 2) << "the run starts at the marker";
  EXPECT_EQ(end, 6);
  EXPECT_EQ(text->attributes(0, &start, &end), "color:rgb(0,0,0);");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
}

}  // namespace
