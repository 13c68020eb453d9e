// OLE drag and drop of the box, with this test as the other program: the box's window registered
// as a drop target, the dragged selection's data object and its formats, and drops of Unicode and
// ANSI text (and of data without text) on the box's drop target, each one undo step.
#include "WindowsApi.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BoxController.h"
#include "BoxDragDrop.h"
#include "CodePage.h"
#include "DragDataObject.h"
#include "BoxView.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "TextSource.h"
#include "Win32Form.h"

namespace {

using namespace testing_fakes;

const sys::CodePage& Big5() { return sys::CodePage::Get(sys::CodePageId::kTraditionalChinese); }

// The text a data object offers, read whole; none when it offers none.
std::optional<std::u16string> TextOf(IDataObject& data) {
  const std::unique_ptr<box::TextSource> source = win32::BoxDragDrop::TextOf(data, Big5());
  if (!source) return std::nullopt;
  std::u16string text;
  while (source->ReadPiece(text, 3)) {
  }
  return text;
}

// Data another program drags: one format of global memory, or none.
class OneFormatData final : public IDataObject {
 public:
  OneFormatData(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id != __uuidof(IUnknown) && id != __uuidof(IDataObject)) return E_NOINTERFACE;
    *object = static_cast<IDataObject*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(::GlobalLock(memory), bytes_.data(), bytes_.size());
    ::GlobalUnlock(memory);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  CLIPFORMAT format_;
  std::string bytes_;
};

std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) + std::string(2, '\0');
}

// A drop target over a view of a control of the test's own, in the form's box window (for its
// place on the screen; 6 pixels a character, from the fake measurer).
class BoxDragDropTest : public Win32Form {
 protected:
  void Open(std::string_view bytes) {
    Show("");
    control_ = std::make_unique<box::RichEditControl>(kDefault);
    Append(*control_, bytes, kDefault);
    parts_ = std::make_unique<EditorAndView>(*control_, Big5(), measurer_, viewHost_);
    parts_->view.Resize(120, 39);
    controller_ = std::make_unique<box::BoxController>(parts_->editor, parts_->view, boxHost_);
    target_ = win32::BoxDragDrop::Create(box_, parts_->view, *controller_, Big5());
  }
  ~BoxDragDropTest() override {
    if (target_) {
      target_->Revoke();
      target_->Release();
    }
  }
  // The screen point over the boundary before character `position` of the first line.
  POINTL Before(int position) const {
    POINT point{1 + 6 * position + 1, 1 + 5};  // the text stands 1 pixel inside the client area
    ::ClientToScreen(box_, &point);
    return POINTL{point.x, point.y};
  }
  // Drags data over the target to before position and drops it there with keys; the effect each gave.
  std::pair<DWORD, DWORD> DragAndDrop(IDataObject& data, int position, DWORD keys) {
    DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target_->DragEnter(&data, keys, Before(position), &over), S_OK);
    DWORD dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target_->Drop(&data, keys, Before(position), &dropped), S_OK);
    return {over, dropped};
  }

  std::unique_ptr<box::RichEditControl> control_;
  FakeMeasurer measurer_;
  CountingHost viewHost_;
  FakeBoxHost boxHost_;
  std::unique_ptr<EditorAndView> parts_;
  std::unique_ptr<box::BoxController> controller_;
  win32::BoxDragDrop* target_ = nullptr;
};

