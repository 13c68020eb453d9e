// The box's UI Automation provider: the Edit element and its value pattern.
#include "UiaBoxProvider.h"

#include <algorithm>

#include "AccessibleBox.h"
#include "UiaTextRange.h"

namespace win32 {
namespace {

// UI Automation's functions, from the system's library when it has them: no import library of
// them comes with the cross compiler, and a system without them still runs the box.
struct UiaFunctions {
  using ReturnProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
  using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
  using RaiseEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int);
  using DisconnectProvider = HRESULT(WINAPI*)(IRawElementProviderSimple*);
  using ReservedValue = HRESULT(WINAPI*)(IUnknown**);

  // Loads the library once and looks up each function by name. Any function the library lacks
  // stays null, and if the library cannot be loaded every pointer stays null. Each caller tests
  // its pointer before calling, so the box keeps working without UI Automation.
  UiaFunctions() {
    const HMODULE library = ::LoadLibraryW(L"uiautomationcore.dll");
    if (!library) return;
    Find(library, "UiaReturnRawElementProvider", returnProvider);
    Find(library, "UiaHostProviderFromHwnd", hostProvider);
    Find(library, "UiaRaiseAutomationEvent", raiseEvent);
    Find(library, "UiaDisconnectProvider", disconnectProvider);
    Find(library, "UiaGetReservedMixedAttributeValue", mixedAttribute);
    Find(library, "UiaGetReservedNotSupportedValue", notSupported);
  }
  // GetProcAddress gives null for a name the library lacks, so the pointer ends up null and the
  // feature that uses it is skipped.
  template <class Function>
  static void Find(HMODULE library, const char* name, Function& function) {
    // Through a pointer to a function without parameters, which may stand for any function.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
  }
  // A function-local static: the lookups run on the first call only, at most once even if threads
  // race, and every later call returns the same table.
  static const UiaFunctions& Get() {
    static const UiaFunctions functions;  // the library stays loaded for the process's life
    return functions;
  }

