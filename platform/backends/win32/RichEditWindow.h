// The rich-text box on the screen: a child window that measures and draws for the box's view with
// the system's text functions, and turns keyboard, mouse, wheel, input-method, clipboard and focus
// messages into its commands. The text itself stays in the box's control.
#pragma once

#include <memory>
#include <string>

#include "ClipboardFormats.h"
#include "Composition.h"
#include "EditView.h"
#include "Window.h"

class TRichEdit;

namespace win32 {

class Win32WidgetSet;

class RichEditWindow final : public Window, private sys::TextMeasurer, private sys::ViewHost {
 public:
  // Shows richEdit's control, decoded with its code page, in its font, as a child of parent.
  RichEditWindow(TRichEdit& richEdit, HWND parent, const Win32WidgetSet& widgetSet, const ExceptionSink& onException);
  ~RichEditWindow() override;

  sys::EditView& Editor() { return *editor_; }

  // The clipboard's commands, as the keys and the context menu give them.
  void Copy();
  void Cut();
  void Paste();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // sys::TextMeasurer
  double Advance(char32_t character) override;
  double LineHeight() override { return lineHeight_; }
  double Ascent() override { return ascent_; }
  double TabStopDistance() override { return tabStop_; }
  // sys::ViewHost
  void Repaint() override;

  // The text's area within the client area.
  RECT TextArea() const;
  void Paint();
  // Draws the background and the view into context, which covers client.
  void PaintText(HDC context, RECT client);
  void Resized();
  bool HandleKey(WPARAM key);
  void HandleCharacter(wchar_t unit);
  void HandleMousePress(LPARAM point, WPARAM keys, bool doubleClick);
  void HandleWheel(WPARAM wParam);
  void ShowContextMenu(LPARAM screenPoint);
  void PlaceCaret();
  void PlaceCompositionWindow();
  void FocusChanged(bool focused);

  HFONT font_ = nullptr;
  HDC measuring_ = nullptr;  // a memory context holding the font, for measuring
  HBRUSH background_ = nullptr;
  double lineHeight_ = 0;
  double ascent_ = 0;
  double tabStop_ = 0;
  std::unique_ptr<sys::EditView> editor_;
  std::unique_ptr<Composition> composition_;  // over editor_
  ClipboardFormats clipboard_;
  // Where the view last drew the caret, in client pixels; none while it is out of sight.
  bool caretDrawn_ = false;
  POINT caretAt_{};
  bool hasCaret_ = false;
  bool dragging_ = false;
  // A triple click is a press soon after a double click, near it.
  DWORD lastDoubleClickTime_ = 0;
  POINT lastDoubleClick_{};
  bool doubleClickRecent_ = false;
  int wheelRemainder_ = 0;
  wchar_t highSurrogate_ = 0;  // the first half of a character typed as two messages
};

}  // namespace win32
