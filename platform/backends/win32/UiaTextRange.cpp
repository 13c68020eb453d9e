// Text ranges of the box for UI Automation, answered from the accessibility model.
#include "UiaTextRange.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "AccessibleBox.h"
#include "UiaBoxProvider.h"

namespace win32 {
namespace {

using Boundary = box::BoxAccessibility::Boundary;

// The interface only this program's ranges answer: how a range given back is known as one of them.
constexpr GUID kUiaTextRangeId = {0x6a1e3c52, 0x8d0b, 0x4f27, {0x9b, 0x1e, 0x53, 0x0c, 0x7d, 0x2a, 0x41, 0x96}};

// The range as this program's, or none; not referenced beyond what the caller holds of range.
UiaTextRange* Own(uia::TextRangeProvider* range) {
  void* own = nullptr;
  if (!range || FAILED(range->QueryInterface(kUiaTextRangeId, &own))) return nullptr;
  auto* ours = static_cast<UiaTextRange*>(own);
  ours->Release();
  return ours;
}

std::u16string Folded(std::u16string text) {
  for (char16_t& unit : text) unit = static_cast<char16_t>(std::towlower(unit));
  return text;
}

// A SAFEARRAY of doubles, as the bounding rectangles go out.
SAFEARRAY* Doubles(const std::vector<double>& values) {
  SAFEARRAY* array = ::SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  if (!array) return nullptr;
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) ::SafeArrayPutElement(array, &i, const_cast<double*>(&values[i]));
  return array;
}

}  // namespace

UiaTextRange::UiaTextRange(AccessibleBox& box, int start, int end) : box_(box), start_(start), end_(end) { box_.AddRef(); }

UiaTextRange::~UiaTextRange() { box_.Release(); }

UiaTextRange* UiaTextRange::Create(AccessibleBox& box, int start, int end) {
  return new UiaTextRange(box, std::min(start, end), std::max(start, end));
}

box::BoxAccessibility* UiaTextRange::Model() {
  box::BoxAccessibility* model = box_.Model();
  if (!model) return nullptr;
  // The text may have changed since the range was made: its ends stay within the text.
  const int length = model->Length();
  start_ = std::clamp(start_, 0, length);
  end_ = std::clamp(end_, start_, length);
  return model;
}

std::pair<int, int> UiaTextRange::UnitAt(box::BoxAccessibility& model, int offset, uia::TextUnit unit) {
  const int length = model.Length();
  switch (unit) {
    case uia::kCharacter: return model.BoundaryAt(offset, Boundary::kCharacter);
    case uia::kFormat: {
      if (offset >= length) return {length, length};
      const std::optional<box::BoxAccessibility::ColorSpan> span = model.ColorAt(offset);
      if (!span) return model.BoundaryAt(offset, Boundary::kCharacter);
      return {span->start, span->end};
    }
    case uia::kWord: return model.BoundaryAt(offset, Boundary::kWord);
    case uia::kLine: {
      // A line break belongs to the line it ends (the model gives it alone): a line at its break
      // is the whole line, unless the break is a line of its own.
      const std::pair<int, int> line = model.BoundaryAt(offset, Boundary::kLine);
      if (line.first == offset && line.second == offset + 1 && offset > 0) {
        const std::pair<int, int> before = model.BoundaryAt(offset - 1, Boundary::kLine);
        if (before.second == line.second) return before;
      }
      return line;
    }
    case uia::kParagraph: return model.BoundaryAt(offset, Boundary::kParagraph);
    case uia::kPage:
    case uia::kDocument: return {0, length};
  }
  return {0, length};
}

std::pair<int, int> UiaTextRange::Step(box::BoxAccessibility& model, int offset, uia::TextUnit unit, int count) {
  const int length = model.Length();
  int moved = 0;
  for (; count > 0 && offset < length; --count, ++moved) {
    offset = std::max(UnitAt(model, offset, unit).second, offset + 1);
  }
  for (; count < 0 && offset > 0; ++count, ++moved) {
    const int start = UnitAt(model, offset, unit).first;
    // At a unit's start the step goes to the start of the unit before it.
    offset = start < offset && offset < length ? start : UnitAt(model, offset - 1, unit).first;
  }
  return {std::clamp(offset, 0, length), moved};
}

