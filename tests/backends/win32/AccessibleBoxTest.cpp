// The box's accessible object and its WinEvents, read in this process as a client reads them:
// WM_GETOBJECT, then ObjectFromLresult, then IAccessible's questions; SetWinEventHook for events
// while keys are sent to the box.
#include "WindowsApi.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AccessibleBox.h"
#include "FormWindow.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Win32Form.h"
#include "Win32WidgetSet.h"

namespace {

VARIANT Self() {
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

std::wstring Take(BSTR text) {
  std::wstring taken = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return taken;
}

struct WinEvent {
  DWORD event;
  LONG object;
  friend bool operator==(const WinEvent&, const WinEvent&) = default;
};
std::ostream& operator<<(std::ostream& out, const WinEvent& e) { return out << std::hex << e.event << "/" << std::dec << e.object; }

// The events of the box, as a hook in this process hears them.
class HeardEvents {
 public:
  explicit HeardEvents(HWND box) {
    box_ = box;
    heard_ = &events;
    hook_ = ::SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_TEXTSELECTIONCHANGED, nullptr, &Heard,
                              ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  ~HeardEvents() {
    ::UnhookWinEvent(hook_);
    heard_ = nullptr;
  }
  bool Hooked() const { return hook_ != nullptr; }
  std::vector<WinEvent> events;

 private:
  static void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (heard_ && window == box_) heard_->push_back({event, object});
  }
  static inline HWND box_ = nullptr;
  static inline std::vector<WinEvent>* heard_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
};

class AccessibleBoxTest : public Win32Form {
 protected:
  // No COM set up here: the box enters COM in its thread itself, as markview.exe does not.
  ~AccessibleBoxTest() override {
    if (accessible_) accessible_->Release();
  }

  void Show(std::string_view bytes) {
    Win32Form::Show(bytes);
    Pump();
  }

  // The box's object, as a client gets it.
  IAccessible* Accessible() {
    const LRESULT answer = ::SendMessageW(box_, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    EXPECT_GT(answer, 0);
    EXPECT_EQ(::ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&accessible_)), S_OK);
    return accessible_;
  }

  // Runs the messages that wait, the box's posted events and the hook's calls among them.
  static void Pump() {
    for (int round = 0; round < 3; ++round) {
      Win32Form::Pump();
      ::Sleep(10);
    }
  }
  void Press(WPARAM key, bool shift = false) {
    Win32Form::Press(key, false, shift);
    Pump();
  }
  void Type(wchar_t character) {
    ::SendMessageW(box_, WM_CHAR, character, 1);
    Pump();
  }

  IAccessible* accessible_ = nullptr;
};

TEST_F(AccessibleBoxTest, AnswersWithEditableTextItsValueNameStateAndPlace) {
  Show("x\xA4\xA4" "A\r\nyB");
  IAccessible* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  VARIANT role;
  ASSERT_EQ(accessible->get_accRole(Self(), &role), S_OK);
  EXPECT_EQ(role.vt, VT_I4);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
  BSTR value = nullptr;
  ASSERT_EQ(accessible->get_accValue(Self(), &value), S_OK);
  EXPECT_EQ(Take(value), L"x\u4E2DA\r\nyB") << "decoded as Big5, line breaks as an edit control gives them";
  BSTR name = nullptr;
  ASSERT_EQ(accessible->get_accName(Self(), &name), S_OK);
  EXPECT_EQ(Take(name), L"Form1");

  ::SetFocus(box_);
  VARIANT state;
  ASSERT_EQ(accessible->get_accState(Self(), &state), S_OK);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSABLE);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);
  VARIANT focus;
  EXPECT_EQ(accessible->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, CHILDID_SELF);

  RECT client{};
  ::GetClientRect(box_, &client);
  ::MapWindowPoints(box_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  LONG left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(accessible->accLocation(&left, &top, &width, &height, Self()), S_OK);
  EXPECT_EQ(left, client.left);
  EXPECT_EQ(top, client.top);
  EXPECT_EQ(width, client.right - client.left);
  EXPECT_EQ(height, client.bottom - client.top);
  VARIANT hit;
  EXPECT_EQ(accessible->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF);
  EXPECT_EQ(accessible->accHitTest(left - 5, top, &hit), S_FALSE);

  VARIANT child = Self();
  child.lVal = 3;
  EXPECT_EQ(accessible->get_accRole(child, &role), E_INVALIDARG) << "the box has no children";

  // What a client asks first: the object of the window, through oleacc.
  IAccessible* fromWindow = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(box_, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&fromWindow)),
            S_OK);
  ASSERT_EQ(fromWindow->get_accRole(Self(), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
  fromWindow->Release();
}

TEST_F(AccessibleBoxTest, ValueFollowsEditsAndTheObjectOutlivesItsWindowSafely) {
  Show("xy");
  IAccessible* accessible = Accessible();
  ASSERT_NE(accessible, nullptr);
  ::SetFocus(box_);
  Press(VK_HOME);
  Type(L'q');
  BSTR value = nullptr;
  ASSERT_EQ(accessible->get_accValue(Self(), &value), S_OK);
  EXPECT_EQ(Take(value), L"qxy");
  application_.reset();  // the window goes while the client still holds the object
  Application = nullptr;
  Form1 = nullptr;
  EXPECT_EQ(accessible->get_accValue(Self(), &value), RPC_E_DISCONNECTED);
}

TEST_F(AccessibleBoxTest, ALargeTextsValueIsItsStartCutBetweenCharacters) {
  constexpr std::size_t kLimit = win32::AccessibleBox::kValueLimit;
  const std::string as(kLimit - 1, 'a');
  const struct {
    std::string bytes;
    std::wstring value;
  } cases[] = {
      {as + "b", std::wstring(kLimit - 1, L'a') + L"b"},        // exactly the limit: all of it
      {as + "bc", std::wstring(kLimit - 1, L'a') + L"b"},       // one unit more: cut
      {as + "\r\nb", std::wstring(kLimit - 1, L'a')},           // CR LF across the cut: neither half
      {as + "\xA4\xA4" "b", std::wstring(kLimit - 1, L'a') + L"\u4E2D"},  // a double-byte character at the cut
  };
  for (const auto& c : cases) {
    application_.reset();  // a fresh box for each case
    Application = nullptr;
    Form1 = nullptr;
    Show(c.bytes);
    IAccessible* accessible = Accessible();
    ASSERT_NE(accessible, nullptr);
    BSTR value = nullptr;
    ASSERT_EQ(accessible->get_accValue(Self(), &value), S_OK);
    const std::wstring taken = Take(value);
    EXPECT_EQ(taken.size(), c.value.size());
    EXPECT_TRUE(taken == c.value) << "case " << (&c - cases);
    accessible_->Release();
    accessible_ = nullptr;
  }
}

TEST_F(AccessibleBoxTest, KeysSendValueCaretAndSelectionEvents) {
  Show("x\xA4\xA4" "A\r\nyB");
  ::SetFocus(box_);
  Press(VK_HOME);  // to the start of the last line, before y
  HeardEvents heard(box_);
  ASSERT_TRUE(heard.Hooked());
  Type(L'a');
  Type(L'b');
  Press(VK_RIGHT, true);
  Press(VK_BACK);
  const WinEvent value{EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT};
  const WinEvent caret{EVENT_OBJECT_LOCATIONCHANGE, OBJID_CARET};
  const WinEvent selection{EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT};
  EXPECT_EQ(heard.events, (std::vector<WinEvent>{value, caret, value, caret, caret, selection, value, caret, selection}));
  EXPECT_EQ(Form1->RichEdit1->Control().Text(), "x\xA4\xA4" "A\nabB") << "y, selected, went with Backspace";
}

}  // namespace
