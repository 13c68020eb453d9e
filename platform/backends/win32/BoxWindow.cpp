// The rich-text box's window: measuring, drawing and input for the box's view.
#include "BoxWindow.h"


#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "BoxRules.h"
#include "Exception.h"
#include "GdiTextPainter.h"
#include "TRichEdit.h"
#include "WideText.h"
#include "Win32WidgetSet.h"

namespace win32 {
namespace {

// The window class this file registers and creates its window with.
constexpr wchar_t kClassName[] = L"MarkviewRichEdit";
// The one timer this window sets; WM_TIMER checks for it.
constexpr UINT_PTR kAutoScrollTimer = 1;

// An off-screen bitmap the size of a window's client area, copied to the window at the end of the
// paint, so that the box never flickers.
class OffscreenCanvas {
 public:
  // The canvas stands for area of target: drawing at target's coordinates lands on it.
  OffscreenCanvas(HDC target, RECT area)
      : target_(target),
        area_(area),
        context_(::CreateCompatibleDC(target)),
        bitmap_(::CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
        previous_(::SelectObject(context_, bitmap_)) {
    ::SetViewportOrgEx(context_, -area.left, -area.top, nullptr);
  }
  // The canvas reaches the window only here, so it must be destroyed before EndPaint; the old
  // bitmap is selected back first because GDI does not delete a bitmap still selected into a
  // context.
  ~OffscreenCanvas() {
    ::BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, context_, area_.left,
             area_.top, SRCCOPY);
    ::SelectObject(context_, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(context_);
  }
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

// GetKeyState's high bit, seen as a negative SHORT, means the key was down when the current
// message was posted.
bool KeyDown(int key) { return ::GetKeyState(key) < 0; }

// A context menu item's identifier: its command's, from 1 (0 is a dismissed menu).
UINT MenuIdOf(box::BoxCommand command) { return static_cast<UINT>(command) + 1; }

}  // namespace

// Construction order follows dependencies: layout, then editor and view on it, then controller on
// both; the accessible object and drag-drop need the window handle, and Resized gives the
// controller its first client size.
BoxWindow::BoxWindow(TRichEdit& richEdit, HWND parent, const Win32WidgetSet& widgetSet,
                               const ExceptionSink& onException)
    : Window(onException) {
  const sys::CodePage& codePage = richEdit.ScreenCodePage();
  font_ = std::make_unique<GdiBoxFont>(Win32WidgetSet::ToLogFont(richEdit.Font()));
  // Points are pixel height scaled to 72 per inch: a height of -16 at 96 pixels per inch gives 12
  // points.
  clipboard_.SetFont({richEdit.Font().Name, std::abs(richEdit.Font().Height) * 72.0 / font_->PixelsPerInch()});
  background_ = ::CreateSolidBrush(ColorToRGB(richEdit.Color(), &widgetSet));

  RegisterClassOnce(kClassName, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_IBEAM), nullptr);
  // The view draws the control's own text: nothing is copied, and edits go to the control.
  layout_ = std::make_unique<box::LayoutCache>(richEdit.Control(), codePage, static_cast<box::TextMeasurer&>(*this));
  editor_ = std::make_unique<box::BoxEditor>(richEdit.Control(), codePage, *layout_);
  view_ = std::make_unique<box::BoxView>(*editor_, *layout_, static_cast<box::TextMeasurer&>(*this),
                                          static_cast<box::ViewHost&>(*this));
  controller_ = std::make_unique<box::BoxController>(*editor_, *view_, static_cast<box::BoxHost&>(*this));
  // Double clicks use the system's time and half its double-click rectangle on each side; a drag
  // starts past half the system's drag width.
  controller_->SetClickRules({::GetDoubleClickTime(), ::GetSystemMetrics(SM_CXDOUBLECLK) / 2.0,
                              ::GetSystemMetrics(SM_CYDOUBLECLK) / 2.0, true},
                             ::GetSystemMetrics(SM_CXDRAG) / 2.0);
  const RECT bounds{richEdit.Left(), richEdit.Top(), richEdit.Left() + richEdit.Width(), richEdit.Top() + richEdit.Height()};
  composition_ = std::make_unique<Composition>(controller_->Composition(), *view_);
  Create(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, bounds, parent);
  accessible_ = AccessibleBox::Create(Handle(), *view_, codePage);
  accessible_->SetFont(clipboard_.Font());
  dragDrop_ = BoxDragDrop::Create(Handle(), *view_, *controller_, codePage);
  Resized();
}

// Teardown runs in reverse of dependency: the clipboard is rendered while the window still exists,
// clients are cut off before the object is dropped, the drop target is revoked before its last
// reference goes, and the core objects are destroyed after what was built on them.
BoxWindow::~BoxWindow() {
  if (Handle()) clipboard_.RenderAll(Handle());  // a copy outlives the box
  accessible_->Disconnect();  // clients may hold the object longer than the window lives
  accessible_.reset();
  dragDrop_->Revoke();
  dragDrop_->Release();
  controller_.reset();
  composition_.reset();
  view_.reset();
  editor_.reset();
  layout_.reset();
  ::DeleteObject(background_);
}

double BoxWindow::Advance(char32_t character) { return font_->Advance(character); }

void BoxWindow::Repaint() {
  // Invalidated without erasing; WM_ERASEBKGND is ignored anyway since the paint fills everything.
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

// View coordinates are shifted by the text area's origin and widened outward: text.left 4 with
// area.left 10.3 and area.right 20.2 gives columns 14 to 25, then clamped to the client area.
void BoxWindow::Repaint(const box::ViewRect& area) {
  if (!Handle()) return;
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const RECT text = TextArea();
  // Whole pixels around area, within the client area.
  const auto within = [](double value, LONG low, LONG high) {
    return static_cast<LONG>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
  };
  const RECT stale{within(std::floor(text.left + area.left), client.left, client.right),
                   within(std::floor(text.top + area.top), client.top, client.bottom),
                   within(std::ceil(text.left + area.right), client.left, client.right),
                   within(std::ceil(text.top + area.bottom), client.top, client.bottom)};
  // An area wholly outside the client area clamps to an empty rectangle and invalidates nothing.
  if (stale.right > stale.left && stale.bottom > stale.top) ::InvalidateRect(Handle(), &stale, FALSE);
}

// The controller's fractional text area, rounded into client pixels: left 3.5 becomes 4.
RECT BoxWindow::TextArea() const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const box::BoxRules::Area area = controller_->TextArea();
  const LONG left = client.left + std::lround(area.left);
  const LONG top = client.top + std::lround(area.top);
  return RECT{left, top, left + std::lround(area.width), top + std::lround(area.height)};
}

void BoxWindow::Resized() {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  controller_->Resize(client.right - client.left, client.bottom - client.top);
}

// ---------------------------------------------------------------------------------------------
// Painting and the caret

void BoxWindow::Paint() {
  // An empty paint rectangle skips the canvas, which would need a bitmap of zero size.
  PAINTSTRUCT paint;
  const HDC target = ::BeginPaint(Handle(), &paint);
  if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) {
    OffscreenCanvas canvas(target, paint.rcPaint);
    PaintText(canvas.Context(), paint.rcPaint);
  }
  ::EndPaint(Handle(), &paint);
  // Placed after painting because painting decides caretDrawn_ and caretAt_.
  PlaceCaret();
}

void BoxWindow::PaintText(HDC context, RECT stale) {
  ::FillRect(context, &stale, background_);
  const RECT area = TextArea();
  ::IntersectClipRect(context, area.left, area.top, area.right + 1, area.bottom);
  ::IntersectClipRect(context, stale.left, stale.top, stale.right, stale.bottom);
  ::SelectObject(context, font_->Handle());
  ::SetBkMode(context, TRANSPARENT);
  ::SetTextAlign(context, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  GdiTextPainter painter(context, POINT{area.left, area.top}, *font_, editor_->Control().DefaultColor());
  // The stale rectangle is handed to the view in its own coordinates, measured from the text
  // area's top-left.
  view_->Paint(painter, box::ViewRect{static_cast<double>(stale.left - area.left), static_cast<double>(stale.top - area.top),
                                      static_cast<double>(stale.right - area.left), static_cast<double>(stale.bottom - area.top)});
  // Only a paint covering the caret's old place can say it disappeared; paints elsewhere leave
  // caretDrawn_ as it was.
  if (painter.CaretDrawn()) {
    caretDrawn_ = true;
    caretAt_ = painter.CaretAt();
  } else if (caretDrawn_ && caretAt_.y < stale.bottom && caretAt_.y + font_->LineHeight() > stale.top &&
             caretAt_.x >= stale.left && caretAt_.x < stale.right) {
    caretDrawn_ = false;  // painted again where it stood, and not drawn: it is out of sight
  }
}

// The system's caret stands where the view drew its caret, and out of sight when the view drew none.
void BoxWindow::PlaceCaret() {
  if (!hasCaret_) return;
  if (caretDrawn_) {
    ::SetCaretPos(caretAt_.x, caretAt_.y);
  } else {
    ::SetCaretPos(-1000, -1000);
  }
  PlaceCompositionWindow();
}

void BoxWindow::FocusChanged(bool focused) {
  if (focused) {
    // The system caret exists only while focused: one pixel wide, one line high, and destroyed
    // again on focus loss.
    hasCaret_ = ::CreateCaret(Handle(), nullptr, 1, static_cast<int>(font_->LineHeight())) != FALSE;
    PlaceCaret();
    if (hasCaret_) ::ShowCaret(Handle());
    accessible_->FocusTaken();
  } else {
    // An unfinished composition is committed before the box loses focus.
    composition_->Complete(Handle());
    if (hasCaret_) ::DestroyCaret();
    hasCaret_ = false;
  }
  controller_->FocusChanged(focused);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

namespace {

std::optional<box::BoxKey> BoxKeyOf(WPARAM key) {
  switch (key) {
    case VK_LEFT: return box::BoxKey::kLeft;
    case VK_RIGHT: return box::BoxKey::kRight;
    case VK_UP: return box::BoxKey::kUp;
    case VK_DOWN: return box::BoxKey::kDown;
    case VK_HOME: return box::BoxKey::kHome;
    case VK_END: return box::BoxKey::kEnd;
    case VK_PRIOR: return box::BoxKey::kPageUp;
    case VK_NEXT: return box::BoxKey::kPageDown;
    case VK_BACK: return box::BoxKey::kBackspace;
    case VK_DELETE: return box::BoxKey::kDelete;
    case VK_RETURN: return box::BoxKey::kReturn;
    case VK_INSERT: return box::BoxKey::kInsert;
    default: break;
  }
  // Virtual-key codes for letters are their uppercase ASCII codes; any key not listed gives no box
  // key.
  if (key >= 'A' && key <= 'Z') return box::LetterKey(static_cast<char>(key));
  return std::nullopt;
}

box::KeyModifiers HeldModifiers() {
  box::KeyModifiers modifiers = box::kNoModifier;
  if (KeyDown(VK_SHIFT)) modifiers |= box::kShift;
  if (KeyDown(VK_CONTROL)) modifiers |= box::kControl;
  if (KeyDown(VK_MENU)) modifiers |= box::kAlt;
  return modifiers;
}

// The modifiers a mouse message carries, Alt from the keyboard's state.
box::KeyModifiers MouseModifiers(WPARAM keys) {
  box::KeyModifiers modifiers = box::kNoModifier;
  if (keys & MK_SHIFT) modifiers |= box::kShift;
  if (keys & MK_CONTROL) modifiers |= box::kControl;
  if (KeyDown(VK_MENU)) modifiers |= box::kAlt;
  return modifiers;
}

}  // namespace

// False when the key is not a box key or the controller declines it, and WM_KEYDOWN then goes to
// the default handling.
bool BoxWindow::HandleKey(WPARAM key) {
  const std::optional<box::BoxKey> boxKey = BoxKeyOf(key);
  return boxKey && controller_->Key(*boxKey, HeldModifiers());
}

// Typed characters, one UTF-16 unit a message: the core keeps what is text and joins the halves of
// a character beyond 16 bits. The Tab key's character is not typed: Tab is not text in the box.
void BoxWindow::HandleCharacter(wchar_t unit) {
  if (unit == L'\t') return;
  const char16_t typed = static_cast<char16_t>(unit);
  controller_->Type(std::u16string_view(&typed, 1));
}

// ---------------------------------------------------------------------------------------------
// Mouse

std::pair<double, double> BoxWindow::AreaPoint(LPARAM point) const {
  const RECT area = TextArea();
  // GET_X_LPARAM keeps the sign, so points left of or above the window while captured stay
  // negative.
  return {GET_X_LPARAM(point) - area.left, GET_Y_LPARAM(point) - area.top};
}

// A double click comes as its own message in place of the second press; the controller counts
// the presses itself, from the system's double-click time and distance.
void BoxWindow::HandleMousePress(LPARAM point, WPARAM keys) {
  ::SetFocus(Handle());
  const auto [x, y] = AreaPoint(point);
  controller_->MousePress(box::BoxController::Button::kLeft, x, y, static_cast<DWORD>(::GetMessageTime()),
                          MouseModifiers(keys));
  ::SetCapture(Handle());
}

void BoxWindow::HandleMouseRelease(LPARAM point, WPARAM keys) {
  const auto [x, y] = AreaPoint(point);
  controller_->MouseRelease(x, y, MouseModifiers(keys));
  // Releasing the capture sends WM_CAPTURECHANGED, so the controller also gets MouseCaptureLost
  // after this release.
  if (::GetCapture() == Handle()) ::ReleaseCapture();
}

void BoxWindow::HandleWheel(WPARAM wParam) {
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A page-scroll setting is passed as 0 lines; otherwise the system's lines per notch, 3 if none
  // was read.
  controller_->Wheel(GET_WHEEL_DELTA_WPARAM(wParam), WHEEL_DELTA, lines == WHEEL_PAGESCROLL ? 0 : static_cast<int>(lines));
}

// SetTimer with the same identifier replaces a running timer rather than adding one.
void BoxWindow::StartAutoScrollTimer(int intervalMilliseconds) {
  ::SetTimer(Handle(), kAutoScrollTimer, static_cast<UINT>(intervalMilliseconds), nullptr);
}

void BoxWindow::StopAutoScrollTimer() { ::KillTimer(Handle(), kAutoScrollTimer); }

// ---------------------------------------------------------------------------------------------
// Context menu and clipboard

void BoxWindow::ShowContextMenu(LPARAM screenPoint) {
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret
    // Without a drawn caret the menu opens at the client area's top-left.
    at = caretDrawn_ ? caretAt_ : POINT{0, 0};
    ::ClientToScreen(Handle(), &at);
  }
  const HMENU menu = ::CreatePopupMenu();
  for (const box::ContextMenuItem& item : controller_->OpenContextMenu()) {
    if (item.separatorBefore) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), MenuIdOf(item.command),
                  ToWide(item.label).c_str());
  }
  // TPM_RETURNCMD makes the call return the chosen identifier, 0 when dismissed; subtracting 1
  // recovers the command.
  const UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
  ::DestroyMenu(menu);
  controller_->CloseContextMenu(chosen == 0 ? std::nullopt : std::optional(static_cast<box::BoxCommand>(chosen - 1)));
}


