// The Win32 box's translation of the system's messages into the box's calls, under wine: keys,
// clicks, the wheel, the context menu, drags with auto-scroll, dragging the selection, and the
// clipboard. Messages go to the box as the system sends or posts them.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FormWindow.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Win32Form.h"
#include "Win32WidgetSet.h"

namespace {

// Every click and drag below uses this height, so each press lands in the first paragraph.
constexpr int kRowY = 5;  // within the first line shown

// The form shown, with the box focused as a click into it leaves it.
class Win32Box : public Win32Form {
 protected:
  void Show(std::string_view bytes) {
    Win32Form::Show(bytes);
    ::SetFocus(box_);
  }

  const box::RichEditControl& Control() const { return Form1->RichEdit1->Control(); }
  // Both ends as one pair, so a single EXPECT_EQ checks the two ends and prints both when they
  // differ.
  std::pair<std::size_t, std::size_t> Selection() const { return {Control().SelectionStart(), Control().SelectionEnd()}; }
  RECT Client() const {
    RECT client{};
    ::GetClientRect(box_, &client);
    return client;
  }

  // SendMessageW returns only once the box has handled the message, so no pumping is needed
  // afterwards; MAKELPARAM puts x in the low word and y in the high word.
  void Mouse(UINT message, int x, int y, WPARAM keys = 0) { ::SendMessageW(box_, message, keys, MAKELPARAM(x, y)); }
  // Posted messages carry the time they were posted, as the system's input does.
  void Post(UINT message, int x, int y, WPARAM keys = 0) { ::PostMessageW(box_, message, keys, MAKELPARAM(x, y)); }
};

// The block holds size + 1 UTF-16 units so the terminating NUL fits; after SetClipboardData the
// system owns the memory, so it is not freed here. ASSERT_TRUE returns from this function early if
// the clipboard cannot be opened.
void SetClipboardText(std::u16string_view text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* units = static_cast<char16_t*>(::GlobalLock(memory));
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = u'\0';
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_UNICODETEXT, memory);
  ::CloseClipboard();
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(1000 + i) + "\n";
  return text;
}

struct Keystroke {
  WPARAM key;
  bool control, shift, alt;
};

// Each case starts from "one two" with the caret where Show leaves it, the end as the expected {7,
// 7} for Alt+Home shows. For the Shift+Delete case: Ctrl+Home, then Shift+Right selects "o",
// Shift+Delete cuts it to "ne two", Ctrl+End moves to 6, and Shift+Insert pastes "o", giving "ne
// twoo" with the caret at 7.
TEST_F(Win32Box, KeysGiveTheBoxsCommands) {
  const struct {
    const char* name;
    std::vector<Keystroke> keys;
    std::string text;
    std::pair<std::size_t, std::size_t> selection;
  } cases[] = {
      {"ShiftCtrlLeftSelectsAWord", {{VK_END, true, false, false}, {VK_LEFT, true, true, false}}, "one two", {4, 7}},
      {"ShiftDeleteCutsAndShiftInsertPastes",
       {{VK_HOME, true, false, false}, {VK_RIGHT, false, true, false}, {VK_DELETE, false, true, false},
        {VK_END, true, false, false}, {VK_INSERT, false, true, false}},
       "ne twoo", {7, 7}},
      {"CtrlShiftZRedoes",
       {{VK_BACK, false, false, false}, {'Z', true, false, false}, {'Z', true, true, false}}, "one tw", {6, 6}},
      {"AltArrowsAreTheSystems", {{VK_HOME, false, false, true}}, "one two", {7, 7}},
      {"CtrlBackspaceDeletesAWord", {{VK_BACK, true, false, false}}, "one ", {4, 4}},
  };
  for (const auto& c : cases) {
    Show("one two");
    for (const Keystroke& k : c.keys) Press(k.key, k.control, k.shift, k.alt);
    EXPECT_EQ(Text(), c.text) << c.name;
    EXPECT_EQ(Selection(), c.selection) << c.name;
    // Dropping the application ends each case, so the next Show builds a new form.
    application_.reset();
    Application = nullptr;
  }
}

// Three Backspaces leave "abc" and two Deletes leave "c", so each run is one undo step: the first
// Ctrl+Z restores "abc", the second "abcdef".
TEST_F(Win32Box, ARunOfBackspaceOrDeleteIsUndoneInOneStep) {
  Show("abcdef");
  Press(VK_END, true);
  for (int i = 0; i < 3; ++i) Press(VK_BACK);
  Press(VK_HOME, true);
  for (int i = 0; i < 2; ++i) Press(VK_DELETE);
  ASSERT_EQ(Text(), "c");
  Press('Z', true);
  EXPECT_EQ(Text(), "abc");
  Press('Z', true);
  EXPECT_EQ(Text(), "abcdef");
}

