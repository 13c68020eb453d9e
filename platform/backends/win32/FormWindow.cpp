// Form windows and the windows of their controls.
#include "FormWindow.h"

#include "BoxWindow.h"
#include "TForm.h"
#include "TRichEdit.h"
#include "WideText.h"
#include "Win32WidgetSet.h"

namespace win32 {
namespace {
constexpr wchar_t kClassName[] = L"MarkviewForm";
}

FormWindow::FormWindow(TForm& form, Win32WidgetSet& widgetSet, const ExceptionSink& onException)
    : Window(onException),
      form_(form),
      widgetSet_(widgetSet),
      background_(::CreateSolidBrush(ColorToRGB(form.Color(), &widgetSet))) {
  RegisterClassOnce(kClassName, 0, ::LoadCursorW(nullptr, IDC_ARROW), ::LoadIconW(::GetModuleHandleW(nullptr), L"MAINICON"));
  // The form's place and size are those of the window's outer frame, as the system's are.
  const RECT bounds{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
  Create(0, kClassName, ToWide(form.Caption().Bytes()).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds, nullptr);
  CreateControls(onException);
}

FormWindow::~FormWindow() {
  controls_.clear();  // the children first, while their parent is there
  ::DeleteObject(background_);
}

void FormWindow::CreateControls(const ExceptionSink& onException) {
  for (int i = 0; i < form_.ControlCount(); ++i) {
    if (auto* richEdit = dynamic_cast<TRichEdit*>(form_.Controls(i))) {
      controls_.push_back(std::make_unique<BoxWindow>(*richEdit, Handle(), widgetSet_, onException));
      // The only tab stop has the keyboard focus from the start.
      if (!focused_) focused_ = controls_.back()->Handle();
    }
  }
}

void FormWindow::PaintBackground(HDC context) {
  RECT client;
  ::GetClientRect(Handle(), &client);
  ::FillRect(context, &client, background_);
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_ACTIVATE:
      // The control that had the focus gets it back when the form becomes active again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) focused_ = focus;
      } else if (focused_) {
        ::SetFocus(focused_);
      }
      return 0;
    case WM_SETFOCUS:
      if (focused_) ::SetFocus(focused_);
      return 0;
    case WM_CLOSE:
      form_.Close();
      ::DestroyWindow(Handle());
      return 0;
    case WM_DESTROY:
      widgetSet_.FormWindowDestroyed(form_);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace win32
