// The box's clipboard formats on Windows, made on demand from the copied text.
#include "ClipboardFormats.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Exception.h"
#include "HtmlWriter.h"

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

// The clipboard's Unicode text where it lies: the clipboard open and the text's memory locked for
// as long as this lives.
class HeldUnicodeText {
 public:
  explicit HeldUnicodeText(HWND owner) : clipboard_(owner) {
    if (clipboard_.IsOpen()) memory_ = ::GetClipboardData(CF_UNICODETEXT);
    if (memory_) units_ = static_cast<const char16_t*>(::GlobalLock(memory_));
  }
  ~HeldUnicodeText() {
    if (units_) ::GlobalUnlock(memory_);
  }
  HeldUnicodeText(const HeldUnicodeText&) = delete;
  HeldUnicodeText& operator=(const HeldUnicodeText&) = delete;

  // Up to the terminating NUL, and never past the block, whatever another program put there.
  std::u16string_view Text() const {
    if (!units_) return {};
    const std::u16string_view block(units_, ::GlobalSize(memory_) / sizeof(char16_t));
    return block.substr(0, block.find(u'\0'));
  }

 private:
  OpenClipboardScope clipboard_;
  HANDLE memory_ = nullptr;
  const char16_t* units_ = nullptr;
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

// Movable global memory written a piece at a time as a format is made, so that the format is
// never held anywhere else; it grows to twice its length when full (GlobalReAlloc may move it
// without copying). Freed unless handed over.
class GlobalWriter {
 public:
  GlobalWriter() : block_(::GlobalAlloc(GMEM_MOVEABLE, kFirstSize)), capacity_(kFirstSize) {
    if (!block_) throw Exception("Not enough memory to copy the selection");
  }
  ~GlobalWriter() {
    if (block_) ::GlobalFree(block_);
  }
  GlobalWriter(const GlobalWriter&) = delete;
  GlobalWriter& operator=(const GlobalWriter&) = delete;

  std::size_t Size() const { return size_; }
  void Append(std::string_view bytes) {
    Reserve(size_ + bytes.size());
    WriteAt(size_, bytes);
    size_ += bytes.size();
  }
  // Overwrites bytes at offset, all of them within what was written.
  void WriteAt(std::size_t offset, std::string_view bytes) {
    auto* data = static_cast<char*>(::GlobalLock(block_));
    if (!data) throw Exception("Not enough memory to copy the selection");
    std::memcpy(data + offset, bytes.data(), bytes.size());
    ::GlobalUnlock(block_);
  }
  // The bytes written from offset on, locked while read reads them.
  template <typename Reader>
  auto Read(std::size_t offset, Reader&& read) const {
    const auto* data = static_cast<const char*>(::GlobalLock(block_));
    if (!data) throw Exception("Not enough memory to copy the selection");
    struct Unlock {
      HGLOBAL block;
      ~Unlock() { ::GlobalUnlock(block); }
    } unlock{block_};
    return read(std::string_view(data + offset, size_ - offset));
  }
  // A terminating NUL after what was written, and the memory the caller's to free or to give to
  // the clipboard.
  HGLOBAL Release() {
    Append(std::string_view("\0", 1));
    return std::exchange(block_, nullptr);
  }

 private:
  static constexpr std::size_t kFirstSize = std::size_t{1} << 16;

  void Reserve(std::size_t size) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::max(size, capacity_ * 2);
    const HGLOBAL grown = ::GlobalReAlloc(block_, capacity, GMEM_MOVEABLE);
    if (!grown) throw Exception("Not enough memory to copy the selection");
    block_ = grown;
    capacity_ = capacity;
  }

  HGLOBAL block_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace

ClipboardFormats::ClipboardFormats()
    : html_(::RegisterClipboardFormatW(L"HTML Format")), rtf_(::RegisterClipboardFormatW(L"Rich Text Format")) {}

bool ClipboardFormats::Offer(HWND owner, box::ClipboardText text) {
  const OpenClipboardScope clipboard(owner);
  // Emptying tells the clipboard's owner, maybe this one, to let go of what it offered before.
  if (!clipboard.IsOpen() || !::EmptyClipboard()) return false;
  offered_.emplace(std::move(text));
  offered_->SetFont(font_);
  for (UINT format : {static_cast<UINT>(CF_UNICODETEXT), html_, rtf_}) ::SetClipboardData(format, nullptr);
  return true;
}

HGLOBAL ClipboardFormats::Make(const box::ClipboardText& text, UINT format) const {
  if (format == CF_UNICODETEXT) {
    using LineBreaks = box::ClipboardText::LineBreaks;
    GlobalBlock block((text.UnitBound(LineBreaks::kCrLf) + 1) * sizeof(char16_t));
    auto* units = static_cast<char16_t*>(block.Data());
    units[text.Text(units, LineBreaks::kCrLf)] = u'\0';
    return block.Release();
  }
  if (format == html_) {
    // The header's length does not hang on its offsets' values: room is kept for it, and it is
    // written once the document after it is there.
    GlobalWriter html;
    const std::size_t headerSize = box::HtmlWriter::ClipboardHeader("<!--StartFragment--><!--EndFragment-->").size();
    html.Append(std::string(headerSize, ' '));
    text.Html([&html](std::string_view piece) { html.Append(piece); });
    const std::string header = html.Read(headerSize, [](std::string_view document) { return box::HtmlWriter::ClipboardHeader(document); });
    html.WriteAt(0, header);
    return html.Release();
  }
  if (format == rtf_) {
    GlobalWriter rtf;
    text.Rtf([&rtf](std::string_view piece) { rtf.Append(piece); });
    return rtf.Release();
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

std::unique_ptr<box::TextSource> ClipboardFormats::UnicodeText(HWND owner) {
  auto held = std::make_unique<HeldUnicodeText>(owner);
  if (held->Text().empty()) return nullptr;  // an empty clipboard, or one without text
  return std::make_unique<box::OwningTextSource<std::unique_ptr<HeldUnicodeText>, box::Utf16TextSource>>(
      std::move(held), [](const std::unique_ptr<HeldUnicodeText>& text) { return text->Text(); });
}

}  // namespace win32
