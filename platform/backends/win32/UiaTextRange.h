// A stretch of the box's text for UI Automation's text pattern: two offsets in UTF-16 units of the
// accessibility model's text, moved and expanded by the model's characters, colour runs, words,
// visual lines and paragraphs, and answering its text, attributes and rectangles from the model.
#pragma once

#include "ComObject.h"
#include "UiaTextPattern.h"

#include <optional>
#include <utility>

#include "BoxAccessibility.h"
#include "ColorRef.h"

namespace win32 {

class AccessibleBox;

class UiaTextRange final : public ComObject<uia::TextRangeProvider> {
 public:
  // A range [start, end) over box's text, which it keeps alive; one reference, the caller's.
  static UiaTextRange* Create(AccessibleBox& box, int start, int end);

  int Start() const { return start_; }
  int End() const { return end_; }

  // The unit holding offset, [start, end); and the offset count units away (negative: back),
  // with the number of units it went.
  static std::pair<int, int> UnitAt(box::BoxAccessibility& model, int offset, uia::TextUnit unit);
  static std::pair<int, int> Step(box::BoxAccessibility& model, int offset, uia::TextUnit unit, int count);

  // IUnknown: also answers for an interface only this program's ranges answer for, to know them
  // when given back.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  // The text range
  HRESULT STDMETHODCALLTYPE Clone(uia::TextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE Compare(uia::TextRangeProvider* range, BOOL* same) override;
  HRESULT STDMETHODCALLTYPE CompareEndpoints(uia::TextEndpoint endpoint, uia::TextRangeProvider* target,
                                             uia::TextEndpoint targetEndpoint, int* difference) override;
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(uia::TextUnit unit) override;
  HRESULT STDMETHODCALLTYPE FindAttribute(int attribute, VARIANT value, BOOL backward, uia::TextRangeProvider** found) override;
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase, uia::TextRangeProvider** found) override;
  HRESULT STDMETHODCALLTYPE GetAttributeValue(int attribute, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) override;
  HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE Move(uia::TextUnit unit, int count, int* moved) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(uia::TextEndpoint endpoint, uia::TextUnit unit, int count, int* moved) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(uia::TextEndpoint endpoint, uia::TextRangeProvider* target,
                                                uia::TextEndpoint targetEndpoint) override;
  HRESULT STDMETHODCALLTYPE Select() override;
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return uia::kInvalidOperation; }  // one selection only
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return uia::kInvalidOperation; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override;
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) override;

 private:
  UiaTextRange(AccessibleBox& box, int start, int end);
  ~UiaTextRange() override;
  // The model while the box is connected, with the range's offsets kept within its text.
  box::BoxAccessibility* Model();
  int& Endpoint(uia::TextEndpoint endpoint) { return endpoint == uia::kStart ? start_ : end_; }
  // The first stretch of the range in color (backward: the last), [start, end); none if no
  // character of the range has it.
  std::optional<std::pair<int, int>> ColorRun(box::BoxAccessibility& model, sys::ColorRef color, bool backward) const;

  AccessibleBox& box_;  // referenced for this range's life
  int start_, end_;
};

}  // namespace win32
