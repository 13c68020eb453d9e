// The box's copies on the Windows clipboard: Unicode text, "HTML Format" and "Rich Text Format"
// with the copied colours, made when a program asks (from the text as it was at copying), kept
// once the box is gone; Cut takes nothing away when the clipboard cannot take it.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Win32Form.h"

namespace {

// Default text, then blue, red and green from the markers on; CR LF read as one line break.
constexpr std::string_view kSample = "x\xA4\xA4\r\nAa<\r\nB{b}\r\nC\t\\";

const UINT kHtmlFormat = ::RegisterClipboardFormatW(L"HTML Format");
const UINT kRtfFormat = ::RegisterClipboardFormatW(L"Rich Text Format");

// The clipboard's data in format up to its terminating NUL, as bytes; "<none>" when it has none.
std::string ClipboardBytes(UINT format) {
  if (!::OpenClipboard(nullptr)) return "<clipboard busy>";
  std::string bytes = "<none>";
  if (const HANDLE memory = ::GetClipboardData(format)) {
    const auto* data = static_cast<const char*>(::GlobalLock(memory));
    const std::size_t size = ::GlobalSize(memory);
    if (format == CF_UNICODETEXT) {
      const std::u16string_view units(reinterpret_cast<const char16_t*>(data), size / 2);
      const std::u16string_view text = units.substr(0, units.find(u'\0'));
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    } else {
      const std::string_view all(data, size);
      bytes = all.substr(0, all.find('\0'));
    }
    ::GlobalUnlock(memory);
  }
  ::CloseClipboard();
  return bytes;
}

std::u16string ClipboardUnicodeText() {
  const std::string bytes = ClipboardBytes(CF_UNICODETEXT);
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

// The fragment of "HTML Format", by the offsets its header gives.
std::string HtmlFragment(const std::string& html) {
  const auto offset = [&html](const std::string& name) -> std::size_t {
    const std::size_t at = html.find(name + ":");
    return at == std::string::npos ? 0 : std::stoul(html.substr(at + name.size() + 1, 10));
  };
  const std::size_t start = offset("StartFragment");
  const std::size_t end = offset("EndFragment");
  if (start == 0 || end < start || end > html.size()) return "<bad header: " + html.substr(0, 160) + ">";
  return html.substr(start, end - start);
}

bool Offered(UINT format) {
  if (!::OpenClipboard(nullptr)) return false;
  const bool offered = ::IsClipboardFormatAvailable(format) != FALSE;
  ::CloseClipboard();
  return offered;
}

constexpr char kSampleFragment[] =
    "<style>c1{color:#000}c2{color:#00f}c3{color:#f00}c4{color:#008000}</style>"
    "<span style=\"white-space:pre-wrap\"><c1>x\xE4\xB8\xAD<br></c1><c2>Aa&lt;<br></c2><c3>B{b}<br></c3><c4>C&#9;\\</c4></span>";
// The box's font, MS Sans Serif 11 pixels high, is 8.25 points at 96 pixels per inch: 17 half points.
constexpr char kRtfHead[] = "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset136 MS Sans Serif;}}";
const std::string kSampleRtf =
    std::string(kRtfHead) +
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red0\\green128\\blue0;}\n\\f0\\fs17 "
    "\\cf1 x\\uc2\\u20013\\'a4\\'a4\\par\n\\cf2 Aa<\\par\n\\cf3 B\\{b\\}\\par\n\\cf4 C\\tab \\\\}";

using ClipboardFormats = Win32Form;

TEST_F(ClipboardFormats, CopyOffersUnicodeTextHtmlAndRtfWithTheColours) {
  Show(kSample);
  Press('A', true);
  Press('C', true);
  EXPECT_TRUE(Offered(CF_UNICODETEXT));
  EXPECT_TRUE(Offered(kHtmlFormat));
  EXPECT_TRUE(Offered(kRtfFormat));
  EXPECT_EQ(ClipboardUnicodeText(), u"x\u4E2D\r\nAa<\r\nB{b}\r\nC\t\\");
  EXPECT_EQ(HtmlFragment(ClipboardBytes(kHtmlFormat)), kSampleFragment);
  EXPECT_EQ(ClipboardBytes(kRtfFormat), kSampleRtf);
}

TEST_F(ClipboardFormats, FormatsAreMadeFromTheTextAsItWasWhenCopied) {
  Show(kSample);
  Press(VK_HOME, true);
  Press(VK_RIGHT, false, true);
  Press('C', true);
  Press('A', true);
  Type(u"new");  // the box changes before any program asks
  EXPECT_EQ(ClipboardUnicodeText(), u"x");
  EXPECT_EQ(ClipboardBytes(kRtfFormat), std::string(kRtfHead) + "{\\colortbl;\\red0\\green0\\blue0;}\n\\f0\\fs17 \\cf1 x}");
  EXPECT_NE(ClipboardBytes(kHtmlFormat).find("<style>c1{color:#000}</style><span style=\"white-space:pre-wrap\"><c1>x</c1></span>"), std::string::npos);
}

TEST_F(ClipboardFormats, TheCopyOutlivesTheBox) {
  Show(kSample);
  Press('A', true);
  Press('C', true);
  application_.reset();  // the box's window goes, nothing having asked for the formats yet
  Application = nullptr;
  Form1 = nullptr;
  EXPECT_EQ(ClipboardUnicodeText(), u"x\u4E2D\r\nAa<\r\nB{b}\r\nC\t\\");
  EXPECT_EQ(HtmlFragment(ClipboardBytes(kHtmlFormat)), kSampleFragment);
  EXPECT_EQ(ClipboardBytes(kRtfFormat), kSampleRtf);
}

TEST_F(ClipboardFormats, ANewCopyReplacesTheFormatsOfTheLast) {
  Show(kSample);
  Press('A', true);
  Press('C', true);
  Press(VK_END, true);
  Press(VK_LEFT, false, true);
  Press('C', true);
  EXPECT_EQ(ClipboardUnicodeText(), u"\\");
  EXPECT_EQ(HtmlFragment(ClipboardBytes(kHtmlFormat)),
            "<style>c1{color:#008000}</style><span style=\"white-space:pre-wrap\"><c1>\\</c1></span>");
}

// A reader of RTF not written here: the system's rich-edit control, given the clipboard's RTF as
// a file would give it, then asked for its text and each character's format.
class SystemRichEdit {
 public:
  explicit SystemRichEdit(const std::string& rtf) : library_(::LoadLibraryW(L"riched20.dll")) {
    window_ = ::CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    Source source{rtf, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &Read};
    read_ = ::SendMessageW(window_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  }
  ~SystemRichEdit() {
    if (window_) ::DestroyWindow(window_);
    if (library_) ::FreeLibrary(library_);
  }
  SystemRichEdit(const SystemRichEdit&) = delete;
  SystemRichEdit& operator=(const SystemRichEdit&) = delete;

  bool Opened() const { return window_ != nullptr && read_ > 0; }
  std::u16string Text() const {
    std::u16string text(4096, u'\0');
    GETTEXTEX request{static_cast<DWORD>(text.size() * sizeof(char16_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(window_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }
  CHARFORMAT2W FormatAt(LONG position) const {
    CHARRANGE range{position, position + 1};
    ::SendMessageW(window_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    ::SendMessageW(window_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
  }

 private:
  struct Source {
    const std::string& bytes;
    std::size_t at;
  };
  static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    auto& source = *reinterpret_cast<Source*>(cookie);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), source.bytes.size() - source.at);
    std::memcpy(buffer, source.bytes.data() + source.at, count);
    source.at += count;
    *read = static_cast<LONG>(count);
    return 0;
  }

  HMODULE library_;
  HWND window_ = nullptr;
  LRESULT read_ = 0;
};

TEST_F(ClipboardFormats, ASystemReaderOfRtfGetsTheTextItsFontCharsetAndColours) {
  Show("x\xA4\xA4\xB3\\\r\nA\xA4\xE5" "B{b}\xFF");  // 中, 許 (its trail byte a backslash), 文; a byte that does not decode
  Press('A', true);
  Press('C', true);
  const SystemRichEdit reader(ClipboardBytes(kRtfFormat));
  ASSERT_TRUE(reader.Opened());
  // Paragraphs end in CR in the control; the Unicode text, not the code page's fallback bytes.
  EXPECT_EQ(reader.Text(), u"x\u4E2D\u8A31\rA\u6587B{b}\uFFFD");
  const struct {
    LONG position;
    COLORREF color;
  } cases[] = {{0, RGB(0, 0, 0)}, {1, RGB(0, 0, 0)}, {2, RGB(0, 0, 0)}, {4, RGB(0, 0, 255)}, {5, RGB(0, 0, 255)},
               {6, RGB(255, 0, 0)}};
  for (const auto& c : cases) {
    const CHARFORMAT2W format = reader.FormatAt(c.position);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(format.szFaceName)), u"MS Sans Serif") << c.position;
    EXPECT_EQ(format.bCharSet, 136) << c.position;
    EXPECT_EQ(format.yHeight, 170) << c.position;  // 8.5 points in twips
    EXPECT_EQ(format.crTextColor, c.color) << c.position;
  }
}

// Holds the clipboard open from a thread of its own for as long as it lives, as another program
// would.
class ClipboardHolder {
 public:
  ClipboardHolder() : thread_([this] { Hold(); }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  ~ClipboardHolder() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  bool Opened() const { return opened_; }

 private:
  void Hold() {
    opened_ = ::OpenClipboard(nullptr) != FALSE;
    std::unique_lock lock(mutex_);
    holding_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return release_; });
    if (opened_) ::CloseClipboard();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool release_ = false;
  bool opened_ = false;
  std::thread thread_;
};

TEST_F(ClipboardFormats, CutKeepsTheTextWhenTheClipboardIsBusy) {
  Show("abc");
  Press('A', true);
  {
    const ClipboardHolder holder;
    ASSERT_TRUE(holder.Opened());
    Press('X', true);
    EXPECT_EQ(Text(), "abc") << "nothing was copied, so nothing is taken away";
  }
  Press('X', true);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(ClipboardUnicodeText(), u"abc");
}

}  // namespace
