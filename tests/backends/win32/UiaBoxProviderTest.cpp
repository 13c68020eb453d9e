// The box's UI Automation provider, by direct calls on its interfaces in this process (wine's UI
// Automation client does not reach patterns): the Edit element's properties, the value pattern
// reading and setting the text, the text pattern's ranges (units, moves, text, attributes,
// rectangles, selection) over Big5 text, and every call refused once the box's window is gone.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AccessibleBox.h"
#include "BoxAccessibility.h"
#include "CodePage.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "UiaBoxProvider.h"
#include "UiaTextRange.h"
#include "Win32Form.h"

namespace {

using namespace testing_fakes;

// Copies a BSTR into a UTF-16 string and frees it, so every caller hands over ownership. The
// length comes from SysStringLen, not a terminator, which keeps any embedded null units. A null
// BSTR gives an empty string.
std::u16string Take(BSTR text) {
  std::u16string taken = text ? std::u16string(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text)) : u"";
  ::SysFreeString(text);
  return taken;
}

// A provider over a view of a control of the test's own, in the form's box window (whose form's
// caption names it).
class UiaBoxProviderTest : public Win32Form {
 protected:
  // Show("") comes first so that box_ exists before AccessibleBox::Create is given it. The text is
  // appended to the control before the editor and view are built over it. A width of 60 with the
  // fake measurer's 6 px ASCII gives the ten narrow characters a line that the text-pattern tests
  // rely on.
  void Open(std::string_view bytes, sys::ColorRef color = kDefault) {
    Show("");
    Append(control_, bytes, color);
    parts_ = std::make_unique<EditorAndView>(control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese),
                                                 measurer_, host_);
    parts_->view.Resize(60, 39);
    accessible_ = win32::AccessibleBox::Create(box_, parts_->view, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese));
    provider_ = accessible_->Provider();
    // The test holds a reference of its own, so provider_ stays usable after Disconnect, which the
    // disconnection tests need.
    provider_->AddRef();
  }
  // Disconnects the accessible box first and only then drops the test's reference to the provider.
  ~UiaBoxProviderTest() override {
    if (accessible_) accessible_->Disconnect();
    if (provider_) provider_->Release();
  }
  // Returns the VARIANT by value. A BSTR result belongs to the caller, and these tests free it
  // through Take.
  VARIANT Property(PROPERTYID property) {
    VARIANT value;
    EXPECT_EQ(provider_->GetPropertyValue(property, &value), S_OK) << property;
    return value;
  }

  box::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost host_;
  std::unique_ptr<EditorAndView> parts_;
  win32::AccessibleBox::Reference accessible_;
  win32::UiaBoxProvider* provider_ = nullptr;
};

