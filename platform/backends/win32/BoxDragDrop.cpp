// The box as an OLE drop target and drop source.
#include "BoxDragDrop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "BoxRules.h"
#include "DragDataObject.h"

namespace win32 {
namespace {

// The data of one global-memory format, locked for the length of a scope.
class HeldData {
 public:
  // GetData fills medium_ and only a successful HGLOBAL result sets held_, so the destructor
  // releases the medium only when this constructor obtained one; size_ stays 0 when the lock
  // fails.
  HeldData(IDataObject& data, CLIPFORMAT format) {
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (FAILED(data.GetData(&wanted, &medium_)) || medium_.tymed != TYMED_HGLOBAL) return;
    held_ = true;
    bytes_ = static_cast<const char*>(::GlobalLock(medium_.hGlobal));
    size_ = bytes_ ? ::GlobalSize(medium_.hGlobal) : 0;
  }
  ~HeldData() {
    if (!held_) return;
    if (bytes_) ::GlobalUnlock(medium_.hGlobal);
    ::ReleaseStgMedium(&medium_);
  }
  HeldData(const HeldData&) = delete;
  HeldData& operator=(const HeldData&) = delete;
  // The bytes up to the first NUL unit of unitSize bytes (or the block's end); none if no data.
  std::optional<std::string_view> Bytes(std::size_t unitSize) const {
    if (!bytes_) return std::nullopt;
    std::size_t length = 0;
    while (length + unitSize <= size_ && !std::all_of(bytes_ + length, bytes_ + length + unitSize, [](char b) { return b == 0; })) {
      length += unitSize;
    }
    return std::string_view(bytes_, length);
  }

