// The other program of an OLE drag, in a process of its own: either the source of a drag of text
// dropped at a point of the screen, or a window that takes drops and reports the text it got.
//
//   markview_drag_peer drop X Y TEXT          drags TEXT (Unicode text only) from here and drops it
//                                             at screen point X Y; prints "result HRESULT effect N"
//   markview_drag_peer target X Y W H EFFECT  shows a window at X Y W H that accepts text with
//                                             EFFECT (1 copy, 2 move); prints "ready" once it is
//                                             registered, then "dropped UTF-8 effect N" at the
//                                             first drop (line breaks as \r \n escapes), and
//                                             exits
#include "WindowsApi.h"

#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "ComObject.h"

namespace {

std::string Utf8(const wchar_t* text, int length) {
  std::string bytes(static_cast<std::size_t>(length) * 4 + 1, '\0');
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

// Line breaks as \r and \n escapes, so that the text stays on one line of the report.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

std::wstring Wide(const char* utf8) {
  std::wstring text(std::strlen(utf8) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), static_cast<int>(text.size()))) - 1);
  return text;
}

// Unicode text in global memory, the one format a plain-text program drags.
class TextData final : public win32::ComObject<IDataObject> {
 public:
  explicit TextData(std::wstring text) : text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const std::size_t size = (text_.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return E_OUTOFMEMORY;
    std::memcpy(::GlobalLock(memory), text_.c_str(), size);
    ::GlobalUnlock(memory);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return ::SHCreateStdEnumFmtEtc(1, &text, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ~TextData() override = default;
  std::wstring text_;
};

// Holds the drag over the point for a few of OLE's polls, so that the target under it is entered
// and dragged over, then drops as a released mouse button would.
class TimedSource final : public win32::ComObject<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD) override {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    return ++polls_ < 8 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  ~TimedSource() override = default;
  int polls_ = 0;
};

int DropAt(LONG x, LONG y, const char* text) {
  ::SetCursorPos(x, y);
  auto* data = new TextData(Wide(text));
  auto* source = new TimedSource;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = ::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  std::printf("result 0x%08lx effect %lu\n", static_cast<unsigned long>(result), effect);
  source->Release();
  data->Release();
  return result == DRAGDROP_S_DROP ? 0 : 1;
}

// A drop target that takes Unicode text and reports it.
class ReportingTarget final : public win32::ComObject<IDropTarget> {
 public:
  explicit ReportingTarget(DWORD effect) : effect_(effect) {}
  bool Dropped() const { return dropped_; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Offer(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Offer(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC wanted{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string text = "(no Unicode text)";
    if (data && SUCCEEDED(data->GetData(&wanted, &medium))) {
      if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(medium.hGlobal))) {
        text = Escaped(Utf8(units, static_cast<int>(::wcsnlen(units, ::GlobalSize(medium.hGlobal) / sizeof(wchar_t)))));
        ::GlobalUnlock(medium.hGlobal);
      }
      ::ReleaseStgMedium(&medium);
    }
    Offer(effect);
    std::printf("dropped %s effect %lu\n", text.c_str(), effect ? *effect : 0ul);
    std::fflush(stdout);
    dropped_ = true;
    return S_OK;
  }

 private:
  ~ReportingTarget() override = default;
  HRESULT Offer(DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    *effect &= effect_;
    return S_OK;
  }
  DWORD effect_;
  bool dropped_ = false;
};

int TakeDrops(int x, int y, int width, int height, DWORD effect) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"MarkviewDragPeer";
  ::RegisterClassW(&windowClass);
  // Shown without taking the keyboard from the program being tested, which is typed into meanwhile.
  const HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"DragPeer", WS_POPUP,
                                        x, y, width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window) ::ShowWindow(window, SW_SHOWNOACTIVATE);
  auto* target = new ReportingTarget(effect);
  if (!window || FAILED(::RegisterDragDrop(window, target))) {
    std::puts("error RegisterDragDrop");
    return 3;
  }
  std::puts("ready");
  std::fflush(stdout);
  MSG message;
  while (!target->Dropped() && ::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  ::RevokeDragDrop(window);
  target->Release();
  ::DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (FAILED(::OleInitialize(nullptr))) return 2;
  int status = 64;
  if (argc == 5 && std::strcmp(argv[1], "drop") == 0) status = DropAt(std::atol(argv[2]), std::atol(argv[3]), argv[4]);
  if (argc == 7 && std::strcmp(argv[1], "target") == 0) {
    status = TakeDrops(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       static_cast<DWORD>(std::atol(argv[6])));
  }
  ::OleUninitialize();
  return status;
}