TEST_F(UiaBoxProviderTest, IsAnEditElementNamedByTheFormWithTheValuePattern) {
  Open("x\xA4\xA4" "A\nyB");
  const struct {
    PROPERTYID property;
    VARTYPE type;
    // Read from lVal for VT_I4 and from boolVal for VT_BOOL, where VARIANT_TRUE is -1. A VT_EMPTY
    // case checks only the type.
    long number;  // VT_I4, VT_BOOL (-1 true)
  } cases[] = {
      {30003, VT_I4, win32::UiaBoxProvider::kEditControlType},  // control type
      {30009, VT_BOOL, VARIANT_TRUE},                            // keyboard focusable
      {30043, VT_BOOL, VARIANT_TRUE},                            // value pattern available
      {30046, VT_BOOL, VARIANT_FALSE},                           // value read-only
      {30000 + 999, VT_EMPTY, 0},                                // anything else: the host's
  };
  for (const auto& c : cases) {
    VARIANT value = Property(c.property);
    EXPECT_EQ(value.vt, c.type) << c.property;
    if (c.type == VT_I4) {
      EXPECT_EQ(value.lVal, c.number) << c.property;
    } else if (c.type == VT_BOOL) {
      EXPECT_EQ(value.boolVal, c.number) << c.property;
    }
  }
  // The name comes from the form's caption, not from the box's text.
  VARIANT name = Property(30005);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(Take(name.bstrVal), u"Form1");
  // The value gives the control's bare line break as CR LF, and the two bytes after x as one unit.
  VARIANT value = Property(30045);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Take(value.bstrVal), u"x\u4E2DA\r\nyB");

  ProviderOptions options{};
  ASSERT_EQ(provider_->get_ProviderOptions(&options), S_OK);
  EXPECT_TRUE(options & ProviderOptions_ServerSideProvider);
  // GetPatternProvider hands back an IUnknown. The test asks it for the value interface and then
  // releases the IUnknown, so only the ValueProvider reference is left to release.
  IUnknown* pattern = nullptr;
  ASSERT_EQ(provider_->GetPatternProvider(10002, &pattern), S_OK);
  ASSERT_NE(pattern, nullptr);
  win32::ValueProvider* valuePattern = nullptr;
  ASSERT_EQ(pattern->QueryInterface(win32::ValueProvider::kId, reinterpret_cast<void**>(&valuePattern)), S_OK);
  pattern->Release();
  BSTR text = nullptr;
  ASSERT_EQ(valuePattern->get_Value(&text), S_OK);
  EXPECT_EQ(Take(text), u"x\u4E2DA\r\nyB");
  BOOL readOnly = TRUE;
  EXPECT_EQ(valuePattern->get_IsReadOnly(&readOnly), S_OK);
  EXPECT_FALSE(readOnly);
  valuePattern->Release();
  ASSERT_EQ(provider_->GetPatternProvider(10014, &pattern), S_OK);
  ASSERT_NE(pattern, nullptr) << "the text pattern";
  pattern->Release();
  // An unsupported pattern is answered with S_OK and a null pointer, not with an error code.
  ASSERT_EQ(provider_->GetPatternProvider(10004, &pattern), S_OK);
  EXPECT_EQ(pattern, nullptr) << "no scroll pattern";
}

// SetValue encodes the string into the box's code page and turns CR LF into one break. A single
// Undo brings the old text back, so the replacement is one undo step. A null string is refused
// with E_INVALIDARG.
TEST_F(UiaBoxProviderTest, SettingTheValueReplacesTheTextInOneUndoStep) {
  Open("old \xA4\xA4");
  ASSERT_EQ(provider_->SetValue(L"new \u6587\r\nline"), S_OK);
  EXPECT_EQ(control_.Text(), "new \xA4\xE5\nline") << "encoded in the box's code page, CR LF as one break";
  EXPECT_TRUE(parts_->editor.Undo());
  EXPECT_EQ(control_.Text(), "old \xA4\xA4");
  EXPECT_EQ(provider_->SetValue(nullptr), E_INVALIDARG);
}

// Windows' events say only that something changed: a whole-text edit of a large box reaches the
// model's events as one bare change, its text never decoded for them, and the value still follows.
TEST_F(UiaBoxProviderTest, WholeTextEditsOfALargeBoxAreToldAsOneBareChangeEach) {
  std::string lines;
  // 50,000 lines at 7 units each make a value of 350,000 units.
  for (int i = 0; i < 50000; ++i) lines += "line \xA4\xA4\n";  // 12 bytes, 7 units a line
  Open(lines);
  box::BoxAccessibility& model = *accessible_->Model();
  using Kind = box::BoxAccessibility::Event::Kind;
  using Event = box::BoxAccessibility::Event;
  // Bare events carry no text. The expected lists are compared whole with what TakeEvents returns,
  // in order.
  const Event changed = Event::Bare(Kind::kTextChanged);
  const Event caret = Event::Bare(Kind::kCaretMoved);
  const Event selection = Event::Bare(Kind::kSelectionChanged);
  const struct {
    const char* name;
    void (*command)(box::BoxEditor&);
    std::vector<Event> told;
    std::u16string valueStart;
  } steps[] = {
      {"select all", [](box::BoxEditor& v) { v.SelectAll(); }, {selection}, u"line"},  // the caret stays at the end
      {"delete all", [](box::BoxEditor& v) { v.DeleteSelection(); }, {changed, caret, selection}, u""},
      {"its undo", [](box::BoxEditor& v) { v.Undo(); }, {changed, caret}, u"line \u4E2D\r\nline"},
      {"its redo", [](box::BoxEditor& v) { v.Redo(); }, {changed, caret}, u""},
      {"a large paste", [](box::BoxEditor& v) { v.Paste(std::u16string(1 << 20, u'p')); }, {changed, caret}, u"ppp"},
  };
  for (const auto& step : steps) {
    // Drains the events left by Open or by the previous step, so that only this command's events
    // are compared.
    model.TakeEvents();
    step.command(parts_->editor);
    EXPECT_EQ(model.TakeEvents(), step.told) << step.name;
    EXPECT_TRUE(accessible_->Value().starts_with(step.valueStart)) << step.name;
  }
}