  // Each pointer is null where the library or the named function is absent.
  ReturnProvider returnProvider = nullptr;
  HostProvider hostProvider = nullptr;
  RaiseEvent raiseEvent = nullptr;
  DisconnectProvider disconnectProvider = nullptr;
  ReservedValue mixedAttribute = nullptr;
  ReservedValue notSupported = nullptr;
};

// Fills value with the reserved object as a VT_UNKNOWN. When get is null, fails or gives nothing,
// value is left as the caller set it and S_OK is still returned; both callers of the reserved
// values initialize the variant first, so the client then sees VT_EMPTY.
HRESULT SetReserved(UiaFunctions::ReservedValue get, VARIANT* value) {
  IUnknown* reserved = nullptr;
  if (!get || FAILED(get(&reserved)) || !reserved) return S_OK;  // left empty
  reserved->AddRef();  // the variant's, released when it is cleared
  value->vt = VT_UNKNOWN;
  value->punkVal = reserved;
  return S_OK;
}

// VARIANT_TRUE is -1, not 1, so the value is set through the two constants.
void SetBool(VARIANT* value, bool truth) {
  value->vt = VT_BOOL;
  value->boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
}

// Copies the UTF-16 units with an explicit length, so embedded null characters are kept; the BSTR
// belongs to the variant and is freed when the caller clears it.
void SetText(VARIANT* value, const std::u16string& text) {
  value->vt = VT_BSTR;
  value->bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// UI Automation's property numbers the provider answers.
constexpr PROPERTYID kControlType = 30003;
constexpr PROPERTYID kName = 30005;
constexpr PROPERTYID kHasKeyboardFocus = 30008;
constexpr PROPERTYID kIsKeyboardFocusable = 30009;
constexpr PROPERTYID kIsEnabled = 30010;
constexpr PROPERTYID kIsValuePatternAvailable = 30043;
constexpr PROPERTYID kValueValue = 30045;
constexpr PROPERTYID kValueIsReadOnly = 30046;
constexpr PROPERTYID kIsTextPatternAvailable = 30040;
// Both text-pattern numbers are answered by the same object, through its TextProvider2 base.
constexpr PATTERNID kValuePattern = 10002;
constexpr PATTERNID kTextPattern = 10014;
constexpr PATTERNID kTextPattern2 = 10024;

}  // namespace

// The reference on box lasts until the destructor, so box_ stays usable after the window goes; the
// calls then answer kElementNotAvailable, not crash.
UiaBoxProvider::UiaBoxProvider(AccessibleBox& box) : box_(box) { box_.AddRef(); }

UiaBoxProvider::~UiaBoxProvider() { box_.Release(); }

// Constructor and destructor are private, so every provider is made here, on the heap.
UiaBoxProvider* UiaBoxProvider::Create(AccessibleBox& box) { return new UiaBoxProvider(box); }

LRESULT UiaBoxProvider::Answer(HWND window, WPARAM flags, LPARAM objectId) {
  const UiaFunctions& uia = UiaFunctions::Get();
  if (!uia.returnProvider) return 0;
  return uia.returnProvider(window, flags, objectId, static_cast<IRawElementProviderSimple*>(this));
}

// Without the function the event is dropped, and the result of raising is not looked at.
void UiaBoxProvider::Raise(int eventId) {
  const UiaFunctions& uia = UiaFunctions::Get();
  if (uia.raiseEvent) uia.raiseEvent(static_cast<IRawElementProviderSimple*>(this), eventId);
}

HRESULT UiaBoxProvider::MixedAttributeValue(VARIANT* value) { return SetReserved(UiaFunctions::Get().mixedAttribute, value); }

HRESULT UiaBoxProvider::NotSupportedValue(VARIANT* value) { return SetReserved(UiaFunctions::Get().notSupported, value); }

void UiaBoxProvider::Disconnect(HWND window, UiaBoxProvider* provider) {
  const UiaFunctions& uia = UiaFunctions::Get();
  // The system lets go of what it holds for the window; clients are told the element is gone.
  if (uia.returnProvider) uia.returnProvider(window, 0, 0, nullptr);
  // With a null provider only the window's hold is let go; the element itself is disconnected only
  // when there is one.
  if (provider && uia.disconnectProvider) uia.disconnectProvider(static_cast<IRawElementProviderSimple*>(provider));
}

// ---------------------------------------------------------------------------------------------
// IRawElementProviderSimple

HRESULT UiaBoxProvider::get_ProviderOptions(ProviderOptions* options) {
  if (!options) return E_POINTER;
  // Calls come in COM's way, on the window's thread, as they do for the IAccessible object.
  *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
  return S_OK;
}

// Each interface is handed out by a static_cast to its own base, so the caller gets the pointer
// for that interface; the reference added below is the caller's to release. Any other pattern
// gives S_OK with a null provider, which UI Automation reads as not supported.
HRESULT UiaBoxProvider::GetPatternProvider(PATTERNID pattern, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  if (!box_.Connected()) return kElementNotAvailable;
  if (pattern == kValuePattern) {
    *provider = static_cast<ValueProvider*>(this);
  } else if (pattern == kTextPattern || pattern == kTextPattern2) {
    *provider = static_cast<uia::TextProvider2*>(this);
  } else {
    return S_OK;  // no provider for the other patterns
  }
  (*provider)->AddRef();
  return S_OK;
}

// The variant is initialized before any early return, so even after disconnection the caller holds
// a VT_EMPTY variant that is safe to clear.
HRESULT UiaBoxProvider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
  if (!value) return E_POINTER;
  ::VariantInit(value);
  if (!box_.Connected()) return kElementNotAvailable;
  switch (property) {
    case kControlType:
      value->vt = VT_I4;
      value->lVal = kEditControlType;
      break;
    case kName: SetText(value, box_.Name()); break;
    // GetFocus reports the calling thread's focus; with COM threading the call runs on the
    // window's thread, so the comparison reflects the box's own window.
    case kHasKeyboardFocus: SetBool(value, ::GetFocus() == box_.Window()); break;
    case kIsKeyboardFocusable:
    case kIsEnabled:
    case kIsValuePatternAvailable:
    // Answered as fixed truths, whatever the box's state.
    case kIsTextPatternAvailable: SetBool(value, true); break;
    case kValueValue: SetText(value, box_.Value()); break;
    // Kept in step with get_IsReadOnly and the text ranges' read-only attribute, which all answer
    // false.
    case kValueIsReadOnly: SetBool(value, false); break;
    default: break;  // VT_EMPTY: the host provider's answer, or the default
  }
  return S_OK;
}

// The window's own provider gives what every window has: its place on the screen among them.
HRESULT UiaBoxProvider::get_HostRawElementProvider(IRawElementProviderSimple** host) {
  if (!host) return E_POINTER;
  *host = nullptr;
  if (!box_.Connected()) return kElementNotAvailable;
  const UiaFunctions& uia = UiaFunctions::Get();
  // Without the function the answer is S_OK with a null host, so the element gets no
  // window-supplied properties such as its place on the screen.
  return uia.hostProvider ? uia.hostProvider(box_.Window(), host) : S_OK;
}

// ---------------------------------------------------------------------------------------------
// The value pattern

HRESULT UiaBoxProvider::SetValue(LPCWSTR value) {
  // On Windows wchar_t is 16 bits, so the null-terminated wide string is read as UTF-16 by a plain
  // cast.
  if (!value) return E_INVALIDARG;
  if (!box_.Connected()) return kElementNotAvailable;
  box_.ReplaceText(reinterpret_cast<const char16_t*>(value));
  return S_OK;
}

// The BSTR is a copy the caller frees; on an error *value stays null.
HRESULT UiaBoxProvider::get_Value(BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!box_.Connected()) return kElementNotAvailable;
  const std::u16string text = box_.Value();
  *value = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return S_OK;
}

