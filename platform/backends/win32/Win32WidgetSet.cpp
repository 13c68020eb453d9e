// The widget set over Win32.
#include "Win32WidgetSet.h"

#include <algorithm>
#include <utility>

#include "FormWindow.h"
#include "TForm.h"
#include "WideText.h"

namespace win32 {
namespace {

// A device context of the screen, released with its scope.
class ScreenContext {
 public:
  ScreenContext() : context_(::GetDC(nullptr)) {}
  ~ScreenContext() { ::ReleaseDC(nullptr, context_); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC Get() const { return context_; }

 private:
  HDC context_;
};

}  // namespace

Win32WidgetSet::Win32WidgetSet() : dispatchSink_([this](std::exception_ptr e) { OnDispatchException(e); }) {}

Win32WidgetSet::~Win32WidgetSet() = default;

sys::ColorRef Win32WidgetSet::SystemColorValue(SystemColor color) const {
  // The roles' numbers are the system's colour indexes (COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE).
  return static_cast<sys::ColorRef>(::GetSysColor(static_cast<int>(color)));
}

int Win32WidgetSet::ScreenPixelsPerInch() const {
  const ScreenContext screen;
  return ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

LOGFONTW Win32WidgetSet::ToLogFont(const TFont& font) {
  LOGFONTW logFont{};
  // The class library's height is the system's: negative for the characters' height.
  logFont.lfHeight = font.Height;
  logFont.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = font.Italic;
  logFont.lfUnderline = font.Underline;
  logFont.lfStrikeOut = font.StrikeOut;
  logFont.lfCharSet = font.Charset;
  // As the system's setting says; the box picks each of its faces' rendering itself (GdiBoxFont).
  logFont.lfQuality = DEFAULT_QUALITY;
  const std::wstring name = ToWide(font.Name);
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), logFont.lfFaceName);
  return logFont;
}

int Win32WidgetSet::TextHeight(const TFont& font) const {
  const LOGFONTW logFont = ToLogFont(font);
  const HFONT handle = ::CreateFontIndirectW(&logFont);
  const ScreenContext screen;
  const HGDIOBJ previous = ::SelectObject(screen.Get(), handle);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen.Get(), &metrics);
  ::SelectObject(screen.Get(), previous);
  ::DeleteObject(handle);
  return metrics.tmHeight;
}

void Win32WidgetSet::ShowForm(TForm& form) {
  auto& window = windows_[&form];
  if (!window) {
    window = std::make_unique<FormWindow>(form, *this, dispatchSink_);
    RethrowPending();
  }
  // The first window shown takes the show command the program was started with.
  ::ShowWindow(window->Handle(), shownBefore_ ? SW_SHOW : SW_SHOWDEFAULT);
  shownBefore_ = true;
  ::UpdateWindow(window->Handle());
  RethrowPending();
}

void Win32WidgetSet::DestroyForm(TForm& form) { windows_.erase(&form); }

FormWindow* Win32WidgetSet::WindowOf(const TForm& form) const {
  const auto found = windows_.find(&form);
  return found == windows_.end() ? nullptr : found->second.get();
}

void Win32WidgetSet::FormWindowDestroyed(const TForm& form) {
  if (&form == mainForm_) ::PostQuitMessage(0);
}

void Win32WidgetSet::RunMessageLoop(TForm& mainForm, const ExceptionHandler& onException) {
  const FormWindow* window = WindowOf(mainForm);
  if (!window || !window->Handle() || !::IsWindowVisible(window->Handle())) return;
  mainForm_ = &mainForm;
  loopHandler_ = onException;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  loopHandler_ = nullptr;
  mainForm_ = nullptr;
}

void Win32WidgetSet::ShowErrorBox(const AnsiString& title, const AnsiString& message) {
  ::MessageBoxW(::GetActiveWindow(), ToWide(message.Bytes()).c_str(), ToWide(title.Bytes()).c_str(),
                MB_OK | MB_ICONERROR);
}

void Win32WidgetSet::OnDispatchException(std::exception_ptr exception) {
  if (loopHandler_) {
    loopHandler_(exception);
  } else if (!pending_) {
    pending_ = exception;  // the first one is what the caller hears of
  }
}

void Win32WidgetSet::RethrowPending() {
  if (!pending_) return;
  std::exception_ptr exception = std::exchange(pending_, nullptr);
  std::rethrow_exception(exception);
}

}  // namespace win32