// ---------------------------------------------------------------------------------------------
// IUnknown

HRESULT UiaTextRange::QueryInterface(REFIID id, void** object) {
  if (!object || id != kUiaTextRangeId) return ComObject::QueryInterface(id, object);
  *object = static_cast<uia::TextRangeProvider*>(this);
  AddRef();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Comparing and moving

HRESULT UiaTextRange::Clone(uia::TextRangeProvider** range) {
  if (!range) return E_POINTER;
  *range = Create(box_, start_, end_);
  return S_OK;
}

HRESULT UiaTextRange::Compare(uia::TextRangeProvider* range, BOOL* same) {
  if (!same) return E_POINTER;
  const UiaTextRange* other = Own(range);
  if (!other) return E_INVALIDARG;
  *same = other->start_ == start_ && other->end_ == end_;
  return S_OK;
}

HRESULT UiaTextRange::CompareEndpoints(uia::TextEndpoint endpoint, uia::TextRangeProvider* target,
                                       uia::TextEndpoint targetEndpoint, int* difference) {
  if (!difference) return E_POINTER;
  UiaTextRange* other = Own(target);
  if (!other) return E_INVALIDARG;
  *difference = Endpoint(endpoint) - other->Endpoint(targetEndpoint);
  return S_OK;
}

HRESULT UiaTextRange::ExpandToEnclosingUnit(uia::TextUnit unit) {
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  const int length = model->Length();
  // At the text's end, the last unit encloses it.
  const int at = start_ == length && length > 0 && unit != uia::kDocument ? length - 1 : start_;
  const auto [start, end] = UnitAt(*model, at, unit);
  start_ = start;
  end_ = std::max(end, start);
  return S_OK;
}

HRESULT UiaTextRange::Move(uia::TextUnit unit, int count, int* moved) {
  if (!moved) return E_POINTER;
  *moved = 0;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  const bool degenerate = start_ == end_;
  // A range moves as its start does: to the start of the count-th unit from its own.
  int from = start_;
  if (!degenerate && count > 0) from = UnitAt(*model, start_, unit).first;
  const auto [offset, steps] = Step(*model, from, unit, count);
  *moved = count < 0 ? -steps : steps;
  start_ = end_ = offset;
  if (!degenerate) ExpandToEnclosingUnit(unit);
  return S_OK;
}

HRESULT UiaTextRange::MoveEndpointByUnit(uia::TextEndpoint endpoint, uia::TextUnit unit, int count, int* moved) {
  if (!moved) return E_POINTER;
  *moved = 0;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  const auto [offset, steps] = Step(*model, Endpoint(endpoint), unit, count);
  *moved = count < 0 ? -steps : steps;
  Endpoint(endpoint) = offset;
  // An endpoint moved past the other takes it along.
  if (start_ > end_) (endpoint == uia::kStart ? end_ : start_) = offset;
  return S_OK;
}

HRESULT UiaTextRange::MoveEndpointByRange(uia::TextEndpoint endpoint, uia::TextRangeProvider* target,
                                          uia::TextEndpoint targetEndpoint) {
  UiaTextRange* other = Own(target);
  if (!other) return E_INVALIDARG;
  const int offset = other->Endpoint(targetEndpoint);
  Endpoint(endpoint) = offset;
  if (start_ > end_) (endpoint == uia::kStart ? end_ : start_) = offset;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// What the range holds

// The font and read-only state are the whole text's: the range has them everywhere or nowhere.
// A colour is looked for over the colour runs, from the range's start on or from its end back, and
// the stretch found is the first (last) run of that colour, joined with its neighbours of the same
// colour, within the range.
HRESULT UiaTextRange::FindAttribute(int attribute, VARIANT value, BOOL backward, uia::TextRangeProvider** found) {
  if (!found) return E_POINTER;
  *found = nullptr;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  bool everywhere = false;
  switch (attribute) {
    case uia::kForegroundColorAttribute: {
      if (value.vt != VT_I4) return E_INVALIDARG;
      const std::optional<std::pair<int, int>> run =
          ColorRun(*model, static_cast<sys::ColorRef>(value.lVal), backward != FALSE);
      if (run) *found = Create(box_, run->first, run->second);
      return S_OK;
    }
    case uia::kFontNameAttribute:
      if (value.vt != VT_BSTR) return E_INVALIDARG;
      everywhere = value.bstrVal && box_.FontFace() == std::u16string(reinterpret_cast<const char16_t*>(value.bstrVal),
                                                                     ::SysStringLen(value.bstrVal));
      break;
    case uia::kFontSizeAttribute:
      if (value.vt != VT_R8) return E_INVALIDARG;
      everywhere = value.dblVal == box_.FontPoints();
      break;
    case uia::kIsReadOnlyAttribute:
      if (value.vt != VT_BOOL) return E_INVALIDARG;
      everywhere = value.boolVal == VARIANT_FALSE;
      break;
    default: return S_OK;  // an attribute the text does not have: found nowhere
  }
  if (everywhere && start_ < end_) *found = Create(box_, start_, end_);
  return S_OK;
}

std::optional<std::pair<int, int>> UiaTextRange::ColorRun(box::BoxAccessibility& model, sys::ColorRef color, bool backward) const {
  std::optional<std::pair<int, int>> run;
  if (!backward) {
    for (int offset = start_; offset < end_;) {
      const std::optional<box::BoxAccessibility::ColorSpan> span = model.ColorAt(offset);
      if (!span) break;
      const int spanEnd = std::min(std::max(span->end, offset + 1), end_);
      if (span->color == color) {
        if (!run) run.emplace(offset, spanEnd);
        run->second = spanEnd;
      } else if (run) {
        break;
      }
      offset = spanEnd;
    }
    return run;
  }
  for (int offset = end_; offset > start_;) {
    const std::optional<box::BoxAccessibility::ColorSpan> span = model.ColorAt(offset - 1);
    if (!span) break;
    const int spanStart = std::max(std::min(span->start, offset - 1), start_);
    if (span->color == color) {
      if (!run) run.emplace(spanStart, offset);
      run->first = spanStart;
    } else if (run) {
      break;
    }
    offset = spanStart;
  }
  return run;
}

HRESULT UiaTextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase, uia::TextRangeProvider** found) {
  if (!found) return E_POINTER;
  *found = nullptr;
  if (!text || ::SysStringLen(text) == 0) return E_INVALIDARG;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  std::u16string wanted(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text));
  std::u16string within = model->Text(start_, end_);
  if (ignoreCase) {
    wanted = Folded(std::move(wanted));
    within = Folded(std::move(within));
  }
  const std::size_t at = backward ? within.rfind(wanted) : within.find(wanted);
  if (at == std::u16string::npos) return S_OK;  // not found: no range
  const int start = start_ + static_cast<int>(at);
  *found = Create(box_, start, start + static_cast<int>(wanted.size()));
  return S_OK;
}