// On an error *readOnly is left as the caller had it.
HRESULT UiaBoxProvider::get_IsReadOnly(BOOL* readOnly) {
  if (!readOnly) return E_POINTER;
  if (!box_.Connected()) return kElementNotAvailable;
  *readOnly = FALSE;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// The text pattern

HRESULT UiaBoxProvider::OneRange(int start, int end, SAFEARRAY** ranges) {
  *ranges = ::SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  // On failure *ranges stays null and no range is made.
  if (!*ranges) return E_OUTOFMEMORY;
  // The range starts with one reference. For a VT_UNKNOWN array, SafeArrayPutElement adds its own,
  // so releasing ours leaves the array holding the only one.
  UiaTextRange* range = UiaTextRange::Create(box_, start, end);
  LONG index = 0;
  const HRESULT put = ::SafeArrayPutElement(*ranges, &index, static_cast<IUnknown*>(range));  // takes its own reference
  range->Release();
  return put;
}

// Uses the model, not Connected, as its sign that the element is gone: a null model means the box
// has no text to answer from.
HRESULT UiaBoxProvider::GetSelection(SAFEARRAY** ranges) {
  if (!ranges) return E_POINTER;
  *ranges = nullptr;
  box::BoxAccessibility* model = box_.Model();
  if (!model) return kElementNotAvailable;
  const auto [start, end] = model->Selection();  // the caret, where nothing is selected
  // With nothing selected and the caret at 7, the answer is one empty range [7, 7], not a range at
  // the selection's offsets.
  return start == end ? OneRange(model->CaretOffset(), model->CaretOffset(), ranges) : OneRange(start, end, ranges);
}

// From the first visible line's start to the last visible line's end.
HRESULT UiaBoxProvider::GetVisibleRanges(SAFEARRAY** ranges) {
  if (!ranges) return E_POINTER;
  *ranges = nullptr;
  box::BoxAccessibility* model = box_.Model();
  if (!model) return kElementNotAvailable;
  const RECT area = box_.TextAreaOnScreen();
  // Coordinates are relative to the text area, so (0, 0) is its top-left corner, and the first
  // range begins at the start of that corner's line.
  const int first = model->BoundaryAt(model->OffsetAt(0, 0), box::BoxAccessibility::Boundary::kLine).first;
  // The bottom-right pixel of the area. The height is reduced by one and clamped at 0, so an area
  // 200 by 100 looks at (200, 99), and a zero-height area at row 0.
  const int lastLineOffset = model->OffsetAt(area.right - area.left, std::max<LONG>(0, area.bottom - area.top - 1));
  // The end of the last visible line's unit, never before the offset found at the corner.
  const int last = std::max(lastLineOffset, model->BoundaryAt(lastLineOffset, box::BoxAccessibility::Boundary::kLine).second);
  return OneRange(first, last, ranges);
}

HRESULT UiaBoxProvider::RangeFromChild(IRawElementProviderSimple*, uia::TextRangeProvider** range) {
  if (!range) return E_POINTER;
  *range = nullptr;
  // Any child given is rejected, since the box has no child elements.
  return E_INVALIDARG;  // the box has no child elements
}

// The point is in screen pixels. Subtracting the area's corner moves it into the text area: (350,
// 220) with the area at (300, 200) gives (50, 20). The answer is an empty range at the offset
// there.
HRESULT UiaBoxProvider::RangeFromPoint(uia::Point point, uia::TextRangeProvider** range) {
  if (!range) return E_POINTER;
  *range = nullptr;
  box::BoxAccessibility* model = box_.Model();
  if (!model) return kElementNotAvailable;
  const RECT area = box_.TextAreaOnScreen();
  const int offset = model->OffsetAt(point.x - area.left, point.y - area.top);
  *range = UiaTextRange::Create(box_, offset, offset);
  return S_OK;
}

HRESULT UiaBoxProvider::get_DocumentRange(uia::TextRangeProvider** range) {
  if (!range) return E_POINTER;
  *range = nullptr;
  box::BoxAccessibility* model = box_.Model();
  if (!model) return kElementNotAvailable;
  *range = UiaTextRange::Create(box_, 0, model->Length());
  return S_OK;
}

HRESULT UiaBoxProvider::get_SupportedTextSelection(uia::SupportedTextSelection* selection) {
  if (!selection) return E_POINTER;
  *selection = uia::kSelectionSingle;
  return S_OK;
}

HRESULT UiaBoxProvider::RangeFromAnnotation(IRawElementProviderSimple*, uia::TextRangeProvider** range) {
  if (!range) return E_POINTER;
  *range = nullptr;
  return E_INVALIDARG;  // the box has no annotations
}

HRESULT UiaBoxProvider::GetCaretRange(BOOL* active, uia::TextRangeProvider** range) {
  if (!active || !range) return E_POINTER;
  *range = nullptr;
  box::BoxAccessibility* model = box_.Model();
  if (!model) return kElementNotAvailable;
  *active = ::GetFocus() == box_.Window();
  const int caret = model->CaretOffset();
  *range = UiaTextRange::Create(box_, caret, caret);
  return S_OK;
}

}  // namespace win32
