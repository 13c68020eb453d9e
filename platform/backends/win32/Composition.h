// An input method's composition messages as the box's core calls: what a composition message asks
// (Apply) is apart from reading the input context (Read), so that the first is tested with the
// strings an input method would hold; and the input method's own windows placed at the caret.
#pragma once

#include "WindowsApi.h"

#include <string>

#include "BoxComposition.h"
#include "BoxView.h"

namespace win32 {

class Composition {
 public:
  // What the input context holds, as far as a WM_IME_COMPOSITION's parts say.
  struct Strings {
    std::u16string composing;  // GCS_COMPSTR
    int cursor = 0;            // GCS_CURSORPOS: the cursor within composing, in its units
    std::u16string result;     // GCS_RESULTSTR: the committed string
  };

  // Composes through composition; view says where the caret stands.
  Composition(box::BoxComposition& composition, box::BoxView& view) : composition_(composition), view_(view) {}

  // One WM_IME_COMPOSITION: parts is its lParam, strings the input context's. The committed
  // string is committed, then what is still being composed is composed; a message with neither
  // (an input method's cancel) cancels.
  void Apply(LPARAM parts, const Strings& strings);
  // WM_IME_ENDCOMPOSITION: nothing is being composed any more.
  void End() { composition_.Cancel(); }
  // The box loses the focus: the core completes what is being composed, and the input method's own
  // composition is cancelled, or its result would go to the window taking the focus.
  void Complete(HWND window);

  // The strings of window's input context that parts names.
  static Strings Read(HWND window, LPARAM parts);
  // Places window's composition and candidate windows at the view's caret (textOrigin: where the
  // view's area starts in window's client area), for the input method to show its candidates
  // beside the text being composed, in font.
  void PlaceWindows(HWND window, POINT textOrigin, HFONT font);
  // WM_IME_SETCONTEXT's lParam without the system's composition window: the view draws the
  // composition itself.
  static LPARAM WithoutCompositionWindow(LPARAM show) { return show & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW); }

 private:
  box::BoxComposition& composition_;
  box::BoxView& view_;
};

}  // namespace win32
