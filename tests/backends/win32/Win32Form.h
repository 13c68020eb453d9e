// A test fixture: the program's form over the Win32 widget set, made from a 1.txt of the test's
// own in a fresh folder, with keys pressed and characters typed as a user's keyboard gives them.
#pragma once

#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "FormWindow.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Win32WidgetSet.h"

// The application over the Win32 widget set with Form1 made from 1.txt (bytes) and shown.
class Win32Form : public ::testing::Test {
 protected:
  void Show(std::string_view bytes) {
    WriteFile("1.txt", bytes);
    auto widgetSet = std::make_unique<win32::Win32WidgetSet>();
    widgetSet_ = widgetSet.get();
    application_ = std::make_unique<TApplication>(std::move(widgetSet), "C:\\markview.exe");
    Application = application_.get();
    Application->CreateForm(&Form1);
    Form1->Show();
    form_ = widgetSet_->WindowOf(*Form1)->Handle();
    box_ = ::FindWindowExW(form_, nullptr, L"MarkviewRichEdit", nullptr);
    ASSERT_NE(box_, nullptr);
  }
  ~Win32Form() override {
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
    ReleaseKeys();
  }

  std::string Text() const { return Form1->RichEdit1->Control().Text(); }

  // A key pressed and let go with Ctrl, Shift and Alt held as given, as the keyboard's state shows.
  void Press(WPARAM key, bool control = false, bool shift = false, bool alt = false) {
    SetKeys(control, shift, alt);
    ::SendMessageW(box_, WM_KEYDOWN, key, 1);
    ::SendMessageW(box_, WM_KEYUP, key, 0xC0000001);
    ReleaseKeys();
  }
  void Type(std::u16string_view text) {
    for (char16_t unit : text) ::SendMessageW(box_, WM_CHAR, unit, 1);
  }
  static void SetKeys(bool control, bool shift, bool alt = false) {
    std::array<BYTE, 256> state{};
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = alt ? 0x80 : 0;
    ::SetKeyboardState(state.data());
  }
  static void ReleaseKeys() { SetKeys(false, false); }
  // Handles the thread's messages for milliseconds (0: until none is left).
  static void Pump(DWORD milliseconds = 0) {
    const DWORD start = ::GetTickCount();
    MSG message;
    do {
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      if (milliseconds > 0) ::Sleep(5);
    } while (::GetTickCount() - start < milliseconds);
  }

  ScopedWorkingFolder folder_;
  win32::Win32WidgetSet* widgetSet_ = nullptr;
  std::unique_ptr<TApplication> application_;
  HWND form_ = nullptr;
  HWND box_ = nullptr;
};