// Once disconnected, every call answers kElementNotAvailable. SetValue also leaves the control's
// text as it was.
TEST_F(UiaBoxProviderTest, AnswersThatTheElementIsGoneOnceDisconnected) {
  Open("abc");
  accessible_->Disconnect();
  VARIANT value;
  EXPECT_EQ(provider_->GetPropertyValue(30003, &value), win32::UiaBoxProvider::kElementNotAvailable);
  BSTR text = nullptr;
  EXPECT_EQ(provider_->get_Value(&text), win32::UiaBoxProvider::kElementNotAvailable);
  EXPECT_EQ(provider_->SetValue(L"x"), win32::UiaBoxProvider::kElementNotAvailable);
  EXPECT_EQ(control_.Text(), "abc");
  IUnknown* pattern = nullptr;
  EXPECT_EQ(provider_->GetPatternProvider(10002, &pattern), win32::UiaBoxProvider::kElementNotAvailable);
}

// A text of three colours on two lines (the view holds ten narrow characters a line):
// "ab " default, "cd中文\n" blue, "xyz" red; 中 and 文 one unit each, the line break one.
class UiaTextPatternTest : public UiaBoxProviderTest {
 protected:
  // Unit offsets: "ab " 0-3, "cd" 3-5, 中 at 5, 文 at 6, the break at 7, "xyz" 8-11. The text
  // pattern is reached by QueryInterface on the provider itself.
  void SetUp() override {
    Open("ab ");
    Append(control_, "cd\xA4\xA4\xA4\xE5\n", kBlue);
    Append(control_, "xyz", kRed);
    void* text = nullptr;
    ASSERT_EQ(provider_->QueryInterface(win32::uia::TextProvider2::kId, &text), S_OK);
    text_ = static_cast<win32::uia::TextProvider2*>(text);
  }
  ~UiaTextPatternTest() override {
    if (text_) text_->Release();
  }
  using Range = win32::UiaTextRange;
  // A range of the text, held for the test's length.
  Range* At(int start, int end) {
    ranges_.emplace_back(Range::Create(*accessible_, start, end));
    return ranges_.back().get();
  }
  static std::pair<int, int> Ends(const Range* range) { return {range->Start(), range->End()}; }
  // What came back as a provider's range, held for the test's length.
  Range* Held(win32::uia::TextRangeProvider* range) {
    if (!range) return nullptr;
    ranges_.emplace_back(static_cast<Range*>(range));
    return ranges_.back().get();
  }
  // A maxLength of -1 asks for the whole range.
  static std::u16string Text(Range* range, int maxLength = -1) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
    return Take(text);
  }

  struct ReleaseRange {
    void operator()(Range* range) const { range->Release(); }
  };
  // Destroyed after the destructor body has released text_, and before the base destructor
  // disconnects and releases the provider.
  std::vector<std::unique_ptr<Range, ReleaseRange>> ranges_;
  win32::uia::TextProvider2* text_ = nullptr;
};

using Unit = win32::uia::TextUnit;