// The client area's pixels as the window shows them, the system caret hidden.
std::vector<std::uint32_t> ShownPixels(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  ::HideCaret(window);
  const HDC shown = ::GetDC(window);
  const HDC copy = ::CreateCompatibleDC(shown);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(shown, width, height);
  const HGDIOBJ previous = ::SelectObject(copy, bitmap);
  ::BitBlt(copy, 0, 0, width, height, shown, 0, 0, SRCCOPY);
  ::SelectObject(copy, previous);
  // The bitmap was deselected from the memory DC first, since GetDIBits requires a bitmap that is
  // not selected into a device context.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The sizes are cast before multiplying so the count is computed in size_t and not in int.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  ::GetDIBits(copy, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteObject(bitmap);
  ::DeleteDC(copy);
  ::ReleaseDC(window, shown);
  ::ShowCaret(window);
  return pixels;
}

// A typed key invalidates a band of the box, not its client area, and what is then painted there
// leaves the box as a paint of all of it shows it; so do a caret move and a selection.
TEST_F(Win32Box, ATypedKeyRepaintsABandThatLeavesWhatAWholePaintShows) {
  Show("first line\nsecond line\nthird line\nfourth line\nfifth line\n");
  Press(VK_HOME, true);
  Press(VK_DOWN);
  ::UpdateWindow(box_);
  // The earlier UpdateWindow emptied the update region, so GetUpdateRect below sees only what
  // typing "x" invalidated.
  Type(u"x");
  RECT stale{};
  ASSERT_TRUE(::GetUpdateRect(box_, &stale, FALSE));
  const RECT client = Client();
  EXPECT_LT(stale.bottom - stale.top, (client.bottom - client.top) / 2) << "a band, not the client area";
  ::UpdateWindow(box_);
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"typed", [] {}},
      {"Shift+Down", [&] { Press(VK_DOWN, false, true); }},
      {"Left", [&] { Press(VK_LEFT); }},
      {"Backspace joining lines", [&] { Press(VK_HOME); Press(VK_BACK); }},
  };
  // Each step paints only what it invalidated and captures the result, then forces a paint of the
  // whole client area; equal pixels mean the partial paint left nothing stale.
  for (const auto& step : steps) {
    step.act();
    ::UpdateWindow(box_);
    const std::vector<std::uint32_t> partly = ShownPixels(box_);
    // If no two neighbouring pixels differ, the capture is one flat colour and the comparison
    // below would prove nothing.
    ASSERT_NE(std::adjacent_find(partly.begin(), partly.end(), std::not_equal_to<>()), partly.end()) << "text was read back";
    ::InvalidateRect(box_, nullptr, FALSE);
    ::UpdateWindow(box_);
    EXPECT_EQ(partly, ShownPixels(box_)) << step.what;
  }
}

TEST_F(Win32Box, PastedLineBreaksFollowTheBoxsRule) {
  Show("");
  // "x", a lone CR, a CR LF, "y", a lone CR, "z", a CR LF: five breaks, giving "x\n\ny\nz\n".
  SetClipboardText(u"x\r\r\ny\rz\r\n");
  Press('V', true);
  EXPECT_EQ(Text(), "x\n\ny\nz\n") << "CR LF one break, a lone CR one break";
}

TEST_F(Win32Box, PressesCountIntoDoubleAndTripleClicks) {
  Show("one two\nthree");
  // The second press arrives as WM_LBUTTONDBLCLK, and Pump delivers the posted messages in order.
  Post(WM_LBUTTONDOWN, 2, kRowY, MK_LBUTTON);
  Post(WM_LBUTTONUP, 2, kRowY);
  Post(WM_LBUTTONDBLCLK, 2, kRowY, MK_LBUTTON);
  Post(WM_LBUTTONUP, 2, kRowY);
  Pump();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{4})) << "the word and the space after it, as Windows' controls have it";
  // A third press at the same place counts as a triple click and selects "one two", 0 to 7,
  // without its line break.
  Post(WM_LBUTTONDOWN, 2, kRowY, MK_LBUTTON);
  Post(WM_LBUTTONUP, 2, kRowY);
  Pump();
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, std::size_t{7})) << "the paragraph";
}

