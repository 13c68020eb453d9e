// The box's IAccessible object and its WinEvents, answering from the core's accessibility model.
#include "AccessibleBox.h"

#include <cmath>
#include <string>

#include "BoxRules.h"

#include "UiaBoxProvider.h"

// Interface ids through __uuidof: oleacc's import library gives IID_IAccessible as an imported
// symbol, whose address in a static link is not the id's.
namespace win32 {
namespace {

BSTR ToBstr(const std::u16string& text) {
  return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

void SetLong(VARIANT* variant, LONG value) {
  ::VariantInit(variant);
  variant->vt = VT_I4;
  variant->lVal = value;
}

// Line breaks as a Windows edit control gives them in its text.
std::u16string WithCrLf(const std::u16string& text) {
  std::u16string result;
  result.reserve(text.size());
  for (char16_t unit : text) {
    if (unit == u'\n') result += u'\r';
    result += unit;
  }
  return result;
}

// The value: the text with its line breaks as CR LF, cut after kValueLimit units, never inside a
// character or a line break. The model decodes only what it gives, from offsets it keeps, so a
// reader asking on every change of a large box costs the cut's worth, not the whole text.
std::u16string ValueText(box::BoxAccessibility& model) {
  std::u16string text = WithCrLf(model.Text(0, static_cast<int>(AccessibleBox::kValueLimit)));
  if (text.size() <= AccessibleBox::kValueLimit) return text;
  std::size_t cut = AccessibleBox::kValueLimit;
  if (text[cut] == u'\n' || (text[cut] >= 0xDC00 && text[cut] < 0xE000)) --cut;  // a CR LF or a pair kept whole
  text.resize(cut);
  return text;
}

}  // namespace

AccessibleBox::AccessibleBox(HWND window, box::BoxView& view, const sys::CodePage& codePage)
    : window_(window),
      view_(&view),
      model_(std::make_unique<box::BoxAccessibility>(view, codePage, static_cast<box::BoxAccessibility::EventSink&>(*this))) {
  // Handing the object to a client marshals it, which needs COM in the window's thread. A thread
  // already in another apartment keeps it (RPC_E_CHANGED_MODE), and that one serves as well.
  comEntered_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  uia_ = UiaBoxProvider::Create(*this);
}

AccessibleBox::Reference AccessibleBox::Create(HWND window, box::BoxView& view, const sys::CodePage& codePage) {
  return Reference(new AccessibleBox(window, view, codePage));
}

LRESULT AccessibleBox::Answer(WPARAM flags, LPARAM objectId) {
  if (static_cast<LONG>(objectId) == UiaBoxProvider::kRootObjectId && uia_ && model_) {
    if (const LRESULT answer = uia_->Answer(window_, flags, objectId)) return answer;
  }
  if (static_cast<LONG>(objectId) != OBJID_CLIENT || !model_) return ::DefWindowProcW(window_, WM_GETOBJECT, flags, objectId);
  return ::LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(this));
}

UINT AccessibleBox::EventsMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"MarkviewAccessibilityEvents");
  return message;
}

void AccessibleBox::EventsPending() { ::PostMessageW(window_, EventsMessage(), 0, 0); }

void AccessibleBox::DeliverEvents() {
  if (!model_) return;
  using Kind = box::BoxAccessibility::Event::Kind;
  const std::vector<box::BoxAccessibility::Event> events = model_->TakeEvents();
  // The system's caret is placed when the box paints: paint what waits, so that a client asking
  // where the caret is on hearing it moved finds it there.
  ::UpdateWindow(window_);
  for (const box::BoxAccessibility::Event& event : events) {
    switch (event.kind) {
      case Kind::kTextInserted:
      case Kind::kTextRemoved:
      case Kind::kTextChanged:
        ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
        if (uia_) uia_->Raise(UiaBoxProvider::kTextChangedEvent);
        break;
      // UI Automation tells a caret's move as a change of the (empty) selection, as the system's controls do.
      case Kind::kCaretMoved:
        ::NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, window_, OBJID_CARET, CHILDID_SELF);
        if (uia_) uia_->Raise(UiaBoxProvider::kTextSelectionChangedEvent);
        break;
      case Kind::kSelectionChanged:
        ::NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, window_, OBJID_CLIENT, CHILDID_SELF);
        if (uia_) uia_->Raise(UiaBoxProvider::kTextSelectionChangedEvent);
        break;
    }
  }
}

void AccessibleBox::Disconnect() {
  if (!model_) return;
  model_.reset();
  view_ = nullptr;
  UiaBoxProvider::Disconnect(window_, uia_);
  uia_->Release();
  uia_ = nullptr;
  ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);  // clients in other processes: disconnected
  if (comEntered_) ::CoUninitialize();
  comEntered_ = false;
}

void AccessibleBox::FocusTaken() {
  if (uia_ && model_) uia_->Raise(UiaBoxProvider::kFocusChangedEvent);
}

std::u16string AccessibleBox::Name() const {
  const HWND form = ::GetAncestor(window_, GA_ROOT);
  std::u16string caption(static_cast<std::size_t>(::GetWindowTextLengthW(form)) + 1, u'\0');
  caption.resize(static_cast<std::size_t>(
      ::GetWindowTextW(form, reinterpret_cast<wchar_t*>(caption.data()), static_cast<int>(caption.size()))));
  return caption;
}

std::u16string AccessibleBox::Value() { return model_ ? ValueText(*model_) : std::u16string(); }

