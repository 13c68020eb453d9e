// The rich-text box's window: measuring, drawing and input for the box's view.
#include "RichEditWindow.h"


#include <cmath>
#include <stdexcept>
#include <string_view>

#include "Exception.h"
#include "TRichEdit.h"
#include "Win32WidgetSet.h"

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"MarkviewRichEdit";
// The text stands this far inside the border, as in the system's control.
constexpr int kMargin = 1;

// On Windows wchar_t is the same 16-bit UTF-16 unit as char16_t, so the view's text goes to GDI
// without conversion.
const wchar_t* Units(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }
int Count(std::u16string_view text) { return static_cast<int>(text.size()); }

// Draws for the view on a memory context, the text area's origin at origin.
class GdiTextPainter final : public sys::TextPainter {
 public:
  // Draws with whatever font is selected into the context. Ascent places the baseline, and
  // lineHeight sets the height of each highlight.
  GdiTextPainter(HDC context, POINT origin, double ascent, double lineHeight, sys::ColorRef defaultText)
      : context_(context), origin_(origin), ascent_(ascent), lineHeight_(lineHeight), defaultText_(defaultText) {}

  // The highlight is as wide as the run's extent in the context's current font. ExtTextOutW gets
  // no spacing array, so GDI advances the pen by its own widths and the highlight covers the
  // glyphs as drawn.
  void DrawText(double x, double top, std::u16string_view text, sys::ColorRef color, bool selected) override {
    if (selected) {
      SIZE extent{};
      ::GetTextExtentPoint32W(context_, Units(text), Count(text), &extent);
      Fill(x, top, extent.cx, COLOR_HIGHLIGHT);
      ::SetTextColor(context_, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      ::SetTextColor(context_, color);
    }
    ::ExtTextOutW(context_, X(x), Baseline(top), 0, nullptr, Units(text), static_cast<UINT>(text.size()), nullptr);
  }
  // The view's width is rounded to whole pixels, because Fill takes an integer width.
  void FillSelection(double x, double top, double width) override { Fill(x, top, std::lround(width), COLOR_HIGHLIGHT); }
  void DrawPreedit(double x, double top, std::u16string_view text) override {
    ::SetTextColor(context_, defaultText_);
    ::ExtTextOutW(context_, X(x), Baseline(top), 0, nullptr, Units(text), static_cast<UINT>(text.size()), nullptr);
    SIZE extent{};
    ::GetTextExtentPoint32W(context_, Units(text), Count(text), &extent);
    // The underline spans the composed text's extent, one pixel below the baseline. An opaque
    // ExtTextOutW with no text fills it with the default text colour, set as the background just
    // before.
    const RECT underline{X(x), Baseline(top) + 1, X(x) + extent.cx, Baseline(top) + 2};
    ::SetBkColor(context_, defaultText_);
    ::ExtTextOutW(context_, 0, 0, ETO_OPAQUE, &underline, nullptr, 0, nullptr);
  }
  // The system's caret blinks at this place (see RichEditWindow::PlaceCaret).
  void DrawCaret(double x, double top) override {
    // Records the caret's place only. PlaceCaret moves the system caret after the paint, to the
    // line's top rather than its baseline.
    caretDrawn_ = true;
    caretAt_ = POINT{X(x), static_cast<LONG>(origin_.y + std::lround(top))};
  }

  bool CaretDrawn() const { return caretDrawn_; }
  POINT CaretAt() const { return caretAt_; }

 private:
  int X(double x) const { return origin_.x + static_cast<int>(std::lround(x)); }
  // For example, with the origin's y at 1, top 16 and ascent 12.6, the baseline is 1 +
  // lround(28.6) = 30.
  int Baseline(double top) const { return origin_.y + static_cast<int>(std::lround(top + ascent_)); }
  // Top and bottom are each rounded from view coordinates, so lines meet without gaps or overlap.
  // With a height of 16.5, the first line ends at lround(16.5) = 17, and the next one, whose top
  // is 16.5, starts at 17.
  void Fill(double x, double top, long width, int systemColor) {
    const RECT area{X(x), origin_.y + static_cast<LONG>(std::lround(top)), X(x) + width,
                    origin_.y + static_cast<LONG>(std::lround(top + lineHeight_))};
    ::FillRect(context_, &area, ::GetSysColorBrush(systemColor));
  }

  HDC context_;
  POINT origin_;
  double ascent_;
  double lineHeight_;
  sys::ColorRef defaultText_;
  bool caretDrawn_ = false;
  POINT caretAt_{};
};

// An off-screen bitmap the size of a window's client area, copied to the window at the end of the
// paint, so that the box never flickers.
class OffscreenCanvas {
 public:
  // Members start in declaration order, so context_ exists before bitmap_ is selected into it. The
  // bitmap is made compatible with the target, because one made from a fresh memory context would
  // be monochrome.
  OffscreenCanvas(HDC target, RECT area)
      : target_(target),
        area_(area),
        context_(::CreateCompatibleDC(target)),
        bitmap_(::CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
        previous_(::SelectObject(context_, bitmap_)) {}
  // The finished picture is copied to the window first. The old bitmap is then selected back in,
  // because a bitmap can't be deleted while it is still selected.
  ~OffscreenCanvas() {
    ::BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, context_, 0, 0, SRCCOPY);
    ::SelectObject(context_, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(context_);
  }
  // Copies would blit the bitmap twice and delete its handles twice.
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
  HDC Context() const { return context_; }

 private:
  HDC target_;
  RECT area_;
  HDC context_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

// GetKeyState sets the high bit, so the value is negative, while the key is down at the time of
// the message being handled.
bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

// Commands start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when the menu is
// dismissed.
enum MenuCommand : UINT { kUndo = 1, kRedo, kCut, kCopy, kPaste, kDelete, kSelectAll };

}  // namespace

RichEditWindow::RichEditWindow(TRichEdit& richEdit, HWND parent, const Win32WidgetSet& widgetSet,
                               const ExceptionSink& onException)
    : Window(onException) {
  const sys::CodePage* codePage = nullptr;
  // A code page the system can't give becomes the program's Exception, carrying the reason, so the
  // box is never made without one.
  try {
    codePage = &sys::CodePage::Get(richEdit.CodePage());
  } catch (const std::exception& e) {
    throw Exception(AnsiString(std::string("Cannot show the text: ") + e.what()));
  }
  const LOGFONTW logFont = Win32WidgetSet::ToLogFont(richEdit.Font());
  font_ = ::CreateFontIndirectW(&logFont);
  measuring_ = ::CreateCompatibleDC(nullptr);
  ::SelectObject(measuring_, font_);
  // Line height and ascent come from the font's metrics once. Every painter and the caret use
  // them.
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(measuring_, &metrics);
  lineHeight_ = metrics.tmHeight;
  ascent_ = metrics.tmAscent;
  // Every half inch, as the system's control has them.
  tabStop_ = ::GetDeviceCaps(measuring_, LOGPIXELSX) / 2.0;
  background_ = ::CreateSolidBrush(ColorToRGB(richEdit.Color(), &widgetSet));

  // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, on which the double- and
  // triple-click selection depends.
  RegisterClassOnce(kClassName, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_IBEAM), nullptr);
  // The view draws the control's own text: nothing is copied, and edits go to the control.
  editor_ = std::make_unique<sys::EditView>(richEdit.Control(), *codePage, static_cast<sys::TextMeasurer&>(*this),
                                            static_cast<sys::ViewHost&>(*this));
  // The view and the composition are made before Create, because messages handled while the window
  // is created may already reach them.
  composition_ = std::make_unique<Composition>(*editor_);
  const RECT bounds{richEdit.Left(), richEdit.Top(), richEdit.Left() + richEdit.Width(), richEdit.Top() + richEdit.Height()};
  Create(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, bounds, parent);
  // Sizes the view to the text area once the window has a client area to measure.
  Resized();
}

RichEditWindow::~RichEditWindow() {
  // The clipboard's delayed formats are rendered while the window still exists. The composition
  // goes before the view, because it holds a reference to it.
  if (Handle()) clipboard_.RenderAll(Handle());  // a copy outlives the box
  composition_.reset();
  editor_.reset();
  ::DeleteDC(measuring_);
  ::DeleteObject(font_);
  ::DeleteObject(background_);
}

// Measures on the memory context holding the box's font. A character beyond the basic plane is
// measured as its surrogate pair: U+1F600 gives 0xF600, which becomes 0xD83D and 0xDE00.
double RichEditWindow::Advance(char32_t character) {
  wchar_t units[2];
  int count = 1;
  if (character >= 0x10000) {
    units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    count = 2;
  } else {
    units[0] = static_cast<wchar_t>(character);
  }
  SIZE extent{};
  ::GetTextExtentPoint32W(measuring_, units, count, &extent);
  return extent.cx;
}

void RichEditWindow::Repaint() {
  // The view may ask for a repaint before Create has made the window, and then nothing is
  // invalidated. FALSE skips erasing, because the paint covers everything.
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

// For example, a 200×100 client area gives {1, 1, 198, 99}. The pixel column just past right is
// left for the caret, and PaintText's clip includes it.
RECT RichEditWindow::TextArea() const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  // Room for the caret at the right.
  return RECT{client.left + kMargin, client.top + kMargin, client.right - kMargin - 1, client.bottom - kMargin};
}

void RichEditWindow::Resized() {
  const RECT area = TextArea();
  // A window smaller than its margins gives the view a size of zero rather than a negative one.
  editor_->Resize(std::max<LONG>(0, area.right - area.left), std::max<LONG>(0, area.bottom - area.top));
}

// ---------------------------------------------------------------------------------------------
// Painting and the caret

void RichEditWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC target = ::BeginPaint(Handle(), &paint);
  RECT client{};
  ::GetClientRect(Handle(), &client);
  {
    // The block ends the canvas, which copies the picture to the window, before EndPaint. The
    // caret is then placed from what this paint recorded.
    OffscreenCanvas canvas(target, client);
    PaintText(canvas.Context(), client);
  }
  ::EndPaint(Handle(), &paint);
  PlaceCaret();
}

