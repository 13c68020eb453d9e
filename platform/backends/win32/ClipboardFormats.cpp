// The box's clipboard formats on Windows, made on demand from the copied text.
#include "ClipboardFormats.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "Exception.h"

namespace win32 {
namespace {

// The clipboard, open for the length of a scope (it opens only when no other program has it).
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardScope() {
    if (open_) ::CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// Movable global memory of size bytes, locked for the length of a scope; freed unless handed over.
class GlobalBlock {
 public:
  explicit GlobalBlock(std::size_t size) : memory_(::GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(size, 1))) {
    if (!memory_ || !(data_ = ::GlobalLock(memory_))) {
      if (memory_) ::GlobalFree(memory_);
      throw Exception("Not enough memory to copy the selection");
    }
  }
  ~GlobalBlock() {
    if (data_) ::GlobalUnlock(memory_);
    if (memory_) ::GlobalFree(memory_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  void* Data() const { return data_; }
  // Unlocked, and the caller's to free or to give to the clipboard.
  HGLOBAL Release() {
    ::GlobalUnlock(memory_);
    data_ = nullptr;
    return std::exchange(memory_, nullptr);
  }

 private:
  HGLOBAL memory_;
  void* data_ = nullptr;
};

// bytes and a terminating NUL, as the clipboard's byte formats have them.
HGLOBAL ZeroTerminated(std::string_view bytes) {
  GlobalBlock block(bytes.size() + 1);
  auto* data = static_cast<char*>(block.Data());
  std::memcpy(data, bytes.data(), bytes.size());
  data[bytes.size()] = '\0';
  return block.Release();
}

}  // namespace

ClipboardFormats::ClipboardFormats()
    : html_(::RegisterClipboardFormatW(L"HTML Format")), rtf_(::RegisterClipboardFormatW(L"Rich Text Format")) {}

bool ClipboardFormats::Offer(HWND owner, sys::ClipboardText text) {
  const OpenClipboardScope clipboard(owner);
  // Emptying tells the clipboard's owner, maybe this one, to let go of what it offered before.
  if (!clipboard.IsOpen() || !::EmptyClipboard()) return false;
  offered_.emplace(std::move(text));
  offered_->SetFont(font_);
  for (UINT format : {static_cast<UINT>(CF_UNICODETEXT), html_, rtf_}) ::SetClipboardData(format, nullptr);
  return true;
}

HGLOBAL ClipboardFormats::Make(const sys::ClipboardText& text, UINT format) const {
  if (format == CF_UNICODETEXT) {
    using LineBreaks = sys::ClipboardText::LineBreaks;
    GlobalBlock block((text.UnitBound(LineBreaks::kCrLf) + 1) * sizeof(char16_t));
    auto* units = static_cast<char16_t*>(block.Data());
    units[text.Text(units, LineBreaks::kCrLf)] = u'\0';
    return block.Release();
  }
  if (format == html_) return ZeroTerminated(text.HtmlWithClipboardHeader());
  if (format == rtf_) {
    std::string rtf;
    text.Rtf([&rtf](std::string_view piece) { rtf += piece; });
    return ZeroTerminated(rtf);
  }
  return nullptr;
}

void ClipboardFormats::Render(UINT format) const {
  if (!offered_) return;
  if (const HGLOBAL memory = Make(*offered_, format); memory && !::SetClipboardData(format, memory)) {
    ::GlobalFree(memory);  // the clipboard did not take it
  }
}

void ClipboardFormats::RenderAll(HWND owner) {
  if (!offered_) return;
  const OpenClipboardScope clipboard(owner);
  if (!clipboard.IsOpen() || ::GetClipboardOwner() != owner) return;
  for (UINT format : {static_cast<UINT>(CF_UNICODETEXT), html_, rtf_}) Render(format);
}

std::u16string ClipboardFormats::UnicodeText(HWND owner) {
  const OpenClipboardScope clipboard(owner);
  if (!clipboard.IsOpen()) return {};
  const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT);
  if (!memory) return {};  // an empty clipboard, or one without text
  const auto* units = static_cast<const char16_t*>(::GlobalLock(memory));
  if (!units) return {};
  // Up to the terminating NUL, and never past the block, whatever another program put there.
  const std::u16string_view block(units, ::GlobalSize(memory) / sizeof(char16_t));
  std::u16string text(block.substr(0, block.find(u'\0')));
  ::GlobalUnlock(memory);
  return text;
}

}  // namespace win32