RECT AccessibleBox::TextAreaOnScreen() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  const box::BoxRules::Area area = box::BoxRules::TextArea(client.right - client.left, client.bottom - client.top);
  POINT origin{std::lround(area.left), std::lround(area.top)};
  ::ClientToScreen(window_, &origin);
  return RECT{origin.x, origin.y, origin.x + std::lround(area.width), origin.y + std::lround(area.height)};
}

void AccessibleBox::ShowOffset(int offset) {
  if (view_ && model_) view_->ShowPosition(model_->ByteOf(offset));
}

std::u16string AccessibleBox::FontFace() const {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, font_.face.data(), static_cast<int>(font_.face.size()), nullptr, 0);
  std::u16string face(static_cast<std::size_t>(size), u'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, font_.face.data(), static_cast<int>(font_.face.size()),
                        reinterpret_cast<wchar_t*>(face.data()), size);
  return face;
}

void AccessibleBox::ReplaceText(std::u16string_view text) {
  if (!view_) return;
  view_->Editor().SelectAll();
  view_->Editor().Paste(text);
}

HRESULT AccessibleBox::Check(const VARIANT& child) const {
  if (!model_) return RPC_E_DISCONNECTED;
  if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
  return S_OK;
}

RECT AccessibleBox::ScreenRectangle() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// ---------------------------------------------------------------------------------------------
// IDispatch

HRESULT AccessibleBox::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IAccessible

HRESULT AccessibleBox::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!model_) return RPC_E_DISCONNECTED;
  return ::CreateStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(parent));
}

HRESULT AccessibleBox::get_accChildCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return model_ ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT AccessibleBox::get_accChild(VARIANT, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return model_ ? E_INVALIDARG : RPC_E_DISCONNECTED;  // no children
}

HRESULT AccessibleBox::get_accName(VARIANT child, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  // The box has no label of its own: the form's caption names it.
  *name = ToBstr(Name());
  return S_OK;
}

HRESULT AccessibleBox::get_accValue(VARIANT child, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  *value = ToBstr(Value());
  return S_OK;
}

HRESULT AccessibleBox::get_accDescription(VARIANT child, BSTR* description) {
  if (!description) return E_POINTER;
  *description = nullptr;
  const HRESULT checked = Check(child);
  return checked == S_OK ? S_FALSE : checked;
}

HRESULT AccessibleBox::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  ::VariantInit(role);
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  SetLong(role, ROLE_SYSTEM_TEXT);
  return S_OK;
}

HRESULT AccessibleBox::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  ::VariantInit(state);
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  LONG flags = STATE_SYSTEM_FOCUSABLE;
  if (::GetFocus() == window_) flags |= STATE_SYSTEM_FOCUSED;
  if (!::IsWindowVisible(window_)) flags |= STATE_SYSTEM_INVISIBLE;
  SetLong(state, flags);
  return S_OK;
}

HRESULT AccessibleBox::get_accHelp(VARIANT child, BSTR* help) {
  if (!help) return E_POINTER;
  *help = nullptr;
  const HRESULT checked = Check(child);
  return checked == S_OK ? S_FALSE : checked;
}

HRESULT AccessibleBox::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  if (!file || !topic) return E_POINTER;
  *file = nullptr;
  *topic = 0;
  const HRESULT checked = Check(child);
  return checked == S_OK ? S_FALSE : checked;
}

HRESULT AccessibleBox::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (!shortcut) return E_POINTER;
  *shortcut = nullptr;
  const HRESULT checked = Check(child);
  return checked == S_OK ? S_FALSE : checked;
}

HRESULT AccessibleBox::get_accFocus(VARIANT* child) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!model_) return RPC_E_DISCONNECTED;
  if (::GetFocus() != window_) return S_FALSE;
  SetLong(child, CHILDID_SELF);
  return S_OK;
}

HRESULT AccessibleBox::get_accSelection(VARIANT* children) {
  if (!children) return E_POINTER;
  ::VariantInit(children);
  return model_ ? S_FALSE : RPC_E_DISCONNECTED;  // no selectable children; the text's selection is the caret's
}

HRESULT AccessibleBox::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (!action) return E_POINTER;
  *action = nullptr;
  const HRESULT checked = Check(child);
  return checked == S_OK ? S_FALSE : checked;
}

HRESULT AccessibleBox::accSelect(LONG flags, VARIANT child) {
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
  ::SetFocus(window_);
  return S_OK;
}

HRESULT AccessibleBox::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  if (const HRESULT checked = Check(child); checked != S_OK) return checked;
  const RECT rectangle = ScreenRectangle();
  *left = rectangle.left;
  *top = rectangle.top;
  *width = rectangle.right - rectangle.left;
  *height = rectangle.bottom - rectangle.top;
  return S_OK;
}

HRESULT AccessibleBox::accNavigate(LONG, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  ::VariantInit(end);
  const HRESULT checked = Check(start);
  return checked == S_OK ? S_FALSE : checked;  // siblings are the window object's to give
}

HRESULT AccessibleBox::accHitTest(LONG x, LONG y, VARIANT* child) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!model_) return RPC_E_DISCONNECTED;
  const RECT rectangle = ScreenRectangle();
  if (x < rectangle.left || x >= rectangle.right || y < rectangle.top || y >= rectangle.bottom) return S_FALSE;
  SetLong(child, CHILDID_SELF);
  return S_OK;
}

HRESULT AccessibleBox::accDoDefaultAction(VARIANT child) {
  const HRESULT checked = Check(child);
  return checked == S_OK ? DISP_E_MEMBERNOTFOUND : checked;
}

}  // namespace win32
