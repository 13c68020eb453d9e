// A form's top-level window: caption, place and outer size, colour, and its controls' windows.
#pragma once

#include <memory>
#include <vector>

#include "Window.h"

class TForm;

namespace win32 {

class BoxWindow;
class Win32WidgetSet;

class FormWindow final : public Window {
 public:
  FormWindow(TForm& form, Win32WidgetSet& widgetSet, const ExceptionSink& onException);
  ~FormWindow() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls(const ExceptionSink& onException);
  void PaintBackground(HDC context);

  TForm& form_;
  Win32WidgetSet& widgetSet_;
  HBRUSH background_;
  std::vector<std::unique_ptr<BoxWindow>> controls_;
  HWND focused_ = nullptr;  // the control that has the focus while the form is active
};

}  // namespace win32