// A drop target that takes nothing.
class RefusingTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id != __uuidof(IUnknown) && id != __uuidof(IDropTarget)) return E_NOINTERFACE;
    *object = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }

 private:
  static HRESULT Refuse(DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

TEST_F(Win32Form, TheBoxIsRegisteredAsADropTarget) {
  Show("abc");
  RefusingTarget other;
  // A window takes one drop target: a second registration is refused while the box's stands.
  EXPECT_EQ(::RegisterDragDrop(box_, &other), DRAGDROP_E_ALREADYREGISTERED);
}

TEST_F(BoxDragDropTest, TextFromAnotherProgramLandsAtTheDropPointInOneUndoStep) {
  const struct {
    const char* name;
    CLIPFORMAT format;
    std::string bytes;
    DWORD keys;
    DWORD effect;
    std::string text;  // the box's bytes after the drop
  } cases[] = {
      {"Unicode", CF_UNICODETEXT, Utf16Bytes(u"x\u4E2D\r\ny"), MK_LBUTTON, DROPEFFECT_MOVE, "ab" "x\xA4\xA4\ny" "cd"},
      {"UnicodeCopiedWithCtrl", CF_UNICODETEXT, Utf16Bytes(u"q"), MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY, "abqcd"},
      {"AnsiInTheBoxsCodePage", CF_TEXT, std::string("\xA4\xE5z", 3) + '\0', MK_LBUTTON, DROPEFFECT_MOVE, "ab\xA4\xE5zcd"},
      {"NoText", CF_BITMAP, "", MK_LBUTTON, DROPEFFECT_NONE, "abcd"},
  };
  for (const auto& c : cases) {
    Open("abcd");
    OneFormatData data(c.format, c.bytes);
    const auto [over, dropped] = DragAndDrop(data, 2, c.keys);
    EXPECT_EQ(over, c.effect) << c.name;
    EXPECT_EQ(dropped, c.effect) << c.name;
    EXPECT_EQ(control_->Text(), c.text) << c.name;
    if (c.effect != DROPEFFECT_NONE) {
      EXPECT_TRUE(parts_->editor.Undo()) << c.name;
      EXPECT_EQ(control_->Text(), "abcd") << c.name << ": one undo step takes it all away";
    }
    target_->Revoke();
    target_->Release();
    target_ = nullptr;
    controller_.reset();
    parts_.reset();
    application_.reset();  // a fresh form for the next case
    Application = nullptr;
    Form1 = nullptr;
  }
}

TEST_F(BoxDragDropTest, LeavingOrARefusedDragDropsNothing) {
  Open("abcd");
  OneFormatData data(CF_UNICODETEXT, Utf16Bytes(u"x"));
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target_->DragEnter(&data, MK_LBUTTON, Before(1), &effect), S_OK);
  EXPECT_EQ(target_->DragOver(MK_LBUTTON, Before(3), &effect), S_OK);
  EXPECT_EQ(target_->DragLeave(), S_OK);
  EXPECT_EQ(control_->Text(), "abcd");
  effect = DROPEFFECT_COPY;  // a source that allows only a copy
  EXPECT_EQ(target_->DragEnter(&data, MK_LBUTTON, Before(1), &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
}

// The other program's window: a drop target that takes text with the effect it is set to report.
class ReceivingWindow {
 public:
  explicit ReceivingWindow(DWORD reported) : target_(reported) {
    // A class of its own: a static control is transparent to the pointer, so never a drop's target.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MarkviewTestReceiver";
    ::RegisterClassW(&windowClass);  // fails harmlessly when registered already
    window_ = ::CreateWindowExW(WS_EX_TOPMOST, L"MarkviewTestReceiver", L"receiver", WS_POPUP | WS_VISIBLE, 600, 500,
                                200, 100, nullptr, nullptr, nullptr, nullptr);
    registered_ = ::RegisterDragDrop(window_, &target_) == S_OK;
  }
  ~ReceivingWindow() {
    if (registered_) ::RevokeDragDrop(window_);
    ::DestroyWindow(window_);
  }
  ReceivingWindow(const ReceivingWindow&) = delete;
  ReceivingWindow& operator=(const ReceivingWindow&) = delete;
  bool Registered() const { return registered_; }
  POINT Middle() const { return POINT{700, 550}; }
  const std::optional<std::u16string>& Received() const { return target_.received; }

 private:
  class Target final : public IDropTarget {
   public:
    explicit Target(DWORD reported) : reported_(reported) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
      if (id != __uuidof(IUnknown) && id != __uuidof(IDropTarget)) return E_NOINTERFACE;
      *object = static_cast<IDropTarget*>(this);
      return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives as long as its window
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Report(effect); }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Report(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
      received = TextOf(*data);
      return Report(effect);
    }
    std::optional<std::u16string> received;

   private:
    HRESULT Report(DWORD* effect) {
      *effect &= reported_;
      return S_OK;
    }
    DWORD reported_;
  };

  Target target_;
  HWND window_ = nullptr;
  bool registered_ = false;
};

// A selection dragged past the box's edge goes out through OLE: with no button held, the drag
// drops at once where the pointer stands, over the receiving window.
TEST_F(Win32Form, ASelectionDraggedOutGoesToTheTargetAndLeavesOnlyOnAMove) {
  const struct {
    DWORD reported;
    std::string left;  // the box's bytes afterwards
  } cases[] = {{DROPEFFECT_MOVE, "ef"}, {DROPEFFECT_COPY, "abcdef"}};
  for (const auto& c : cases) {
    Show("abcdef");
    ReceivingWindow receiver(c.reported);
    ASSERT_TRUE(receiver.Registered());
    const POINT middle = receiver.Middle();
    ::SetCursorPos(middle.x, middle.y);
    Pump(100);  // the receiver shown, and the pointer over it, as the system sees them
    Form1->RichEdit1->Control().SetSelection(0, 4);
    ::SendMessageW(box_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5));
    ::SendMessageW(box_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, 5));  // past the box's left edge
    ::SendMessageW(box_, WM_LBUTTONUP, 0, MAKELPARAM(-40, 5));
    EXPECT_EQ(receiver.Received(), std::optional<std::u16string>(u"abcd")) << c.reported;
    EXPECT_EQ(Text(), c.left) << c.reported;
    if (c.reported == DROPEFFECT_MOVE) {
      Press('Z', true);
      EXPECT_EQ(Text(), "abcdef") << "the move out is one undo step";
    }
    application_.reset();
    Application = nullptr;
    Form1 = nullptr;
  }
}

TEST(DragDataObject, OffersTheSelectionAsUnicodeTextHtmlAndRtf) {
  box::RichEditControl control(kDefault);
  Append(control, "x\xA4\xA4\ny", kBlue);
  IDataObject* data = win32::DragDataObject::Create(box::ClipboardText(control, 0, control.Length(), Big5()), {"Ming", 9});
  EXPECT_EQ(TextOf(*data), std::optional<std::u16string>(u"x\u4E2D\r\ny"));
  const auto formatText = [data](UINT format) {
    FORMATETC wanted{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&wanted, &medium) != S_OK) return std::string("<none>");
    std::string text(static_cast<const char*>(::GlobalLock(medium.hGlobal)));
    ::GlobalUnlock(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return text;
  };
  EXPECT_EQ(formatText(::RegisterClipboardFormatW(L"Rich Text Format")).rfind("{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset136 Ming;}}", 0), 0u);
  EXPECT_NE(formatText(::RegisterClipboardFormatW(L"HTML Format")).find("<style>c1{color:#00f}</style><span style=\"white-space:pre-wrap\"><c1>x\xE4\xB8\xAD<br>y</c1>"), std::string::npos);
  EXPECT_EQ(formatText(CF_BITMAP), "<none>");
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  std::vector<CLIPFORMAT> listed;
  FORMATETC format;
  while (formats->Next(1, &format, nullptr) == S_OK) listed.push_back(format.cfFormat);
  formats->Release();
  EXPECT_EQ(listed.size(), 3u);
  data->Release();
}

}  // namespace
