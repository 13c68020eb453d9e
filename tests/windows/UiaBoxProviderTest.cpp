// The box's UI Automation provider, by direct calls on its interfaces in this process (wine's UI
// Automation client does not reach patterns): the Edit element's properties, the value pattern
// reading and setting the text, and every call refused once the box's window is gone.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AccessibleBox.h"
#include "CodePage.h"
#include "EditView.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "UiaBoxProvider.h"
#include "Win32Form.h"

namespace {

using namespace testing_fakes;

// Takes ownership of the BSTR. It reads SysStringLen units, so embedded NULs are kept and nothing
// relies on a terminator. A null BSTR gives an empty string. The BSTR is freed, so the caller must
// not touch it afterwards.
std::u16string Take(BSTR text) {
  std::u16string taken = text ? std::u16string(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text)) : u"";
  ::SysFreeString(text);
  return taken;
}

// A provider over a view of a control of the test's own, in the form's box window (whose form's
// caption names it).
class UiaBoxProviderTest : public Win32Form {
 protected:
  // The text goes into the test's own control, not the form's box. The view is built before
  // AccessibleBox::Create because the accessible object takes it by reference.
  void Open(std::string_view bytes) {
    Show("");
    Append(control_, bytes, kDefault);
    view_ = std::make_unique<sys::EditView>(control_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese),
                                            measurer_, host_);
    view_->Resize(60, 39);
    accessible_ = win32::AccessibleBox::Create(box_, *view_, sys::CodePage::Get(sys::CodePageId::kTraditionalChinese));
    provider_ = accessible_->Provider();
    // This extra reference keeps provider_ callable after Disconnect. The destructor releases it.
    provider_->AddRef();
  }
  // Disconnect runs before the members, view_ included, are destroyed, so the provider stops
  // answering first. A test that already disconnected makes this a second Disconnect call.
  ~UiaBoxProviderTest() override {
    if (accessible_) accessible_->Disconnect();
    if (provider_) provider_->Release();
  }
  // A failing call only records a non-fatal failure. The VARIANT is still returned to the caller.
  VARIANT Property(PROPERTYID property) {
    VARIANT value;
    EXPECT_EQ(provider_->GetPropertyValue(property, &value), S_OK) << property;
    return value;
  }

  // Members are destroyed in reverse order, so view_ goes before the control, measurer and host it
  // refers to.
  sys::RichEditControl control_{kDefault};
  FakeMeasurer measurer_;
  CountingHost host_;
  std::unique_ptr<sys::EditView> view_;
  win32::AccessibleBox::Reference accessible_;
  win32::UiaBoxProvider* provider_ = nullptr;
};

// In the box's code page the byte pair after x reads as U+4E2D. The lone LF comes back as CR LF.
TEST_F(UiaBoxProviderTest, IsAnEditElementNamedByTheFormWithTheValuePattern) {
  Open("x\xA4\xA4" "A\nyB");
  const struct {
    PROPERTYID property;
    VARTYPE type;
    long number;  // VT_I4, VT_BOOL (-1 true)
  } cases[] = {
      {30003, VT_I4, win32::UiaBoxProvider::kEditControlType},  // control type
      {30009, VT_BOOL, VARIANT_TRUE},                            // keyboard focusable
      {30043, VT_BOOL, VARIANT_TRUE},                            // value pattern available
      {30046, VT_BOOL, VARIANT_FALSE},                           // value read-only
      {30000 + 999, VT_EMPTY, 0},                                // anything else: the host's
  };
  // Rows of type VT_EMPTY check only the type.
  for (const auto& c : cases) {
    VARIANT value = Property(c.property);
    EXPECT_EQ(value.vt, c.type) << c.property;
    if (c.type == VT_I4) {
      EXPECT_EQ(value.lVal, c.number) << c.property;
    } else if (c.type == VT_BOOL) {
      EXPECT_EQ(value.boolVal, c.number) << c.property;
    }
  }
  // The name and value come back as caller-owned BSTRs, which Take frees.
  VARIANT name = Property(30005);
  ASSERT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(Take(name.bstrVal), u"Form1");
  VARIANT value = Property(30045);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Take(value.bstrVal), u"x\u4E2DA\r\nyB");

  ProviderOptions options{};
  ASSERT_EQ(provider_->get_ProviderOptions(&options), S_OK);
  EXPECT_TRUE(options & ProviderOptions_ServerSideProvider);
  // The IUnknown from GetPatternProvider is released once QueryInterface has added valuePattern's
  // own reference. That reference is dropped after the checks.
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
  // An unsupported pattern gives S_OK with a null pointer rather than an error.
  ASSERT_EQ(provider_->GetPatternProvider(10014, &pattern), S_OK);
  EXPECT_EQ(pattern, nullptr) << "no text pattern is offered";
}

// SetValue takes UTF-16, encodes it into the box's code page and turns CR LF into one LF. A single
// Undo brings back the whole old text. A null string is refused with E_INVALIDARG.
TEST_F(UiaBoxProviderTest, SettingTheValueReplacesTheTextInOneUndoStep) {
  Open("old \xA4\xA4");
  ASSERT_EQ(provider_->SetValue(L"new \u6587\r\nline"), S_OK);
  EXPECT_EQ(control_.Text(), "new \xA4\xE5\nline") << "encoded in the box's code page, CR LF as one break";
  EXPECT_TRUE(view_->Undo());
  EXPECT_EQ(control_.Text(), "old \xA4\xA4");
  EXPECT_EQ(provider_->SetValue(nullptr), E_INVALIDARG);
}

// provider_ stays usable after Disconnect thanks to the AddRef in Open. Each call below reports
// kElementNotAvailable, and SetValue leaves the text unchanged.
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

// The form's own box answers UI Automation's root object request.
TEST_F(Win32Form, BoxAnswersUiAutomationsRequestForItsProvider) {
  // A positive LRESULT means the box returned a provider for the root object id.
  Show("abc");
  EXPECT_GT(::SendMessageW(box_, WM_GETOBJECT, 0, static_cast<LPARAM>(win32::UiaBoxProvider::kRootObjectId)), 0);
}

}  // namespace