HRESULT UiaTextRange::GetAttributeValue(int attribute, VARIANT* value) {
  if (!value) return E_POINTER;
  ::VariantInit(value);
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  switch (attribute) {
    case uia::kForegroundColorAttribute: {
      const std::optional<box::BoxAccessibility::ColorSpan> span = model->ColorAt(start_);
      if (!span) break;
      if (span->end < end_) return UiaBoxProvider::MixedAttributeValue(value);  // more than one colour
      value->vt = VT_I4;
      value->lVal = static_cast<LONG>(span->color);  // 0x00BBGGRR, as the system's COLORREF
      return S_OK;
    }
    case uia::kFontNameAttribute: {
      const std::u16string face = box_.FontFace();
      value->vt = VT_BSTR;
      value->bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(face.data()), static_cast<UINT>(face.size()));
      return S_OK;
    }
    case uia::kFontSizeAttribute:
      value->vt = VT_R8;
      value->dblVal = box_.FontPoints();
      return S_OK;
    case uia::kIsReadOnlyAttribute:
      value->vt = VT_BOOL;
      value->boolVal = VARIANT_FALSE;
      return S_OK;
    default: break;
  }
  return UiaBoxProvider::NotSupportedValue(value);
}

// One rectangle (left, top, width, height on the screen) per visual line the range covers, of
// the lines on screen only; a range without text gives the caret's place there.
HRESULT UiaTextRange::GetBoundingRectangles(SAFEARRAY** rectangles) {
  if (!rectangles) return E_POINTER;
  *rectangles = nullptr;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  const RECT area = box_.TextAreaOnScreen();
  const double height = area.bottom - area.top;
  std::vector<double> values;
  const auto add = [&](const box::BoxAccessibility::Extent& first, double right) {
    if (first.top + first.height <= 0 || first.top >= height) return;  // off screen
    values.insert(values.end(), {area.left + first.x, area.top + first.top, std::max(0.0, right - first.x), first.height});
  };
  if (start_ == end_) {
    add(model->CharacterExtent(start_), model->CharacterExtent(start_).x);
  } else {
    // From the first line on screen, when the range starts above it.
    int offset = std::max(start_, model->BoundaryAt(model->OffsetAt(0, 0), Boundary::kLine).first);
    while (offset < end_) {
      const auto [lineStart, lineEnd] = model->BoundaryAt(offset, Boundary::kLine);
      int last = std::min(end_, lineEnd) - 1;
      if (last > offset && model->Text(last, last + 1) == u"\n") --last;  // the break has no ink
      const box::BoxAccessibility::Extent first = model->CharacterExtent(offset);
      if (first.top >= height) break;  // below the screen: so is the rest
      const box::BoxAccessibility::Extent end = model->CharacterExtent(last);
      add(first, end.x + end.width);
      if (lineEnd <= offset) break;
      offset = lineEnd;
    }
  }
  *rectangles = Doubles(values);
  return *rectangles ? S_OK : E_OUTOFMEMORY;
}