// The whole client area takes the background, and the text is clipped to the text area plus the
// caret's column. The transparent mode keeps text from painting over the highlight, and baseline
// alignment matches the painter's Baseline.
void RichEditWindow::PaintText(HDC context, RECT client) {
  ::FillRect(context, &client, background_);
  const RECT area = TextArea();
  ::IntersectClipRect(context, area.left, area.top, area.right + 1, area.bottom);
  ::SelectObject(context, font_);
  ::SetBkMode(context, TRANSPARENT);
  ::SetTextAlign(context, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  // The view calls the painter for every run, and the caret's place is kept for PlaceCaret and for
  // the context menu.
  GdiTextPainter painter(context, POINT{area.left, area.top}, ascent_, lineHeight_, editor_->Control().DefaultColor());
  editor_->Paint(painter);
  caretDrawn_ = painter.CaretDrawn();
  caretAt_ = painter.CaretAt();
}

// The system's caret stands where the view drew its caret, and out of sight when the view drew none.
void RichEditWindow::PlaceCaret() {
  // Only a focused box has a system caret to move.
  if (!hasCaret_) return;
  if (caretDrawn_) {
    ::SetCaretPos(caretAt_.x, caretAt_.y);
  } else {
    ::SetCaretPos(-1000, -1000);
  }
  PlaceCompositionWindow();
}

void RichEditWindow::FocusChanged(bool focused) {
  if (focused) {
    // The caret is placed before it is shown, so it never flashes at a stale place.
    hasCaret_ = ::CreateCaret(Handle(), nullptr, 1, static_cast<int>(lineHeight_)) != FALSE;
    PlaceCaret();
    if (hasCaret_) ::ShowCaret(Handle());
  } else {
    // Ends any composition in progress before the focus and the caret go.
    composition_->Complete(Handle());
    if (hasCaret_) ::DestroyCaret();
    hasCaret_ = false;
  }
  editor_->SetFocused(focused);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool RichEditWindow::HandleKey(WPARAM key) {
  using Motion = sys::EditView::Motion;
  const bool control = KeyDown(VK_CONTROL);
  const bool shift = KeyDown(VK_SHIFT);
  // The modifiers are read as they stood when this key message was sent.
  if (KeyDown(VK_MENU)) return false;  // Alt and AltGr combinations are the system's or typed text
  // With Control, Left and Right use the word motions, and Home and End use the document motions.
  // Up, Down, Page Up and Page Down are the same either way.
  static const struct {
    WPARAM key;
    Motion plain, withControl;
  } kMotions[] = {
      {VK_LEFT, Motion::kCharacterLeft, Motion::kWordLeft},      {VK_RIGHT, Motion::kCharacterRight, Motion::kWordRight},
      {VK_UP, Motion::kLineUp, Motion::kLineUp},                 {VK_DOWN, Motion::kLineDown, Motion::kLineDown},
      {VK_HOME, Motion::kLineStart, Motion::kDocumentStart},    {VK_END, Motion::kLineEnd, Motion::kDocumentEnd},
      {VK_PRIOR, Motion::kPageUp, Motion::kPageUp},              {VK_NEXT, Motion::kPageDown, Motion::kPageDown},
  };
  for (const auto& entry : kMotions) {
    if (entry.key == key) {
      // Shift extends the selection instead of moving the caret alone.
      editor_->Move(control ? entry.withControl : entry.plain, shift);
      return true;
    }
  }
  switch (key) {
    case VK_DELETE:
      // Shift+Delete cuts, as in the system's control. Otherwise Control goes to the view's
      // forward delete.
      if (shift && !control) {
        Cut();
      } else {
        editor_->DeleteForward(control);
      }
      return true;
    case VK_BACK: editor_->DeleteBackward(control); return true;
    case VK_RETURN: editor_->InsertLineBreak(); return true;
    // Control+Insert copies and Shift+Insert pastes. The key counts as handled only when exactly
    // one of the two is held.
    case VK_INSERT:
      if (control && !shift) Copy();
      if (shift && !control) Paste();
      return control != shift;
    default: break;
  }
  // Letter shortcuts need Control. Control+Shift+Z redoes, as Control+Y does.
  if (!control) return false;
  switch (key) {
    case 'A': editor_->SelectAll(); return true;
    case 'C': Copy(); return true;
    case 'X': Cut(); return true;
    case 'V': Paste(); return true;
    case 'Z':
      if (shift) {
        editor_->Redo();
      } else {
        editor_->Undo();
      }
      return true;
    case 'Y': editor_->Redo(); return true;
    default: return false;
  }
}

// Typed characters; control characters (Backspace, Enter, Tab, Ctrl+letters) are keys above, or
// nothing to type.
void RichEditWindow::HandleCharacter(wchar_t unit) {
  // A high surrogate waits for its low one. A low surrogate with nothing waiting is dropped, and
  // any other unit clears what is waiting.
  if (unit >= 0xD800 && unit < 0xDC00) {
    highSurrogate_ = unit;
    return;
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (highSurrogate_) {
      const char16_t pair[2] = {static_cast<char16_t>(highSurrogate_), static_cast<char16_t>(unit)};
      editor_->Type(std::u16string_view(pair, 2));
    }
    highSurrogate_ = 0;
    return;
  }
  highSurrogate_ = 0;
  // Control characters and DEL are dropped here, because their keys were handled in HandleKey or
  // type nothing.
  if (unit < 0x20 || unit == 0x7F) return;
  const char16_t typed = static_cast<char16_t>(unit);
  editor_->Type(std::u16string_view(&typed, 1));
}

// ---------------------------------------------------------------------------------------------
// Mouse

void RichEditWindow::HandleMousePress(LPARAM point, WPARAM keys, bool doubleClick) {
  ::SetFocus(Handle());
  const POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  const RECT area = TextArea();
  // The view takes points relative to the text area's origin.
  const double x = at.x - area.left;
  const double y = at.y - area.top;
  if (doubleClick) {
    editor_->MousePress(x, y, 2, false);
    lastDoubleClick_ = at;
    lastDoubleClickTime_ = ::GetMessageTime();
    doubleClickRecent_ = true;
  } else {
    // A press counts as a triple click if it comes after a double click within the double-click
    // time and within half the double-click rectangle of it. With SM_CXDOUBLECLK at 4, that is 2
    // pixels. The unsigned subtraction survives the message time wrapping.
    const bool triple = doubleClickRecent_ &&
                        static_cast<DWORD>(::GetMessageTime()) - lastDoubleClickTime_ <= ::GetDoubleClickTime() &&
                        std::abs(at.x - lastDoubleClick_.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                        std::abs(at.y - lastDoubleClick_.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    doubleClickRecent_ = false;
    editor_->MousePress(x, y, triple ? 3 : 1, (keys & MK_SHIFT) != 0);
  }
  // The capture keeps the drag going when the mouse leaves the window.
  dragging_ = true;
  ::SetCapture(Handle());
}

void RichEditWindow::HandleWheel(WPARAM wParam) {
  // Partial deltas add up. Three notches of 40 make one step of 120, with nothing left over.
  // Division rounds toward zero, so a remainder of -40 also waits.
  wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
  const int steps = wheelRemainder_ / WHEEL_DELTA;
  if (steps == 0) return;
  wheelRemainder_ -= steps * WHEEL_DELTA;
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A setting of WHEEL_PAGESCROLL scrolls a screenful per step. A positive delta scrolls back,
  // hence the negative line count.
  const int perStep = lines == WHEEL_PAGESCROLL ? editor_->VisibleLineCount() : static_cast<int>(lines);
  editor_->ScrollLines(-steps * perStep);
}

// ---------------------------------------------------------------------------------------------
// Context menu and clipboard

void RichEditWindow::ShowContextMenu(LPARAM screenPoint) {
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  // The caret's place is in client coordinates, so it is converted like the origin used when no
  // caret was drawn.
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret
    at = caretDrawn_ ? caretAt_ : POINT{0, 0};
    ::ClientToScreen(Handle(), &at);
  }
  const bool selection = editor_->HasSelection();
  const HMENU menu = ::CreatePopupMenu();
  const auto add = [menu](UINT command, const wchar_t* text, bool enabled) {
    ::AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, text);
  };
  add(kUndo, L"&Undo", editor_->CanUndo());
  add(kRedo, L"&Redo", editor_->CanRedo());
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(kCut, L"Cu&t", selection);
  add(kCopy, L"&Copy", selection);
  // Paste is offered only when the clipboard holds Unicode text, the one format Paste reads.
  add(kPaste, L"&Paste", ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
  add(kDelete, L"&Delete", selection);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // Select All is offered whenever the control holds any text.
  add(kSelectAll, L"Select &All", editor_->Control().Length() > 0);
  // The selection the menu acts on stays in sight while the menu has the focus.
  editor_->SetSelectionShownUnfocused(true);
  // TPM_RETURNCMD returns the chosen command instead of posting WM_COMMAND, so the switch below
  // runs it.
  const UINT command = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
  editor_->SetSelectionShownUnfocused(false);
  ::DestroyMenu(menu);
  switch (command) {
    case kUndo: editor_->Undo(); break;
    case kRedo: editor_->Redo(); break;
    case kCut: Cut(); break;
    case kCopy: Copy(); break;
    case kPaste: Paste(); break;
    case kDelete: editor_->DeleteSelection(); break;
    case kSelectAll: editor_->SelectAll(); break;
    default: break;  // dismissed
  }
}

void RichEditWindow::Copy() {
  // Copy ignores whether the clipboard took the text.
  if (editor_->HasSelection()) clipboard_.Offer(Handle(), editor_->Selection());
}

void RichEditWindow::Cut() {
  // The selection goes only once the clipboard holds it.
  if (editor_->HasSelection() && clipboard_.Offer(Handle(), editor_->Selection())) editor_->DeleteSelection();
}

// The view gets the clipboard's Unicode text as read through this window.
void RichEditWindow::Paste() { editor_->Paste(ClipboardFormats::UnicodeText(Handle())); }

// ---------------------------------------------------------------------------------------------
// Input methods: the view draws the text being composed; the input method's windows stand at
// the caret.

void RichEditWindow::PlaceCompositionWindow() {
  const RECT area = TextArea();
  // The input method's windows are placed from the text area's origin, in the box's font.
  composition_->PlaceWindows(Handle(), POINT{area.left, area.top}, font_);
}

// ---------------------------------------------------------------------------------------------

LRESULT RichEditWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_SIZE: Resized(); return 0;
    case WM_SETFOCUS: FocusChanged(true); return 0;
    case WM_KILLFOCUS: FocusChanged(false); return 0;
    // Without these, dialog navigation would take the arrow keys and typed characters before the
    // box saw them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      // Keys the box doesn't use go on to the default handling.
      if (HandleKey(wParam)) return 0;
      return Default(message, wParam, lParam);
    case WM_CHAR: HandleCharacter(static_cast<wchar_t>(wParam)); return 0;
    case WM_LBUTTONDOWN: HandleMousePress(lParam, wParam, false); return 0;
    case WM_LBUTTONDBLCLK: HandleMousePress(lParam, wParam, true); return 0;
    case WM_MOUSEMOVE:
      // A move counts as a drag only while a press started it and the left button is still down.
      if (dragging_ && (wParam & MK_LBUTTON)) {
        const RECT area = TextArea();
        editor_->MouseDrag(GET_X_LPARAM(lParam) - area.left, GET_Y_LPARAM(lParam) - area.top);
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        // dragging_ is cleared before ReleaseCapture, whose WM_CAPTURECHANGED clears it too.
        dragging_ = false;
        ::ReleaseCapture();
        editor_->MouseRelease();
      }
      return 0;
    // A capture lost to another window ends the drag without a release to the view.
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_MOUSEWHEEL: HandleWheel(wParam); return 0;
    case WM_CONTEXTMENU: ShowContextMenu(lParam); return 0;
    // The clipboard's delayed formats are rendered when the system asks for one or all of them,
    // and released when another owner takes the clipboard.
    case WM_RENDERFORMAT: clipboard_.Render(static_cast<UINT>(wParam)); return 0;
    case WM_RENDERALLFORMATS: clipboard_.RenderAll(Handle()); return 0;
    case WM_DESTROYCLIPBOARD: clipboard_.Release(); return 0;
    // lParam goes through Composition::WithoutCompositionWindow before the default handling.
    case WM_IME_SETCONTEXT: return Default(message, wParam, Composition::WithoutCompositionWindow(lParam));
    // Not passed on: the system would open its own composition window, and type the committed
    // string again as characters.
    case WM_IME_STARTCOMPOSITION: PlaceCompositionWindow(); return 0;
    case WM_IME_COMPOSITION:
      // The composition's strings are read for the flags in lParam and applied to the view. The
      // windows then follow the caret.
      composition_->Apply(lParam, Composition::Read(Handle(), lParam));
      PlaceCompositionWindow();
      return 0;
    case WM_IME_ENDCOMPOSITION: composition_->End(); return 0;
    default: return Default(message, wParam, lParam);
  }
}

}  // namespace win32