// Example: the word at 1 is "ab" (0-2), the space alone is a word (2-3), and "cd" is 3-5. Format
// units follow the colour runs 0-3, 3-8 and 8-11. The first line, 0-8, takes in its break. A
// degenerate range at the end, 11, expands to the last character, 10-11.
TEST_F(UiaTextPatternTest, ExpandsToTheUnitAroundItsStart) {
  const struct {
    int offset;
    Unit unit;
    std::pair<int, int> expected;
  } cases[] = {
      {0, Unit::kCharacter, {0, 1}},  {5, Unit::kCharacter, {5, 6}},  {10, Unit::kCharacter, {10, 11}},
      {11, Unit::kCharacter, {10, 11}},  // at the end: the last character
      {1, Unit::kWord, {0, 2}},       {2, Unit::kWord, {2, 3}},       {3, Unit::kWord, {3, 5}},
      {6, Unit::kWord, {5, 7}},       // the ideographs are a word of their own
      {1, Unit::kFormat, {0, 3}},     {4, Unit::kFormat, {3, 8}},     {9, Unit::kFormat, {8, 11}},
      {4, Unit::kLine, {0, 8}},       {9, Unit::kLine, {8, 11}},      {9, Unit::kParagraph, {8, 11}},
      {4, Unit::kDocument, {0, 11}},
  };
  for (const auto& c : cases) {
    Range* range = At(c.offset, c.offset);
    ASSERT_EQ(range->ExpandToEnclosingUnit(c.unit), S_OK);
    EXPECT_EQ(Ends(range), c.expected) << "offset " << c.offset << " unit " << c.unit;
  }
}

// A positive count moves the start and a negative count moves the end. Because the range is empty,
// both ends land on the same offset. moved reports the units actually crossed: {0, line, 5} stops
// at 11 after 2. moved starts at 99, so a value never written would show.
TEST_F(UiaTextPatternTest, EndpointsMoveByUnitsAndSayHowFar) {
  const struct {
    int offset;
    Unit unit;
    int count;
    int expectedOffset, expectedMoved;
  } cases[] = {
      {0, Unit::kCharacter, 3, 3, 3},   {11, Unit::kCharacter, 2, 11, 0}, {6, Unit::kCharacter, -2, 4, -2},
      {0, Unit::kWord, 1, 2, 1},        {0, Unit::kWord, 2, 3, 2},        {3, Unit::kWord, 2, 7, 2},
      {10, Unit::kWord, -1, 8, -1},     {8, Unit::kWord, -1, 7, -1},      {0, Unit::kLine, 5, 11, 2},
      {8, Unit::kLine, -1, 0, -1},      {9, Unit::kParagraph, -1, 8, -1}, {4, Unit::kFormat, 1, 8, 1},
      {4, Unit::kDocument, 1, 11, 1},   {0, Unit::kDocument, -1, 0, 0},
  };
  for (const auto& c : cases) {
    // The endpoint moved towards the other's side takes the other along.
    Range* range = At(c.offset, c.offset);
    int moved = 99;
    ASSERT_EQ(range->MoveEndpointByUnit(c.count < 0 ? win32::uia::kEnd : win32::uia::kStart, c.unit, c.count, &moved), S_OK);
    EXPECT_EQ(Ends(range), std::make_pair(c.expectedOffset, c.expectedOffset))
        << "offset " << c.offset << " unit " << c.unit << " count " << c.count;
    EXPECT_EQ(moved, c.expectedMoved) << "offset " << c.offset << " unit " << c.unit << " count " << c.count;
  }
  // An endpoint moved past the other takes it along; a range moves as a whole unit.
  Range* range = At(0, 2);
  int moved = 0;
  ASSERT_EQ(range->MoveEndpointByUnit(win32::uia::kStart, Unit::kWord, 2, &moved), S_OK);
  EXPECT_EQ(Ends(range), std::make_pair(3, 3));
  range = At(0, 2);
  // Moving by one word shifts the range onto the next word, the space at 2-3, and sizes it to that
  // word.
  ASSERT_EQ(range->Move(Unit::kWord, 1, &moved), S_OK);
  EXPECT_EQ(Ends(range), std::make_pair(2, 3));
  EXPECT_EQ(moved, 1);
  // Only the end moves, onto the other range's end at 11, so the range becomes 2-11.
  ASSERT_EQ(range->MoveEndpointByRange(win32::uia::kEnd, At(8, 11), win32::uia::kEnd), S_OK);
  EXPECT_EQ(Ends(range), std::make_pair(2, 11));
}

