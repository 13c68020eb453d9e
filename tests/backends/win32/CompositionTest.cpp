// An input method's composition in the box: what each composition message does to the box (the
// strings an input method holds, given straight), and the box answering the messages an input
// method sends, with its composition and candidate windows at the caret.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "Composition.h"
#include "BoxComposition.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "Win32Form.h"

namespace {

using namespace testing_fakes;
using Strings = win32::Composition::Strings;

// "ab" in a view of the fake measurer (ASCII 6 px, ideographs 12 px), the caret between a and b.
class CompositionInView : public ::testing::Test {
 protected:
  CompositionInView() {
    Append(control_, "ab", kDefault);
    view_.Resize(200, 39);
    view_.SetFocused(true);
    editor_.SetCaret(1, false);
  }

  box::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost host_;
  EditorAndView parts_{control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese), measurer_, host_};
  box::BoxView& view_ = parts_.view;
  box::BoxEditor& editor_ = parts_.editor;
  box::BoxComposition core_{editor_, view_};
  win32::Composition composition_{core_, view_};
};

TEST_F(CompositionInView, MessagesComposeAndCommit) {
  struct Step {
    LPARAM parts;
    Strings strings;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool end;  // WM_IME_ENDCOMPOSITION after the steps
    std::string text;
    std::u16string preedit;
    double caretX;
  } cases[] = {
      {"ComposingShowsTheStringAtItsCursor", {{GCS_COMPSTR | GCS_CURSORPOS, {u"\u4E2D\u6587", 1, u""}}}, false, "ab",
       u"\u4E2D\u6587", 18},
      {"ComposingWithoutACursorHasItAtTheEnd", {{GCS_COMPSTR, {u"\u4E2D\u6587", 0, u""}}}, false, "ab", u"\u4E2D\u6587", 30},
      {"ACursorAloneMovesTheCursor",
       {{GCS_COMPSTR | GCS_CURSORPOS, {u"\u4E2D\u6587", 2, u""}}, {GCS_CURSORPOS, {u"", 0, u""}}}, false, "ab",
       u"\u4E2D\u6587", 6},
      {"CommittingTypesTheResult",
       {{GCS_COMPSTR, {u"\u4E2D", 0, u""}}, {GCS_RESULTSTR, {u"", 0, u"\u4E2D\u6587"}}}, true, "a\xA4\xA4\xA4\xE5" "b",
       u"", 30},
      {"ACommitAndANewCompositionInOneMessage",
       {{GCS_COMPSTR, {u"x", 0, u""}}, {GCS_RESULTSTR | GCS_COMPSTR | GCS_CURSORPOS, {u"\u6587", 0, u"\u4E2D"}}}, false,
       "a\xA4\xA4" "b", u"\u6587", 18},
      {"AMessageWithNeitherStringCancels", {{GCS_COMPSTR, {u"\u4E2D", 0, u""}}, {0, {}}}, false, "ab", u"", 6},
      {"EndingTakesTheCompositionAway", {{GCS_COMPSTR, {u"\u4E2D", 0, u""}}}, true, "ab", u"", 6},
      {"AnEmptyCommitTypesNothing", {{GCS_COMPSTR, {u"\u4E2D", 0, u""}}, {GCS_RESULTSTR, {}}}, true, "ab", u"", 6},
      {"TheCommittedStringGoesInAsTypedText", {{GCS_RESULTSTR, {u"", 0, u"x\u0001y"}}}, true, "axyb", u"", 18},
  };
  for (const auto& c : cases) {
    view_.SetPreedit({}, 0);
    control_.SetSelection(0, static_cast<std::int32_t>(control_.Length()));
    control_.ReplaceSelection("ab");
    editor_.SetCaret(1, false);
    for (const Step& step : c.steps) composition_.Apply(step.parts, step.strings);
    if (c.end) composition_.End();
    EXPECT_EQ(control_.Text(), c.text) << c.name;
    EXPECT_EQ(view_.Preedit(), c.preedit) << c.name;
    EXPECT_EQ(view_.CaretRectangle().x, c.caretX) << c.name;
  }
}

TEST_F(CompositionInView, TheCommittedStringIsOneUndoStep) {
  composition_.Apply(GCS_RESULTSTR, {u"", 0, u"\u4E2D\u6587"});
  composition_.End();
  ASSERT_EQ(control_.Text(), "a\xA4\xA4\xA4\xE5" "b");
  EXPECT_TRUE(editor_.Undo());
  EXPECT_EQ(control_.Text(), "ab");
  EXPECT_FALSE(editor_.CanUndo());
}

TEST_F(CompositionInView, TheCommittedStringReplacesTheSelection) {
  editor_.Select(0, 2);
  composition_.Apply(GCS_RESULTSTR, {u"", 0, u"\u4E2D"});
  EXPECT_EQ(control_.Text(), "\xA4\xA4");
}