bool BoxWindow::SetClipboard(box::ClipboardText selection) { return clipboard_.Offer(Handle(), std::move(selection)); }

box::BoxHost::DragOutcome BoxWindow::DragOut(box::ClipboardText text) {
  return dragDrop_->DragOut(std::move(text), clipboard_.Font());
}

// Only Unicode text counts; ClipboardContents reads that same format.
bool BoxWindow::ClipboardHasText() { return ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

std::unique_ptr<box::TextSource> BoxWindow::ClipboardContents() { return ClipboardFormats::UnicodeText(Handle()); }

// ---------------------------------------------------------------------------------------------
// Input methods: the view draws the text being composed; the input method's windows stand at
// the caret.

void BoxWindow::PlaceCompositionWindow() {
  const RECT area = TextArea();
  composition_->PlaceWindows(Handle(), POINT{area.left, area.top}, font_->Handle());
}

// ---------------------------------------------------------------------------------------------

LRESULT BoxWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_SIZE: Resized(); return 0;
    case WM_SETFOCUS: FocusChanged(true); return 0;
    case WM_KILLFOCUS: FocusChanged(false); return 0;
    // Arrows and characters come to the box; Tab is not asked for and stays with dialog
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (HandleKey(wParam)) return 0;
      return Default(message, wParam, lParam);
    case WM_CHAR: HandleCharacter(static_cast<wchar_t>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    // A double click arrives in place of the second press and is handled like one.
    case WM_LBUTTONDBLCLK: HandleMousePress(lParam, wParam); return 0;
    case WM_MOUSEMOVE:
      // Moves matter only while the left button is down, for drag selection.
      if (wParam & MK_LBUTTON) {
        const auto [x, y] = AreaPoint(lParam);
        controller_->MouseMove(x, y);
      }
      return 0;
    case WM_LBUTTONUP: HandleMouseRelease(lParam, wParam); return 0;
    case WM_CAPTURECHANGED: controller_->MouseCaptureLost(); return 0;
    case WM_TIMER:
      if (wParam == kAutoScrollTimer) controller_->AutoScrollTick();
      return 0;
    case WM_MOUSEWHEEL: HandleWheel(wParam); return 0;
    case WM_CONTEXTMENU: ShowContextMenu(lParam); return 0;
    case WM_RENDERFORMAT: clipboard_.Render(static_cast<UINT>(wParam)); return 0;
    case WM_RENDERALLFORMATS: clipboard_.RenderAll(Handle()); return 0;
    case WM_DESTROYCLIPBOARD: clipboard_.Release(); return 0;
    case WM_IME_SETCONTEXT: return Default(message, wParam, Composition::WithoutCompositionWindow(lParam));
    // Not passed on: the system would open its own composition window, and type the committed
    // string again as characters.
    case WM_IME_STARTCOMPOSITION: PlaceCompositionWindow(); return 0;
    // The composition is read and applied, then the input method's windows follow the caret.
    case WM_IME_COMPOSITION:
      composition_->Apply(lParam, Composition::Read(Handle(), lParam));
      PlaceCompositionWindow();
      return 0;
    case WM_IME_ENDCOMPOSITION: composition_->End(); return 0;
    case WM_GETOBJECT: return accessible_ ? accessible_->Answer(wParam, lParam) : Default(message, wParam, lParam);
    default:
      // The events message is a number known only at run time, so it cannot be a case label.
      if (message == AccessibleBox::EventsMessage() && accessible_) {
        accessible_->DeliverEvents();
        return 0;
      }
      return Default(message, wParam, lParam);
  }
}

}  // namespace win32