 private:
  STGMEDIUM medium_{};
  bool held_ = false;
  const char* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

BoxDragDrop::BoxDragDrop(HWND window, box::BoxView& view, box::BoxController& controller, const sys::CodePage& codePage)
    : window_(window), view_(&view), controller_(&controller), codePage_(codePage) {
  // Registration is tried only when OLE was entered here, so Revoke undoes exactly what succeeded;
  // RegisterDragDrop keeps its own reference to this object.
  oleEntered_ = SUCCEEDED(::OleInitialize(nullptr));
  registered_ = oleEntered_ && SUCCEEDED(::RegisterDragDrop(window_, static_cast<IDropTarget*>(this)));
}

BoxDragDrop::~BoxDragDrop() = default;

BoxDragDrop* BoxDragDrop::Create(HWND window, box::BoxView& view, box::BoxController& controller,
                                 const sys::CodePage& codePage) {
  return new BoxDragDrop(window, view, controller, codePage);
}

// Clearing view_ and controller_ makes any drag callbacks that still arrive fall through their
// view_ checks to DROPEFFECT_NONE.
void BoxDragDrop::Revoke() {
  if (registered_) ::RevokeDragDrop(window_);  // lets go of its reference to this object
  registered_ = false;
  if (oleEntered_) ::OleUninitialize();
  oleEntered_ = false;
  view_ = nullptr;
  controller_ = nullptr;
}

// The Unicode branch moves the locked HeldData into the source and re-reads Bytes on demand, so
// the view into global memory stays locked as long as the source lives.
std::unique_ptr<box::TextSource> BoxDragDrop::TextOf(IDataObject& data, const sys::CodePage& codePage) {
  using HeldUnits = std::unique_ptr<HeldData>;
  if (auto unicode = std::make_unique<HeldData>(data, CF_UNICODETEXT); unicode->Bytes(sizeof(char16_t))) {
    return std::make_unique<box::OwningTextSource<HeldUnits, box::Utf16TextSource>>(std::move(unicode), [](const HeldUnits& held) {
      const std::string_view bytes = *held->Bytes(sizeof(char16_t));
      return std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
    });
  }
  // ANSI text is decoded into a buffer of one unit per byte; Decode's return, the units written,
  // trims it to size.
  if (const HeldData ansi(data, CF_TEXT); const auto bytes = ansi.Bytes(1)) {
    std::u16string text(bytes->size(), u'\0');
    text.resize(codePage.Decode(*bytes, text.data()));
    return std::make_unique<box::OwningTextSource<std::u16string, box::Utf16TextSource>>(
        std::move(text), [](const std::u16string& held) { return std::u16string_view(held); });
  }
  return nullptr;
}

// With no keys and COPY|MOVE allowed the result is MOVE; Ctrl gives COPY; a source allowing only
// LINK takes the copy branch and yields DROPEFFECT_NONE.
DWORD BoxDragDrop::EffectFor(DWORD keys, DWORD allowed) {
  const bool copy = (keys & MK_CONTROL) || !(allowed & DROPEFFECT_MOVE);
  if (copy) return allowed & DROPEFFECT_COPY;
  return DROPEFFECT_MOVE;
}

// Client point minus the rounded text-area origin: client (50,30) with the area at (4.4,2.6) gives
// (46,27).
POINT BoxDragDrop::AreaPoint(POINTL screen) const {
  POINT point{screen.x, screen.y};
  ::ScreenToClient(window_, &point);
  RECT client{};
  ::GetClientRect(window_, &client);
  const box::BoxRules::Area area = box::BoxRules::TextArea(client.right - client.left, client.bottom - client.top);
  return POINT{point.x - std::lround(area.left), point.y - std::lround(area.top)};
}

// The drop caret: an inverted bar at the character the text would land before, redrawn away by
// repainting what it covered.
void BoxDragDrop::ShowDropCaret(POINT area) {
  // The old bar goes first because it is drawn by inversion and only a repaint removes it.
  HideDropCaret();
  if (!view_) return;
  const box::BoxView::CaretBox box = view_->BoxAt(view_->PositionAt(area.x, area.y));
  RECT client{};
  ::GetClientRect(window_, &client);
  const box::BoxRules::Area text = box::BoxRules::TextArea(client.right - client.left, client.bottom - client.top);
  const LONG left = std::lround(text.left + box.x);
  const LONG top = std::lround(text.top + box.top);
  // A 2-pixel-wide bar, one line box high, in client pixels.
  const RECT caret{left, top, left + 2, top + std::lround(box.height)};
  if (const HDC context = ::GetDC(window_)) {
    ::PatBlt(context, caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top, DSTINVERT);
    ::ReleaseDC(window_, context);
  }
  dropCaret_ = caret;
}

void BoxDragDrop::HideDropCaret() {
  if (!dropCaret_) return;
  ::InvalidateRect(window_, &*dropCaret_, FALSE);
  ::UpdateWindow(window_);
  dropCaret_.reset();
}

box::BoxHost::DragOutcome BoxDragDrop::DragOut(box::ClipboardText text, const box::RtfFont& font) {
  if (!oleEntered_) return box::BoxHost::DragOutcome::kNotStarted;
  DragDataObject* data = DragDataObject::Create(std::move(text), font);
  // draggingOut_ tells Drop that a drop on this window is the box's own selection; droppedHere_ is
  // reset for each drag.
  draggingOut_ = true;
  droppedHere_ = false;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = ::DoDragDrop(data, static_cast<IDropSource*>(this), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  data->Release();
  draggingOut_ = false;
  using Outcome = box::BoxHost::DragOutcome;
  // Only DRAGDROP_S_DROP counts as dropped; Esc or any failure result is a cancel.
  if (result != DRAGDROP_S_DROP) return Outcome::kCancelled;
  if (droppedHere_) return Outcome::kCopied;  // the drop within the box moved or copied it itself
  return effect & DROPEFFECT_MOVE ? Outcome::kMoved : effect & DROPEFFECT_COPY ? Outcome::kCopied : Outcome::kCancelled;
}

// ---------------------------------------------------------------------------------------------
// IDropTarget

HRESULT BoxDragDrop::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  FORMATETC unicode{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC ansi{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Whether the data holds text is decided once on entry; DragOver reuses it for the rest of the
  // drag.
  accepting_ = view_ && data && (data->QueryGetData(&unicode) == S_OK || data->QueryGetData(&ansi) == S_OK);
  // Delegating to DragOver gives the entry the same effect and drop caret as any later move.
  return DragOver(keys, point, effect);
}

HRESULT BoxDragDrop::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (!accepting_ || !view_) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  *effect = EffectFor(keys, *effect);
  ShowDropCaret(AreaPoint(point));
  return S_OK;
}

HRESULT BoxDragDrop::DragLeave() {
  HideDropCaret();
  accepting_ = false;
  return S_OK;
}

HRESULT BoxDragDrop::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  HideDropCaret();
  // accepting_ is cleared before any early return, so every drop leaves the target ready for the
  // next DragEnter.
  const bool accepting = std::exchange(accepting_, false);
  if (!accepting || !view_ || !data) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  *effect = EffectFor(keys, *effect);
  const POINT area = AreaPoint(point);
  if (draggingOut_) {
    droppedHere_ = true;
    // The box's own selection is moved or copied inside the core; the copy flag follows the effect
    // chosen just above.
    controller_->DropSelection(area.x, area.y, *effect == DROPEFFECT_COPY);
  } else if (std::unique_ptr<box::TextSource> text = TextOf(*data, codePage_)) {
    controller_->Drop(area.x, area.y, std::move(text));
  } else {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  ::SetFocus(window_);
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IDropSource

HRESULT BoxDragDrop::QueryContinueDrag(BOOL escapePressed, DWORD keys) {
  // Esc cancels and releasing the left button drops; otherwise the drag goes on.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
  return S_OK;
}

}  // namespace win32
