// An input method's composition messages as the box's core calls; its windows at the caret.
#include "Composition.h"

#include <cmath>

namespace win32 {
namespace {

// The input context of a window, for the length of a scope.
class InputContext {
 public:
  // Holds the window's input context, which is null when the window has none; the destructor
  // releases only a context it actually got, so each early return after checking Handle leaves
  // nothing held.
  explicit InputContext(HWND window) : window_(window), context_(::ImmGetContext(window)) {}
  ~InputContext() {
    if (context_) ::ImmReleaseContext(window_, context_);
  }
  InputContext(const InputContext&) = delete;
  InputContext& operator=(const InputContext&) = delete;
  HIMC Handle() const { return context_; }

 private:
  HWND window_;
  HIMC context_;
};

// The first call asks only for the size in bytes, and the second fills a buffer of that many
// UTF-16 units, halving bytes to units. For example, 6 bytes gives 3 units. A failed or
// non-positive read leaves the string empty.
std::u16string CompositionString(HIMC context, DWORD part) {
  const LONG bytes = ::ImmGetCompositionStringW(context, part, nullptr, 0);
  if (bytes <= 0) return {};
  std::u16string text(static_cast<std::size_t>(bytes) / sizeof(char16_t), u'\0');
  const LONG read = ::ImmGetCompositionStringW(context, part, text.data(), static_cast<DWORD>(bytes));
  text.resize(read > 0 ? static_cast<std::size_t>(read) / sizeof(char16_t) : 0);
  return text;
}

}  // namespace

// Committing comes first, so that a new composition in the same message starts after the committed
// text.
void Composition::Apply(LPARAM parts, const Strings& strings) {
  if (parts & GCS_RESULTSTR) composition_.Commit(strings.result);
  if (parts & GCS_COMPSTR) {
    const int end = static_cast<int>(strings.composing.size());
    // Without GCS_CURSORPOS the cursor sits at the end of what is being composed: "abc" puts it at
    // 3.
    composition_.Compose(strings.composing, parts & GCS_CURSORPOS ? strings.cursor : end);
  } else if (parts & GCS_CURSORPOS) {
    composition_.MoveCursor(strings.cursor);
  } else if (!(parts & GCS_RESULTSTR)) {
    composition_.Cancel();
  }
}

void Composition::Complete(HWND window) {
  // When the core had nothing being composed, the input method is left alone.
  if (!composition_.Complete()) return;
  const InputContext context(window);
  if (context.Handle()) ::ImmNotifyIME(context.Handle(), NI_COMPOSITIONSTR, CPS_CANCEL, 0);
}

Composition::Strings Composition::Read(HWND window, LPARAM parts) {
  Strings strings;
  const InputContext context(window);
  if (!context.Handle()) return strings;
  if (parts & GCS_RESULTSTR) strings.result = CompositionString(context.Handle(), GCS_RESULTSTR);
  if (parts & GCS_COMPSTR) strings.composing = CompositionString(context.Handle(), GCS_COMPSTR);
  if (parts & GCS_CURSORPOS) {
    // For GCS_CURSORPOS the call's return value is the cursor position itself, not a byte count.
    strings.cursor = static_cast<int>(::ImmGetCompositionStringW(context.Handle(), GCS_CURSORPOS, nullptr, 0));
  }
  return strings;
}

void Composition::PlaceWindows(HWND window, POINT textOrigin, HFONT font) {
  const InputContext context(window);
  if (!context.Handle()) return;
  const box::BoxView::CaretBox caret = view_.CaretRectangle();
  // The caret box is in the view's area, so textOrigin moves it into the window's client pixels.
  const LONG x = textOrigin.x + std::lround(caret.x);
  const LONG top = textOrigin.y + std::lround(caret.top);
  const LONG bottom = textOrigin.y + std::lround(caret.top + caret.height);
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = POINT{x, top};
  ::ImmSetCompositionWindow(context.Handle(), &composition);
  // The candidates below the caret's line, never over it.
  CANDIDATEFORM candidates{};
  candidates.dwIndex = 0;
  candidates.dwStyle = CFS_EXCLUDE;
  candidates.ptCurrentPos = POINT{x, bottom};
  // The excluded rectangle is one pixel wide and spans the caret's line, which keeps the candidate
  // list off that line.
  candidates.rcArea = RECT{x, top, x + 1, bottom};
  ::ImmSetCandidateWindow(context.Handle(), &candidates);
  LOGFONTW logFont{};
  if (::GetObjectW(font, sizeof logFont, &logFont)) ::ImmSetCompositionFontW(context.Handle(), &logFont);
}

}  // namespace win32
