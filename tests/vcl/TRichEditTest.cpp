// The rich-text box's control: it takes the box's font colour and MaxLength as they stand when
// the control is first used, and never loses what it holds or who holds it for a later change.
#include <gtest/gtest.h>

#include "TRichEdit.h"

namespace {

// A default TFont with only its colour changed.
TFont FontOfColor(TColor color) {
  TFont font;
  font.Color = color;
  return font;
}

TEST(TRichEditSettings, FontAndMaxLengthSetBeforeUseApply) {
  TRichEdit box(nullptr);
  box.SetMaxLength(3);
  box.SetFont(FontOfColor(clRed));
  // Both settings come before the control's first use, so they reach it: MaxLength 3 keeps "abc"
  // of "abcdef", and clRed reads as 0x0000FF.
  box.SelText = "abcdef";
  box::RichEditControl& control = box.Control();
  EXPECT_EQ(control.Text(), "abc") << "the limit of MaxLength";
  EXPECT_EQ(control.DefaultColor(), 0x0000FFu);
  EXPECT_EQ(control.ColorAt(0), 0x0000FFu);
}

TEST(TRichEditSettings, LaterChangesKeepTheControlAndWhatItHolds) {
  struct Case {
    const char* what;
    void (*use)(TRichEdit& box);
    const char* text;
    sys::ColorRef insertionColor;
  };
  // Three kinds of first use: inserting text, setting the insertion colour, and merely asking for
  // the control; clBlue reads as 0xFF0000.
  const Case cases[] = {
      {"text inserted", [](TRichEdit& box) { box.SelText = "ab"; }, "ab", 0x000000},
      {"insertion colour set", [](TRichEdit& box) { box.SelAttributes->Color = clBlue; }, "", 0xFF0000},
      {"control handed out", [](TRichEdit& box) { (void)box.Control(); }, "", 0x000000},
  };
  for (const Case& c : cases) {
    TRichEdit box(nullptr);
    box.SetFont(FontOfColor(clBlack));
    c.use(box);
    const box::RichEditControl* before = &box.Control();
    // After that first use, the limit of 1 and the green font no longer reach the control: it
    // stays the same object, keeps its text, the default limit and a black default colour.
    box.SetMaxLength(1);
    box.SetFont(FontOfColor(clGreen));
    const box::RichEditControl& control = box.Control();
    EXPECT_EQ(&control, before) << c.what;
    EXPECT_EQ(control.Text(), c.text) << c.what;
    EXPECT_EQ(control.TextLimit(), box::RichEditControl::kDefaultTextLimit) << c.what;
    EXPECT_EQ(control.DefaultColor(), 0x000000u) << c.what;
    EXPECT_EQ(control.InsertionColor(), c.insertionColor) << c.what;
  }
}

TEST(TRichEditSettings, UnchangedBoxReadsAsEmpty) {
  TRichEdit box(nullptr);
  // An untouched box: caret at 0, empty selection, not full.
  EXPECT_EQ(static_cast<int>(box.SelStart), 0);
  EXPECT_TRUE(AnsiString(box.SelText).IsEmpty());
  EXPECT_FALSE(box.Full());
}

}  // namespace