HRESULT UiaTextRange::GetEnclosingElement(IRawElementProviderSimple** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  UiaBoxProvider* provider = box_.Provider();
  if (!provider) return UiaBoxProvider::kElementNotAvailable;
  *element = static_cast<IRawElementProviderSimple*>(provider);
  provider->AddRef();
  return S_OK;
}

// The text, at most maxLength units of it (all with -1); line breaks as CR, one unit each, as the
// system's rich-edit control gives them, so that offsets stay as they are.
HRESULT UiaTextRange::GetText(int maxLength, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (maxLength < -1) return E_INVALIDARG;
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  const int end = maxLength < 0 ? end_ : std::min(end_, start_ + maxLength);
  std::u16string units = model->Text(start_, end);
  if (maxLength >= 0 && units.size() > static_cast<std::size_t>(maxLength)) units.resize(static_cast<std::size_t>(maxLength));
  std::replace(units.begin(), units.end(), u'\n', u'\r');
  *text = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()), static_cast<UINT>(units.size()));
  return S_OK;
}

HRESULT UiaTextRange::Select() {
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  model->Select(start_, end_);
  return S_OK;
}

HRESULT UiaTextRange::ScrollIntoView(BOOL alignToTop) {
  box::BoxAccessibility* model = Model();
  if (!model) return UiaBoxProvider::kElementNotAvailable;
  box_.ShowOffset(alignToTop ? start_ : end_);
  return S_OK;
}

HRESULT UiaTextRange::GetChildren(SAFEARRAY** children) {
  if (!children) return E_POINTER;
  *children = ::SafeArrayCreateVector(VT_UNKNOWN, 0, 0);  // text without embedded objects
  return *children ? S_OK : E_OUTOFMEMORY;
}

}  // namespace win32