// CompareEndpoints gives the first endpoint's offset minus the second's. The start of 0-2 minus
// the end of 3-5 is 0 - 5 = -5. The end of 3-5 minus the end of 0-2 is 5 - 2 = 3.
TEST_F(UiaTextPatternTest, ComparesClonesAndEndpoints) {
  Range* range = At(3, 5);
  win32::uia::TextRangeProvider* clone = nullptr;
  ASSERT_EQ(range->Clone(&clone), S_OK);
  Held(clone);
  BOOL same = FALSE;
  ASSERT_EQ(range->Compare(clone, &same), S_OK);
  EXPECT_TRUE(same);
  ASSERT_EQ(range->Compare(At(3, 6), &same), S_OK);
  EXPECT_FALSE(same);
  int difference = 0;
  ASSERT_EQ(At(0, 2)->CompareEndpoints(win32::uia::kStart, range, win32::uia::kEnd, &difference), S_OK);
  EXPECT_EQ(difference, -5);
  ASSERT_EQ(range->CompareEndpoints(win32::uia::kEnd, At(0, 2), win32::uia::kEnd, &difference), S_OK);
  EXPECT_EQ(difference, 3);
}

// The limit counts units: 6 gives "ab cd" and 中. A limit of 0 gives an empty string, and -2 is
// refused.
TEST_F(UiaTextPatternTest, GivesItsTextUpToALimitAndFindsText) {
  Range* all = At(0, 11);
  EXPECT_EQ(Text(all), u"ab cd\u4E2D\u6587\rxyz") << "the line break as one CR, as offsets count it";
  EXPECT_EQ(Text(all, 6), u"ab cd\u4E2D");
  EXPECT_EQ(Text(all, 0), u"");
  EXPECT_EQ(Text(At(5, 7)), u"\u4E2D\u6587");
  BSTR text = nullptr;
  EXPECT_EQ(all->GetText(-2, &text), E_INVALIDARG);
  const struct {
    const wchar_t* wanted;
    BOOL backward, ignoreCase;
    std::pair<int, int> found;  // {-1, -1}: none
  } cases[] = {
      {L"CD", FALSE, TRUE, {3, 5}},   {L"CD", FALSE, FALSE, {-1, -1}}, {L"\u6587\rx", FALSE, FALSE, {-1, -1}},
      {L"\u6587", FALSE, FALSE, {6, 7}}, {L"b", TRUE, FALSE, {1, 2}},  {L"z", FALSE, FALSE, {10, 11}},
  };
  for (const auto& c : cases) {
    const BSTR wanted = ::SysAllocString(c.wanted);
    win32::uia::TextRangeProvider* found = nullptr;
    ASSERT_EQ(all->FindText(wanted, c.backward, c.ignoreCase, &found), S_OK);
    ::SysFreeString(wanted);
    Range* range = Held(found);
    EXPECT_EQ(range ? Ends(range) : std::make_pair(-1, -1), c.found) << c.found.first;
  }
}