// The box, focused, its caret after "a" of "ab", and the input method wine gives it composing
// and committing as a user's keys would have it do: the input method sends the box its
// composition messages itself.
class CompositionInBox : public Win32Form {
 protected:
  void SetUp() override {
    Show("ab");
    ::SetFocus(box_);
    Press(VK_HOME, true);
    Press(VK_RIGHT);
    context_ = ::ImmGetContext(box_);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { ::ImmReleaseContext(box_, context_); }

  void Compose(std::u16string_view text) {
    ASSERT_TRUE(::ImmSetCompositionStringW(context_, SCS_SETSTR, const_cast<char16_t*>(text.data()),
                                           static_cast<DWORD>(text.size() * sizeof(char16_t)), nullptr, 0));
    Settle();
  }
  void Finish(DWORD how) {
    ::ImmNotifyIME(context_, NI_COMPOSITIONSTR, how, 0);
    Settle();
  }
  // Delivers what the input method posted, and paints, which places the system's caret.
  void Settle() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    ::RedrawWindow(box_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  POINT Caret() const {
    POINT caret{};
    ::GetCaretPos(&caret);
    return caret;
  }
  // Whether every pixel of the box's client row y from x to x + width is dark (ink, not paper).
  bool DarkRow(LONG x, LONG y, LONG width) const {
    const HDC context = ::GetDC(box_);
    bool dark = true;
    for (LONG i = x; i < x + width && dark; ++i) {
      const COLORREF pixel = ::GetPixel(context, i, y);
      dark = GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128;
    }
    ::ReleaseDC(box_, context);
    return dark;
  }
  // Whether some row of the caret's line from x to x + width is dark throughout: an underline.
  bool UnderlinedAt(POINT caret, LONG width) const {
    for (LONG y = caret.y; y < caret.y + 40; ++y) {
      if (DarkRow(caret.x, y, width)) return true;
    }
    return false;
  }
  HIMC context_ = nullptr;
};

TEST_F(CompositionInBox, TheStringBeingComposedIsDrawnAtTheCaretUnderlined) {
  Settle();
  const POINT before = Caret();
  EXPECT_FALSE(UnderlinedAt(before, 20));
  Compose(u"\u4E2D\u6587");
  EXPECT_EQ(Text(), "ab") << "nothing is inserted while composing";
  const POINT after = Caret();
  EXPECT_EQ(after.y, before.y);
  const LONG width = after.x - before.x;
  EXPECT_GE(width, 16) << "the caret stands after the two ideographs being composed";
  EXPECT_TRUE(UnderlinedAt(before, width - 2));
}

TEST_F(CompositionInBox, TheInputMethodsWindowsStandAtTheCaret) {
  Compose(u"\u4E2D");
  const POINT caret = Caret();
  COMPOSITIONFORM composition{};
  ASSERT_TRUE(::ImmGetCompositionWindow(context_, &composition));
  EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(composition.ptCurrentPos.x, caret.x);
  EXPECT_EQ(composition.ptCurrentPos.y, caret.y);
  CANDIDATEFORM candidates{};
  ASSERT_TRUE(::ImmGetCandidateWindow(context_, 0, &candidates));
  EXPECT_EQ(candidates.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
  EXPECT_EQ(candidates.rcArea.left, caret.x);
  EXPECT_EQ(candidates.rcArea.top, caret.y);
  EXPECT_GT(candidates.rcArea.bottom, caret.y + 8) << "the caret's line is kept clear";
  EXPECT_EQ(candidates.ptCurrentPos.x, caret.x);
  EXPECT_EQ(candidates.ptCurrentPos.y, candidates.rcArea.bottom) << "below the line";
}

TEST_F(CompositionInBox, CommittingInsertsTheStringAsOneUndoStep) {
  Settle();
  const POINT before = Caret();
  Compose(u"\u4E2D");
  Compose(u"\u4E2D\u6587");
  const POINT composed = Caret();
  Finish(CPS_COMPLETE);
  EXPECT_EQ(Text(), "a\xA4\xA4\xA4\xE5" "b");
  EXPECT_EQ(Caret().x, composed.x) << "after the committed string";
  EXPECT_FALSE(UnderlinedAt(before, composed.x - before.x - 2)) << "drawn as text, no longer underlined";
  Press('Z', true);
  EXPECT_EQ(Text(), "ab");
}

TEST_F(CompositionInBox, LosingTheFocusCommitsTheComposition) {
  Compose(u"\u4E2D");
  ::SetFocus(form_);
  Settle();
  EXPECT_EQ(Text(), "a\xA4\xA4" "b");
  ::SetFocus(box_);
  Settle();
  Compose(u"\u6587");
  EXPECT_EQ(Text(), "a\xA4\xA4" "b") << "a new composition after the focus came back";
}

TEST_F(CompositionInBox, CancellingLeavesTheTextAsItWas) {
  Settle();
  const POINT before = Caret();
  Compose(u"\u4E2D\u6587");
  Finish(CPS_CANCEL);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(Caret().x, before.x);
  EXPECT_FALSE(UnderlinedAt(before, 16));
}

}  // namespace
