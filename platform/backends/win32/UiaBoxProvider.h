// The box as UI Automation sees it: a provider answering WM_GETOBJECT with UiaRootObjectId, an Edit
// control named by the form's caption, focusable, placed by its host window, with the value
// pattern (the bounded value the box's IAccessible object gives, settable), and UI Automation's
// events for changes of text and selection. It answers from the accessible object it belongs to,
// and stops answering once that object is disconnected from its window.
#pragma once

#include "WindowsApi.h"

#include <ole2.h>
#include <uiautomationcore.h>

#include "ComObject.h"
#include "UiaTextPattern.h"

#include <string>

namespace win32 {

class AccessibleBox;

// The value pattern's interface: not in every version of the system's headers, so declared here
// as the system defines it.
struct ValueProvider : public IUnknown {
  static constexpr GUID kId = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) = 0;
};

class UiaBoxProvider final
    : public ComObject<IRawElementProviderSimple, ValueProvider, ComInterface<uia::TextProvider2, uia::TextProvider>> {
 public:
  // UI Automation's numbers this provider uses beyond the headers'.
  static constexpr int kEditControlType = 50004;
  static constexpr int kFocusChangedEvent = 20005;
  static constexpr int kTextSelectionChangedEvent = 20014;
  static constexpr int kTextChangedEvent = 20015;
  static constexpr long kRootObjectId = -25;  // UiaRootObjectId
  static constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE

  // A provider over box, which it keeps alive; one reference, the caller's.
  static UiaBoxProvider* Create(AccessibleBox& box);

  // The answer to WM_GETOBJECT for UiaRootObjectId (0 where the system has no UI Automation).
  LRESULT Answer(HWND window, WPARAM flags, LPARAM objectId);
  // Raises one of UI Automation's events on this provider, where a client listens.
  void Raise(int eventId);
  // The window goes: clients are told, and every later call answers that the element is gone.
  static void Disconnect(HWND window, UiaBoxProvider* provider);
  // UI Automation's reserved values: an attribute that differs within a range, or that the
  // provider does not give (empty where the system has no UI Automation).
  static HRESULT MixedAttributeValue(VARIANT* value);
  static HRESULT NotSupportedValue(VARIANT* value);

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override;
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override;
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override;
  // The value pattern
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) override;
  // The text pattern: one selection; the document, the selection, the visible lines, the caret
  // and a point as ranges
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override;
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override;
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, uia::TextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::Point point, uia::TextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE get_DocumentRange(uia::TextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(uia::SupportedTextSelection* selection) override;
  HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple*, uia::TextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* active, uia::TextRangeProvider** range) override;

 private:
  explicit UiaBoxProvider(AccessibleBox& box);
  ~UiaBoxProvider() override;
  // A SAFEARRAY of one range [start, end).
  HRESULT OneRange(int start, int end, SAFEARRAY** ranges);

  AccessibleBox& box_;  // referenced for this provider's life
};

}  // namespace win32