// SetFont must come before the font attributes are read. A range that spans two colours, like 1-5,
// returns a value that is not VT_I4, so the VARIANT is cleared.
TEST_F(UiaTextPatternTest, AttributesAreTheColourTheFontAndEditable) {
  accessible_->SetFont({"MS Sans Serif", 8.25});
  VARIANT value;
  ASSERT_EQ(At(3, 5)->GetAttributeValue(win32::uia::kForegroundColorAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(static_cast<sys::ColorRef>(value.lVal), kBlue);
  ASSERT_EQ(At(9, 10)->GetAttributeValue(win32::uia::kForegroundColorAttribute, &value), S_OK);
  EXPECT_EQ(static_cast<sys::ColorRef>(value.lVal), kRed);
  ASSERT_EQ(At(1, 5)->GetAttributeValue(win32::uia::kForegroundColorAttribute, &value), S_OK);
  EXPECT_NE(value.vt, VT_I4) << "two colours: the mixed value";
  ::VariantClear(&value);
  ASSERT_EQ(At(0, 1)->GetAttributeValue(win32::uia::kFontNameAttribute, &value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Take(value.bstrVal), u"MS Sans Serif");
  ASSERT_EQ(At(0, 1)->GetAttributeValue(win32::uia::kFontSizeAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_R8);
  EXPECT_EQ(value.dblVal, 8.25);
  ASSERT_EQ(At(0, 1)->GetAttributeValue(win32::uia::kIsReadOnlyAttribute, &value), S_OK);
  EXPECT_EQ(value.vt, VT_BOOL);
  EXPECT_EQ(value.boolVal, VARIANT_FALSE);
  ASSERT_EQ(At(0, 1)->GetAttributeValue(40014, &value), S_OK);  // italic: not given
  EXPECT_NE(value.vt, VT_BOOL);
  ::VariantClear(&value);
}

// After the fixture's text: 20,000 more red characters (a run longer than one look at the colour
// runs takes in), then "q" in the default colour again: offsets 11-20011 red, 20011-20012 default.
TEST_F(UiaTextPatternTest, FindsTheFirstOrLastStretchOfAnAttributesValue) {
  // The red "xyz" at 8-11 joins the appended run, so red runs from 8 to 20011.
  Append(control_, std::string(20000, 'z'), kRed);
  Append(control_, "q", kDefault);
  accessible_->SetFont({"MS Sans Serif", 8.25});
  // Builds VT_I4 variants for colours, matching what GetAttributeValue returns for the foreground
  // colour.
  auto color = [](sys::ColorRef c) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(c);
    return v;
  };
  VARIANT size;
  size.vt = VT_R8;
  size.dblVal = 8.25;
  VARIANT otherSize = size;
  otherSize.dblVal = 10;
  VARIANT editable;
  editable.vt = VT_BOOL;
  editable.boolVal = VARIANT_FALSE;
  VARIANT readOnly = editable;
  readOnly.boolVal = VARIANT_TRUE;
  constexpr std::pair<int, int> kNone{-1, -1};
  const struct {
    int attribute;
    VARIANT value;
    std::pair<int, int> within;
    BOOL backward;
    std::pair<int, int> found;
  } cases[] = {
      {win32::uia::kForegroundColorAttribute, color(kRed), {0, 20012}, FALSE, {8, 20011}},  // joined across looks
      {win32::uia::kForegroundColorAttribute, color(kRed), {0, 20012}, TRUE, {8, 20011}},
      {win32::uia::kForegroundColorAttribute, color(kRed), {9, 15000}, TRUE, {9, 15000}},  // cut to the range
      {win32::uia::kForegroundColorAttribute, color(kDefault), {0, 20012}, FALSE, {0, 3}},
      {win32::uia::kForegroundColorAttribute, color(kDefault), {0, 20012}, TRUE, {20011, 20012}},
      {win32::uia::kForegroundColorAttribute, color(kBlue), {4, 6}, FALSE, {4, 6}},
      {win32::uia::kForegroundColorAttribute, color(kBlue), {0, 3}, FALSE, kNone},
      {win32::uia::kForegroundColorAttribute, color(kBlue), {8, 20012}, TRUE, kNone},
      {win32::uia::kForegroundColorAttribute, color(kBlue), {5, 5}, FALSE, kNone},  // an empty range
      {win32::uia::kFontSizeAttribute, size, {2, 9}, FALSE, {2, 9}},
      {win32::uia::kFontSizeAttribute, otherSize, {2, 9}, TRUE, kNone},
      {win32::uia::kIsReadOnlyAttribute, editable, {0, 4}, TRUE, {0, 4}},
      {win32::uia::kIsReadOnlyAttribute, readOnly, {0, 4}, FALSE, kNone},
      {40014, editable, {0, 4}, FALSE, kNone},  // italic: no text has it
  };
  for (const auto& c : cases) {
    win32::uia::TextRangeProvider* found = nullptr;
    ASSERT_EQ(At(c.within.first, c.within.second)->FindAttribute(c.attribute, c.value, c.backward, &found), S_OK)
        << "case " << (&c - cases);
    const Range* range = Held(found);
    EXPECT_EQ(range ? Ends(range) : kNone, c.found) << "case " << (&c - cases);
  }
  struct FontCase {
    const wchar_t* face;
    bool found;
  };
  // The face name is matched against the one given to SetFont. Any other name finds nothing.
  for (const FontCase& c : {FontCase{L"MS Sans Serif", true}, FontCase{L"Tahoma", false}}) {
    VARIANT face;
    face.vt = VT_BSTR;
    face.bstrVal = ::SysAllocString(c.face);
    win32::uia::TextRangeProvider* found = nullptr;
    ASSERT_EQ(At(1, 7)->FindAttribute(win32::uia::kFontNameAttribute, face, FALSE, &found), S_OK);
    const Range* range = Held(found);
    EXPECT_EQ(range ? Ends(range) : kNone, c.found ? std::pair(1, 7) : kNone) << "face found: " << c.found;
    ::SysFreeString(face.bstrVal);
  }
  win32::uia::TextRangeProvider* found = nullptr;
  // A value whose type is not the attribute's own is refused with E_INVALIDARG, and found stays
  // null. A null output pointer gives E_POINTER.
  EXPECT_EQ(At(0, 3)->FindAttribute(win32::uia::kFontSizeAttribute, editable, FALSE, &found), E_INVALIDARG)
      << "a value of another type than the attribute's";
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(At(0, 3)->FindAttribute(win32::uia::kFontSizeAttribute, size, FALSE, nullptr), E_POINTER);
}

// Rectangles come back as a flat array of doubles, four per visual line, in screen coordinates.
// The expected values are relative to the text area and shifted by its left and top below. First
// line of 0-11: five narrow characters at 6 px plus two ideographs at 12 px gives 30 + 24 = 54.
TEST_F(UiaTextPatternTest, BoundingRectanglesAreOnePerVisualLineOnTheScreen) {
  const RECT area = accessible_->TextAreaOnScreen();
  const double line = FakeMeasurer::kLineHeight;
  const struct {
    int start, end;
    std::vector<double> expected;  // left, top, width, height per line
  } cases[] = {
      {0, 11, {0, 0, 54, line, 0, line, 18, line}},  // the break has no ink
      {3, 6, {18, 0, 24, line}},                     // c, d, 中
      {9, 9, {6, line, 0, line}},                    // no text: where the caret would stand
  };
  for (const auto& c : cases) {
    SAFEARRAY* rectangles = nullptr;
    ASSERT_EQ(At(c.start, c.end)->GetBoundingRectangles(&rectangles), S_OK);
    ASSERT_NE(rectangles, nullptr);
    LONG upper = -1;
    ::SafeArrayGetUBound(rectangles, 1, &upper);
    // The upper bound is inclusive, so the array holds upper + 1 elements.
    std::vector<double> values(static_cast<std::size_t>(upper + 1));
    for (LONG i = 0; i <= upper; ++i) ::SafeArrayGetElement(rectangles, &i, &values[static_cast<std::size_t>(i)]);
    ::SafeArrayDestroy(rectangles);
    std::vector<double> expected = c.expected;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
      expected[i] += area.left;
      expected[i + 1] += area.top;
    }
    EXPECT_EQ(values, expected) << c.start << "-" << c.end;
  }
}

TEST_F(UiaTextPatternTest, DocumentSelectionCaretVisibleAndPointRanges) {
  win32::uia::TextRangeProvider* range = nullptr;
  ASSERT_EQ(text_->get_DocumentRange(&range), S_OK);
  EXPECT_EQ(Ends(Held(range)), std::make_pair(0, 11));
  ASSERT_EQ(At(3, 6)->Select(), S_OK);
  // Selecting units 3-6 selects bytes 3-7 in the control, because 中 is two bytes.
  EXPECT_EQ(std::make_pair(control_.SelectionStart(), control_.SelectionEnd()), std::make_pair(std::size_t{3}, std::size_t{7}))
      << "byte positions: 中 is two bytes";
  // Expects exactly one range in the array. Reading an element of an IUnknown array with
  // SafeArrayGetElement adds a reference, which Held takes over. Destroying the array then
  // releases the array's own reference.
  const auto only = [this](SAFEARRAY* ranges) {
    LONG upper = -1;
    ::SafeArrayGetUBound(ranges, 1, &upper);
    EXPECT_EQ(upper, 0);
    IUnknown* first = nullptr;
    LONG index = 0;
    ::SafeArrayGetElement(ranges, &index, &first);  // a reference of its own
    ::SafeArrayDestroy(ranges);
    return Held(static_cast<win32::uia::TextRangeProvider*>(static_cast<Range*>(first)));
  };
  SAFEARRAY* ranges = nullptr;
  ASSERT_EQ(text_->GetSelection(&ranges), S_OK);
  EXPECT_EQ(Ends(only(ranges)), std::make_pair(3, 6));
  ASSERT_EQ(text_->GetVisibleRanges(&ranges), S_OK);
  EXPECT_EQ(Ends(only(ranges)), std::make_pair(0, 11));
  // Byte 10 is "ab " (3) + "cd" (2) + two 2-byte ideographs (4) + the break (1). That is unit
  // offset 8.
  parts_->editor.SetCaret(10, false);  // byte 10: before x
  ::SetFocus(box_);
  BOOL active = FALSE;
  ASSERT_EQ(text_->GetCaretRange(&active, &range), S_OK);
  EXPECT_EQ(Ends(Held(range)), std::make_pair(8, 8));
  EXPECT_TRUE(active) << "the box's window has the focus";
  const RECT area = accessible_->TextAreaOnScreen();
  // x = 18 + 1 falls just inside 'c', which starts at 3 × 6 px. The point range is therefore the
  // empty range at 3.
  ASSERT_EQ(text_->RangeFromPoint({area.left + 6.0 * 3 + 1, area.top + 2.0}, &range), S_OK);
  EXPECT_EQ(Ends(Held(range)), std::make_pair(3, 3));
  win32::uia::SupportedTextSelection selection{};
  ASSERT_EQ(text_->get_SupportedTextSelection(&selection), S_OK);
  EXPECT_EQ(selection, win32::uia::kSelectionSingle);
  // Only a single selection is supported, so adding a range to it is refused.
  EXPECT_EQ(At(0, 1)->AddToSelection(), win32::uia::kInvalidOperation);
}

// A range created before the disconnection refuses its calls too, and so does the text pattern.
TEST_F(UiaTextPatternTest, RangesAnswerThatTheElementIsGoneOnceDisconnected) {
  Range* range = At(0, 2);
  accessible_->Disconnect();
  BSTR text = nullptr;
  EXPECT_EQ(range->GetText(-1, &text), win32::UiaBoxProvider::kElementNotAvailable);
  int moved = 0;
  EXPECT_EQ(range->Move(Unit::kWord, 1, &moved), win32::UiaBoxProvider::kElementNotAvailable);
  EXPECT_EQ(range->Select(), win32::UiaBoxProvider::kElementNotAvailable);
  win32::uia::TextRangeProvider* document = nullptr;
  EXPECT_EQ(text_->get_DocumentRange(&document), win32::UiaBoxProvider::kElementNotAvailable);
}

// The form's own box answers UI Automation's root object request.
TEST_F(Win32Form, BoxAnswersUiAutomationsRequestForItsProvider) {
  Show("abc");
  // WM_GETOBJECT with the root object id is answered with a positive result, not passed on with 0.
  EXPECT_GT(::SendMessageW(box_, WM_GETOBJECT, 0, static_cast<LPARAM>(win32::UiaBoxProvider::kRootObjectId)), 0);
}

}  // namespace
