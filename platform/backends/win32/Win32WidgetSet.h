// The widget set over Win32: windows, the box's view, the error box, the message loop.
#pragma once

#include "WindowsApi.h"

#include <map>
#include <memory>

#include "Window.h"
#include "WidgetSet.h"

class TForm;

namespace win32 {

class FormWindow;

class Win32WidgetSet : public WidgetSet {
 public:
  Win32WidgetSet();
  ~Win32WidgetSet() override;

  sys::ColorRef SystemColorValue(SystemColor color) const override;
  int ScreenPixelsPerInch() const override;
  int TextHeight(const TFont& font) const override;
  void ShowForm(TForm& form) override;
  void DestroyForm(TForm& form) override;
  void RunMessageLoop(TForm& mainForm, const ExceptionHandler& onException) override;
  void ShowErrorBox(const AnsiString& title, const AnsiString& message) override;

  // The system's font for font: its height, charset, family and style.
  static LOGFONTW ToLogFont(const TFont& font);
  // The window of form, once shown; null before.
  FormWindow* WindowOf(const TForm& form) const;
  // A form's window is gone (closed by the user): the loop ends when it was the main form's.
  void FormWindowDestroyed(const TForm& form);

 private:
  // Exceptions raised while a message is handled: to the loop's handler while it runs, otherwise
  // kept until the call that caused the message returns (see RethrowPending).
  void OnDispatchException(std::exception_ptr exception);
  void RethrowPending();

  Window::ExceptionSink dispatchSink_;
  ExceptionHandler loopHandler_;
  std::exception_ptr pending_;
  const TForm* mainForm_ = nullptr;
  bool shownBefore_ = false;
  std::map<const TForm*, std::unique_ptr<FormWindow>> windows_;
};

}  // namespace win32
