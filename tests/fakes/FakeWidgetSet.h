// A widget set without a screen: records error boxes and shown forms, and can be told to raise
// while a form is shown or while a message is dispatched.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TForm.h"
#include "WidgetSet.h"

class FakeWidgetSet : public WidgetSet {
 public:
  struct ErrorBox {
    std::string title;
    std::string message;
  };

  std::vector<ErrorBox> errorBoxes;
  std::vector<std::string> shownForms;
  std::function<void()> onShow;                  // runs inside ShowForm; may throw
  std::vector<std::function<void()>> messages;   // dispatched in order by RunMessageLoop
  bool loopRan = false;
  int pixelsPerInch = 96;

  sys::ColorRef SystemColorValue(SystemColor color) const override { return ColorToRGB(static_cast<TColor>(0x80000000 | static_cast<int>(color)), nullptr); }
  int ScreenPixelsPerInch() const override { return pixelsPerInch; }
  int TextHeight(const TFont& font) const override { return font.Height < 0 ? -font.Height + 2 : font.Height; }
  void ShowForm(TForm& form) override {
    shownForms.push_back(form.Name());
    if (onShow) onShow();
  }
  void DestroyForm(TForm&) override {}
  void RunMessageLoop(TForm&, const ExceptionHandler& onException) override {
    loopRan = true;
    for (const auto& message : messages) {
      try {
        message();
      } catch (...) {
        onException(std::current_exception());
      }
    }
  }
  void ShowErrorBox(const AnsiString& title, const AnsiString& message) override {
    errorBoxes.push_back({std::string(title.Bytes()), std::string(message.Bytes())});
  }
};
