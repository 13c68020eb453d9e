// The box's copies on the Windows clipboard: Unicode text, "HTML Format" and "Rich Text Format"
// with the copied colours, made when a program asks (from the text as it was at copying), kept
// once the box is gone; Cut takes nothing away when the clipboard cannot take it.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <condition_variable>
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
    "<span style=\"white-space:pre-wrap\">"
    "<span style=\"color:#000000\">x\xE4\xB8\xAD<br></span>"
    "<span style=\"color:#0000ff\">Aa&lt;<br></span>"
    "<span style=\"color:#ff0000\">B{b}<br></span>"
    "<span style=\"color:#008000\">C&#9;\\</span></span>";
constexpr char kSampleRtf[] =
    "{\\rtf1\\ansi\\uc1{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;"
    "\\red0\\green128\\blue0;}\n"
    "\\cf1 x\\u20013?\\par\n\\cf2 Aa<\\par\n\\cf3 B\\{b\\}\\par\n\\cf4 C\\tab \\\\}";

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
  EXPECT_EQ(ClipboardBytes(kRtfFormat), "{\\rtf1\\ansi\\uc1{\\colortbl;\\red0\\green0\\blue0;}\n\\cf1 x}");
  EXPECT_NE(ClipboardBytes(kHtmlFormat).find("<span style=\"color:#000000\">x</span>"), std::string::npos);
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
            "<span style=\"white-space:pre-wrap\"><span style=\"color:#008000\">\\</span></span>");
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