TEST_F(Win32Box, WheelNotchesAddUpAndScrollBySystemLines) {
  Show(Lines(100));
  // 3 stays if the system call fails.
  UINT perNotch = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  // With the page setting, a notch scrolls by pages, so lines could not be counted.
  ASSERT_NE(perNotch, WHEEL_PAGESCROLL);
  // Clicking near the top-left corner puts the caret on the top line shown; because each paragraph
  // of Lines is one line, its paragraph index is the line at the top.
  const auto lineAtTop = [&] {
    Mouse(WM_LBUTTONDOWN, 1, 2, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 1, 2);
    return Control().Paragraphs().ParagraphAt(Control().SelectionStart());
  };
  ::SendMessageW(box_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA / 3), 0);
  ::SendMessageW(box_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA / 3), 0);
  EXPECT_EQ(lineAtTop(), 0u) << "two thirds of a notch";
  ::SendMessageW(box_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA / 3), 0);
  EXPECT_EQ(lineAtTop(), perNotch);
  ::SendMessageW(box_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(lineAtTop(), 0u);
}

TEST_F(Win32Box, TheContextMenusItemsAreTheCoresAndActOnTheSelection) {
  Show("one two");
  Press(VK_HOME, true);
  // Ctrl+Home then Ctrl+Shift+Right selects 0 to 4.
  Press(VK_RIGHT, true, true);  // "one "
  // The menu's own loop takes the mnemonic posted before it opens.
  ::PostMessageW(box_, WM_CHAR, 't', 1);
  ::SendMessageW(box_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box_), MAKELPARAM(300, 300));
  Pump();
  EXPECT_EQ(Text(), "two") << "Cu&t";
  ::PostMessageW(box_, WM_CHAR, 'r', 1);  // Redo: nothing to redo, so nothing happens
  ::SendMessageW(box_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box_), MAKELPARAM(300, 300));
  Pump();
  EXPECT_EQ(Text(), "two");
  ::PostMessageW(box_, WM_CHAR, 'u', 1);
  ::SendMessageW(box_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box_), MAKELPARAM(300, 300));
  Pump();
  EXPECT_EQ(Text(), "one two") << "&Undo";
}

TEST_F(Win32Box, ADragHeldPastTheBottomSelectsToTheEndOfThreeHundredLines) {
  Show(Lines(300));
  Mouse(WM_LBUTTONDOWN, 1, kRowY, MK_LBUTTON);
  // The pointer is held 30 pixels below the client area, so auto-scroll keeps extending the
  // selection while Pump runs.
  Mouse(WM_MOUSEMOVE, 5, Client().bottom + 30, MK_LBUTTON);
  Pump(3000);
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{0}, Control().Length()));
  Mouse(WM_LBUTTONUP, 5, Client().bottom + 30);
  // The end is read after the release, so any later scrolling would show as a different end.
  const std::size_t end = Control().Length();
  Pump(200);
  EXPECT_EQ(Selection().second, end) << "nothing scrolls after the release";
}

TEST_F(Win32Box, DraggingTheSelectionMovesItAndCtrlCopiesIt) {
  Show("one two");
  Press(VK_HOME, true);
  for (int i = 0; i < 3; ++i) Press(VK_RIGHT, false, true);  // "one"
  // The press at x = 2 falls inside the selected "one" (0 to 3), which starts a drag of the
  // selection rather than a new one.
  Mouse(WM_LBUTTONDOWN, 2, kRowY, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 200, kRowY, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 300, kRowY);
  // "one" leaves the front and is dropped past the end of " two", so the moved text is reselected
  // at 4 to 7.
  EXPECT_EQ(Text(), " twoone");
  EXPECT_EQ(Selection(), std::make_pair(std::size_t{4}, std::size_t{7}));
  Press('Z', true);
  EXPECT_EQ(Text(), "one two") << "one undo step";

  Press(VK_HOME, true);
  for (int i = 0; i < 3; ++i) Press(VK_RIGHT, false, true);
  // Away from the last press, which a press at once at the same place would make a double click.
  Mouse(WM_LBUTTONDOWN, 9, kRowY, MK_LBUTTON);
  // With MK_CONTROL on the move and the release, the drop copies: "one" stays at the front and a
  // copy goes to the end.
  Mouse(WM_MOUSEMOVE, 200, kRowY, MK_LBUTTON | MK_CONTROL);
  Mouse(WM_LBUTTONUP, 300, kRowY, MK_CONTROL);
  EXPECT_EQ(Text(), "one twoone");
}

}  // namespace
