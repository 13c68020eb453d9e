// The Win32 widget set with the real form: its windows as the layout describes them, and the
// box's keyboard, mouse and clipboard messages reaching the control. Messages are sent straight
// to the windows, as the system delivers them; the keyboard's state is set as a user's keys set it.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "TApplication.h"
#include "Unit1.h"
#include "Win32Form.h"

namespace {

using namespace std::string_literals;

// The clipboard's text, or nothing when it holds none.
std::u16string ClipboardText() {
  if (!::OpenClipboard(nullptr)) return u"<clipboard busy>";
  std::u16string text;
  if (const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(::GlobalLock(memory));
    ::GlobalUnlock(memory);
  }
  ::CloseClipboard();
  return text;
}

void EmptyClipboard() {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
}

RECT ClientRectIn(HWND window, HWND parent) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(Win32Form, WindowsAreAsTheLayoutDescribes) {
  Show("xAyyBz");
  wchar_t caption[32] = {};
  ::GetWindowTextW(form_, caption, 32);
  EXPECT_EQ(std::wstring(caption), L"Form1");
  RECT outer{};
  ::GetWindowRect(form_, &outer);
  EXPECT_EQ(outer.left, 192);
  EXPECT_EQ(outer.top, 114);
  EXPECT_EQ(outer.right - outer.left, 696);
  EXPECT_EQ(outer.bottom - outer.top, 480);
  const RECT box = ClientRectIn(box_, form_);
  EXPECT_EQ(box.left, 56);
  EXPECT_EQ(box.top, 32);
  EXPECT_EQ(box.right - box.left, 377);
  EXPECT_EQ(box.bottom - box.top, 233);
  EXPECT_TRUE(::GetWindowLongPtrW(box_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "the sunken border";
  EXPECT_TRUE(::IsWindowVisible(form_));
}

TEST_F(Win32Form, TypedCharactersAreInsertedInTheBoxsCodePage) {
  Show("");
  Type(u"a\u4E2D");            // 中
  Type(u"\U0001F600");         // not in Big5, typed as a surrogate pair
  Type(u"\x01\x1B\t\x7F");     // Ctrl+A, Escape, Tab and Ctrl+Backspace type nothing
  EXPECT_EQ(Text(), "a\xA4\xA4?");
}

TEST_F(Win32Form, EditingKeys) {
  const struct {
    const char* name;
    const char* loaded;
    std::vector<std::pair<WPARAM, bool>> keys;  // key, Ctrl held
    std::string text;
  } cases[] = {
      {"BackspaceRemovesAWholeDoubleByteCharacter", "x\xA4\xA4", {{VK_END, true}, {VK_BACK, false}}, "x"},
      {"DeleteRemovesAWholeDoubleByteCharacter", "\xA4\xA4y", {{VK_HOME, true}, {VK_DELETE, false}}, "y"},
      {"EnterInsertsALineBreak", "ab", {{VK_HOME, true}, {VK_RIGHT, false}, {VK_RETURN, false}}, "a\nb"},
      {"CtrlAThenDeleteEmptiesTheBox", "abc\r\ndef", {{'A', true}, {VK_DELETE, false}}, ""},
      {"UndoBringsDeletedTextBack", "abc", {{'A', true}, {VK_DELETE, false}, {'Z', true}}, "abc"},
      {"RedoDeletesAgain", "abc", {{'A', true}, {VK_DELETE, false}, {'Z', true}, {'Y', true}}, ""},
  };
  for (const auto& c : cases) {
    Show(c.loaded);
    for (const auto& [key, control] : c.keys) Press(key, control);
    EXPECT_EQ(Text(), c.text) << c.name;
    application_.reset();
    Application = nullptr;
  }
}

TEST_F(Win32Form, CopyPutsTextWithCrLfAndPasteTakesItBack) {
  Show("A\xA4\xA4\nB");
  Press('A', true);
  Press('C', true);
  EXPECT_EQ(ClipboardText(), u"A\u4E2D\r\nB");
  Press(VK_END, true);
  Press('V', true);
  EXPECT_EQ(Text(), "A\xA4\xA4\nBA\xA4\xA4\nB") << "CR LF pasted as one line break";
}

TEST_F(Win32Form, PastingAnEmptyClipboardDoesNothing) {
  Show("abc");
  EmptyClipboard();
  Press('V', true);
  Press(VK_INSERT, false, true);
  EXPECT_EQ(Text(), "abc");
}

TEST_F(Win32Form, CutTakesTheSelectionToTheClipboard) {
  Show("abc");
  Press(VK_HOME, true);
  Press(VK_RIGHT, false, true);
  Press('X', true);
  EXPECT_EQ(Text(), "bc");
  EXPECT_EQ(ClipboardText(), u"a");
}

TEST_F(Win32Form, ClickPlacesTheCaret) {
  Show("abc");
  // Left of the first character: the caret goes before it, and typing goes there.
  ::SendMessageW(box_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 3));
  ::SendMessageW(box_, WM_LBUTTONUP, 0, MAKELPARAM(1, 3));
  Type(u"z");
  EXPECT_EQ(Text(), "zabc");
}

TEST_F(Win32Form, SystemColoursAreTheSystems) {
  Show("");
  EXPECT_EQ(widgetSet_->SystemColorValue(SystemColor::kButtonFace), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(widgetSet_->SystemColorValue(SystemColor::kWindow), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(widgetSet_->SystemColorValue(SystemColor::kWindowText), ::GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
