// UI Automation's text pattern as the system defines it (ITextProvider, ITextProvider2,
// ITextRangeProvider and their enumerations), declared here because not every version of the
// system's headers has them; the box's provider and its text ranges implement them.
#pragma once

#include "WindowsApi.h"

#include <ole2.h>
#include <uiautomationcore.h>

namespace win32::uia {

// The numbers are the system's own; they cross COM as plain integers, so any change breaks every
// client.
enum TextUnit { kCharacter = 0, kFormat = 1, kWord = 2, kLine = 3, kParagraph = 4, kPage = 5, kDocument = 6 };
enum TextEndpoint { kStart = 0, kEnd = 1 };
enum SupportedTextSelection { kSelectionNone = 0, kSelectionSingle = 1, kSelectionMultiple = 2 };
// Screen pixels, passed by value to RangeFromPoint.
struct Point {
  double x, y;
};

// Clients call through the vtable by position, so the methods must stay in exactly this order:
// adding, removing or reordering one breaks every caller. kId is the identifier the interface is
// asked for by.
struct TextRangeProvider : public IUnknown {
  static constexpr GUID kId = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
  virtual HRESULT STDMETHODCALLTYPE Clone(TextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(TextRangeProvider* range, BOOL* same) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextEndpoint endpoint, TextRangeProvider* target,
                                                     TextEndpoint targetEndpoint, int* difference) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(int attribute, VARIANT value, BOOL backward, TextRangeProvider** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase, TextRangeProvider** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextEndpoint endpoint, TextUnit unit, int count, int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextEndpoint endpoint, TextRangeProvider* target,
                                                        TextEndpoint targetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) = 0;
};

// Its methods follow IUnknown's in the system's order, as with the range interface.
struct TextProvider : public IUnknown {
  static constexpr GUID kId = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child, TextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(Point point, TextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(TextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* selection) = 0;
};

// Its two methods come after TextProvider's in the vtable, so one TextProvider2 pointer also
// serves as a TextProvider; the provider hands out that same pointer for both pattern numbers.
struct TextProvider2 : public TextProvider {
  static constexpr GUID kId = {0x0dc5e6ed, 0x3e16, 0x4bf1, {0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95}};
  virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotation, TextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* active, TextRangeProvider** range) = 0;
};

// Text attributes the box's ranges answer.
constexpr int kFontNameAttribute = 40005;
// Ranges answer only these four attributes. Any other gives UI Automation's not-supported value,
// or is found nowhere.
constexpr int kFontSizeAttribute = 40006;
constexpr int kForegroundColorAttribute = 40008;
constexpr int kIsReadOnlyAttribute = 40015;

// UI Automation's error for an operation the element cannot do in its present state.
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);  // UIA_E_INVALIDOPERATION

}  // namespace win32::uia
