// The rich-text box on the screen: a child window that measures and draws for the box's view with
// the system's text functions, and turns keyboard, mouse, wheel, timer, input-method and focus
// messages into the box controller's calls, carrying the clipboard for it. The text itself stays in the box's control.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "BoxController.h"
#include "BoxHost.h"
#include "AccessibleBox.h"
#include "BoxDragDrop.h"
#include "ClipboardFormats.h"
#include "Composition.h"
#include "BoxEditor.h"
#include "BoxView.h"
#include "GdiBoxFont.h"
#include "LayoutCache.h"
#include "Window.h"

class TRichEdit;

namespace win32 {

class Win32WidgetSet;

class BoxWindow final : public Window, private box::TextMeasurer, private box::ViewHost, private box::BoxHost {
 public:
  // Shows richEdit's control, decoded with its code page, in its font, as a child of parent.
  BoxWindow(TRichEdit& richEdit, HWND parent, const Win32WidgetSet& widgetSet, const ExceptionSink& onException);
  ~BoxWindow() override;

  box::BoxEditor& Editor() { return *editor_; }
  box::BoxView& TextView() { return *view_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // box::TextMeasurer
  double Advance(char32_t character) override;
  double LineHeight() override { return font_->LineHeight(); }
  double Ascent() override { return font_->Ascent(); }
  double PixelsPerInch() override { return font_->PixelsPerInch(); }
  // box::ViewHost
  void Repaint() override;
  void Repaint(const box::ViewRect& area) override;
  // box::BoxHost
  void StartAutoScrollTimer(int intervalMilliseconds) override;
  void StopAutoScrollTimer() override;
  bool SetClipboard(box::ClipboardText text) override;
  std::unique_ptr<box::TextSource> ClipboardContents() override;
  bool ClipboardHasText() override;
  DragOutcome DragOut(box::ClipboardText text) override;

  // The text's area within the client area.
  RECT TextArea() const;
  void Paint();
  // Draws the background and the view's lines into context where they meet stale (client pixels);
  // the caret's place is taken from what was drawn there.
  void PaintText(HDC context, RECT stale);
  void Resized();
  bool HandleKey(WPARAM key);
  void HandleCharacter(wchar_t unit);
  // The pointer's place in the text area's pixels.
  std::pair<double, double> AreaPoint(LPARAM point) const;
  void HandleMousePress(LPARAM point, WPARAM keys);
  void HandleMouseRelease(LPARAM point, WPARAM keys);
  void HandleWheel(WPARAM wParam);
  void ShowContextMenu(LPARAM screenPoint);
  void PlaceCaret();
  void PlaceCompositionWindow();
  void FocusChanged(bool focused);

  std::unique_ptr<GdiBoxFont> font_;
  HBRUSH background_ = nullptr;
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
  std::unique_ptr<box::BoxController> controller_;
  AccessibleBox::Reference accessible_;  // follows view_: disconnected before it goes
  std::unique_ptr<Composition> composition_;  // over controller_
  ClipboardFormats clipboard_;
  BoxDragDrop* dragDrop_ = nullptr;  // a reference of its own; revoked before the view goes
  // Where the view last drew the caret, in client pixels; none while it is out of sight. A paint of
  // part of the box changes it only where it drew the caret, or painted where it stood.
  bool caretDrawn_ = false;
  POINT caretAt_{};
  bool hasCaret_ = false;
};

}  // namespace win32
