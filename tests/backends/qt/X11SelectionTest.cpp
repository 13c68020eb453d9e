// The clipboard and the primary selection on our own X11 connection, against a real X server
// (run by x11_selection_tests.sh on an Xvfb of its own): texts read from xclip and from a
// requestor of the test's own, small and in INCR chunks, in each encoding; copies served to them,
// byte for byte, while the box changes, to several requestors, to one that vanishes half way.
#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "ClipboardText.h"
#include "CodePage.h"
#include "FakeViewBackend.h"
#include "RichEditControl.h"
#include "TextSource.h"
#include "X11Selection.h"

namespace {

using namespace std::chrono_literals;
using Which = qt::X11Selection::Which;

// A unique_ptr whose deleter is std::free, for the replies and events that xcb allocates with
// malloc and leaves to the caller to free.
template <class T>
using Freed = std::unique_ptr<T, void (*)(void*)>;

// Calls ReadPiece for up to 4096 units at a time, each call appending, until it says there is no
// more.
std::u16string ReadAll(box::TextSource& source) {
  std::u16string text;
  while (source.ReadPiece(text, 4096)) {
  }
  return text;
}

// Expected texts are built with the same box::Utf8TextSource decoder rather than written out by
// hand.
std::u16string FromUtf8(std::string_view bytes) {
  box::Utf8TextSource source(bytes);
  return ReadAll(source);
}

// Spins Qt's event loop (which answers the requests to our connection) until done is ready.
template <class T>
T Serve(std::future<T>& done) {
  while (done.wait_for(1ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // This is reached only once the future is ready, so get returns at once, or rethrows what the
  // worker thread threw.
  return done.get();
}

// A program of the test's own on a connection of its own: asks for a selection as a target and
// reads the answer, the INCR chunks after delay each; vanishes (closes its connection) after
// chunkLimit chunks if it has one, having stayed silent for silence first.
struct Requestor {
  // Pause before each INCR chunk is read, which makes a slow reader.
  std::chrono::milliseconds delay{0};
  // The number of chunks read before vanishing; empty means read to the end.
  std::optional<int> chunkLimit;
  // How long to stay connected and silent before vanishing. This separates the owner's peer
  // timeout from a closed connection.
  std::chrono::milliseconds silence{0};

  // Returns nothing if the owner refused (property None), if two seconds passed with no event, or
  // if the chunk limit was reached. Runs on a thread with a connection of its own, so the test's
  // thread stays free to answer as owner. Under INCR, each chunk arrives as a new value of the
  // property. Reading it with delete set lets the owner send the next, and an empty value ends the
  // transfer.
  std::optional<std::string> Ask(std::string_view selectionName, std::string_view targetName) const {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // Interns the atom, creating it if it does not exist yet (only_if_exists is 0), and blocks for
    // the reply.
    const auto atom = [&](std::string_view name) {
      Freed<xcb_intern_atom_reply_t> reply(
          xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
          std::free);
      return reply->atom;
    };
    const xcb_atom_t selection = atom(selectionName), target = atom(targetName), property = atom("TEST_ANSWER"), incr = atom("INCR");
    const xcb_window_t window = xcb_generate_id(connection);
    // Property-change events on this window are how INCR chunks are announced.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Asks the selection's owner to write target into TEST_ANSWER on this window.
    xcb_convert_selection(connection, window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::optional<std::string> answer;
    // Waits for the next event of type and drops the others. Masking with 0x7F clears the bit set
    // on events that came from SendEvent, which is how an owner's SelectionNotify arrives.
    const auto next = [&](std::uint8_t type) {
      for (;;) {
        Freed<xcb_generic_event_t> event(xcb_poll_for_event(connection), std::free);
        if (!event) {
          // Given up after two seconds of silence, as a program would.
          pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
          // On a connection error, or two seconds with nothing to read, this returns an empty
          // pointer, which the callers take as the end.
          if (xcb_connection_has_error(connection) || ::poll(&descriptor, 1, 2000) <= 0) return Freed<xcb_generic_event_t>(nullptr, std::free);
          continue;
        }
        if ((event->response_type & 0x7F) != type) continue;
        // Each deletion of the property, including the one take makes, also raises PropertyNotify,
        // with state Delete. Only NewValue marks a chunk.
        if (type == XCB_PROPERTY_NOTIFY && reinterpret_cast<xcb_property_notify_event_t*>(event.get())->state != XCB_PROPERTY_NEW_VALUE) continue;
        return event;
      }
    };
    // Reads the whole property (its length is counted in 32-bit units, so UINT32_MAX / 4 asks for
    // all of it) and deletes it (delete = 1). Under INCR, that deletion is the owner's signal to
    // write the next chunk.
    const auto take = [&] {
      Freed<xcb_get_property_reply_t> reply(
          xcb_get_property_reply(connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                 nullptr),
          std::free);
      xcb_flush(connection);
      return reply;
    };
    const auto notify = next(XCB_SELECTION_NOTIFY);
    // A property of None in the notify is the owner's refusal, and answer stays empty.
    if (notify && reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property != XCB_NONE) {
      const auto first = take();
      // A first property of type INCR holds only a size, so its value is not taken as text.
      if (first->type != incr) {
        answer.emplace(static_cast<const char*>(xcb_get_property_value(first.get())), xcb_get_property_value_length(first.get()));
      } else {
        // Starts engaged but empty, so that chunks append to it; a transfer whose owner goes quiet
        // returns what came so far.
        answer.emplace();
        for (int chunks = 0;; ++chunks) {
          // After chunkLimit chunks it sleeps for silence and then reports nothing, as a program
          // that gave up would. For example, a limit of 1 reads one chunk and then vanishes.
          if (chunkLimit && chunks == *chunkLimit) {
            std::this_thread::sleep_for(silence);
            answer.reset();
            break;
          }
          if (!next(XCB_PROPERTY_NOTIFY)) break;
          std::this_thread::sleep_for(delay);
          const auto chunk = take();
          if (xcb_get_property_value_length(chunk.get()) == 0) break;
          answer->append(static_cast<const char*>(xcb_get_property_value(chunk.get())), xcb_get_property_value_length(chunk.get()));
        }
      }
    }
    // The server destroys this window along with the connection.
    xcb_disconnect(connection);
    return answer;
  }
};

// xclip offering bytes as target on selection until stopped.
class XclipOwner {
 public:
  // Writes the bytes to a temporary file for xclip -i to read. With -quiet, xclip stays in the
  // foreground, so the QProcess lives as long as xclip owns the selection.
  XclipOwner(std::string_view selectionName, std::string_view target, std::string_view bytes) {
    file_.open();
    file_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file_.flush();
    process_.start("xclip", {"-quiet", "-i", "-selection", QString::fromUtf8(selectionName.data(), selectionName.size()), "-t",
                             QString::fromUtf8(target.data(), target.size()), file_.fileName()});
    // Having started is not enough; xclip must also have taken the selection before the test reads
    // it.
    process_.waitForStarted();
    // xclip owns the selection once it answers for it.
    const std::string atomName = selectionName == "clipboard" ? "CLIPBOARD" : "PRIMARY";
    // Until then we may still own it: our event loop answers the question meanwhile.
    for (int tries = 0; tries < 500; ++tries) {
      // The TARGETS request runs on another thread while Serve spins this thread's loop, because
      // this process may still be the owner and must answer. At most 500 tries, 10 ms apart.
      auto asked = std::async(std::launch::async, [&] { return Requestor{}.Ask(atomName, "TARGETS"); });
      const std::optional<std::string> targets = Serve(asked);
      // A missing TIMESTAMP tells xclip's answer apart from ours.
      if (targets && targets->find("TIMESTAMP") == std::string::npos) break;  // xclip lists no TIMESTAMP; we do
      std::this_thread::sleep_for(10ms);
    }
  }
  // Killing xclip gives up its ownership; waiting reaps the process before the temporary file
  // goes.
  ~XclipOwner() {
    process_.kill();
    process_.waitForFinished();
  }

 private:
  QTemporaryFile file_;
  QProcess process_;
};

// xclip -o reading selection as target, run while our event loop answers it.
std::string XclipRead(std::string_view selectionName, std::string_view target) {
  // Collects xclip -o's output while spinning the event loop, so this process can answer xclip
  // whenever it owns the selection.
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", QString::fromUtf8(selectionName.data(), selectionName.size()), "-t",
                        QString::fromUtf8(target.data(), target.size())});
  QByteArray bytes;
  // The event loop may see xclip end: waiting for it then says false at once.
  while (xclip.state() != QProcess::NotRunning && !xclip.waitForFinished(1)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    bytes += xclip.readAllStandardOutput();
  }
  // Output that arrived after the last turn of the loop.
  bytes += xclip.readAllStandardOutput();
  return bytes.toStdString();
}

class X11SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Connects to the default display. The callback counts each exception the selection reports,
    // which the format test checks.
    selection_ = qt::X11Selection::Connect(nullptr, [this](std::exception_ptr) { ++failures_; });
    ASSERT_NE(selection_, nullptr) << "no display";
    // Two seconds before a silent requestor is dropped; one test lowers this.
    selection_->SetPeerTimeout(2s);
  }

  // A copy of control's whole text, as the box makes one.
  qt::X11Selection::Offer CopyOf(const box::RichEditControl& control) {
    // The text is taken from the control now and shared. Each call of the offer copies that
    // snapshot, so later edits to the control do not change what is served.
    auto text = std::make_shared<box::ClipboardText>(control, 0, control.Length(), big5_);
    return [text] { return std::optional<box::ClipboardText>(*text); };
  }

  // The control's bytes are decoded in this code page; its double-byte pairs come out as
  // three-byte UTF-8.
  const sys::CodePage& big5_ = sys::CodePage::Get(sys::CodePageId::kTraditionalChinese);
  std::unique_ptr<qt::X11Selection> selection_;
  int failures_ = 0;
};

// Big5 text of about size bytes, in lines, with its UTF-8: 中 and ASCII.
std::pair<std::string, std::string> Big5Text(std::size_t size) {
  std::string big5, utf8;
  // Whole lines are appended until size is passed, so the text can overrun size by up to one line.
  for (std::size_t line = 0; big5.size() < size; ++line) {
    const std::string number = std::to_string(line);
    big5 += number + " \xA4\xA4\xA4\xE5 text\n";
    utf8 += number + " \xE4\xB8\xAD\xE6\x96\x87 text\n";
  }
  return {big5, utf8};
}

// Each case is offered by xclip as the named target, on each selection in turn, and read back
// through our connection. It must come back as the expected UTF-16 to the unit.
TEST_F(X11SelectionTest, ReadsTextInEachEncodingAnOwnerOffersSmallAndInChunks) {
  std::string large;
  // Numbered lines holding a three-byte and a four-byte UTF-8 character, the latter a surrogate
  // pair in UTF-16, until the text passes six million bytes.
  for (int i = 0; large.size() < 6'000'000; ++i) large += std::to_string(i) + " \xE4\xB8\xAD\xF0\x9F\x98\x80 line\n";
  const struct {
    const char* target;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"UTF8_STRING", "x\xE4\xB8\xAD\xF0\x9F\x98\x80y", u"x\u4E2D\U0001F600y"},
      {"text/plain;charset=utf-8", "caf\xC3\xA9", u"caf\u00E9"},
      {"STRING", "caf\xE9", u"caf\u00E9"},
      {"UTF8_STRING", large, FromUtf8(large)},  // past the most one request carries: INCR
      {"STRING", std::string(3'000'000, '\xE9'), std::u16string(3'000'000, u'\u00E9')},
  };
  for (const Which which : {Which::kClipboard, Which::kPrimary}) {
    for (const auto& [target, bytes, expected] : cases) {
      // The owner lives for one pass of the loop, so each case's xclip is killed before the next
      // one takes over.
      const XclipOwner owner(which == Which::kClipboard ? "clipboard" : "primary", target, bytes);
      EXPECT_TRUE(selection_->HasText(which)) << target;
      const std::unique_ptr<box::TextSource> source = selection_->Read(which);
      ASSERT_NE(source, nullptr) << target << " of " << bytes.size() << " bytes";
      EXPECT_FALSE(source->Empty());
      const std::u16string text = ReadAll(*source);
      EXPECT_EQ(text.size(), expected.size()) << target;
      // == rather than EXPECT_EQ, so a mismatch does not print millions of units.
      EXPECT_TRUE(text == expected) << target << " of " << bytes.size() << " bytes";
    }
  }
}

// An owner that offers only image/png gives the same as no owner: no text and a null source.
TEST_F(X11SelectionTest, NoOwnerOrNoTextReadsAsNothing) {
  EXPECT_EQ(selection_->Read(Which::kClipboard), nullptr);
  EXPECT_FALSE(selection_->HasText(Which::kClipboard));
  const XclipOwner image("clipboard", "image/png", "\x89PNG");
  EXPECT_FALSE(selection_->HasText(Which::kClipboard));
  EXPECT_EQ(selection_->Read(Which::kClipboard), nullptr);
}

TEST_F(X11SelectionTest, ServesACopyByteForByteSmallAndInChunksToSeveralRequestors) {
  // The 200-byte copy fits in one property; the 5'000'000-byte one goes by INCR. Each round takes
  // ownership again with a new control.
  for (const std::size_t size : {std::size_t{200}, std::size_t{5'000'000}}) {
    box::RichEditControl control(testing_fakes::kDefault);
    const auto [big5, utf8] = Big5Text(size);
    testing_fakes::Append(control, big5, testing_fakes::kBlue);
    ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
    EXPECT_TRUE(selection_->Owns(Which::kClipboard));

    EXPECT_EQ(XclipRead("clipboard", "UTF8_STRING"), utf8) << size;
    // Two at once, one reading its chunks slowly, one at full speed.
    auto slow = std::async(std::launch::async, [] { return Requestor{50ms, std::nullopt, 0ms}.Ask("CLIPBOARD", "UTF8_STRING"); });
    // The MIME target text/plain;charset=utf-8 must give the same bytes as UTF8_STRING.
    auto fast = std::async(std::launch::async, [] { return Requestor{}.Ask("CLIPBOARD", "text/plain;charset=utf-8"); });
    // Serving either future spins the loop for both requestors at once, so the slow one's transfer
    // keeps going meanwhile.
    EXPECT_EQ(Serve(fast), utf8);
    EXPECT_EQ(Serve(slow), utf8);
    // Once both transfers are done, none is left open.
    EXPECT_FALSE(selection_->Sending());
  }
}

// The expected HTML and RTF are made beforehand by ClipboardText from the same control, so the
// served bytes must equal them exactly.
TEST_F(X11SelectionTest, ServesTheTargetsListAndTextAsLatin1HtmlAndRtf) {
  box::RichEditControl control(testing_fakes::kDefault);
  testing_fakes::Append(control, "a<\xA4\xA4", testing_fakes::kRed);
  box::ClipboardText copy(control, 0, control.Length(), big5_);
  std::string html, rtf;
  copy.Html([&html](std::string_view piece) { html.append(piece); });
  copy.Rtf([&rtf](std::string_view piece) { rtf.append(piece); });
  ASSERT_TRUE(selection_->Own(Which::kPrimary, CopyOf(control)));

  const std::string targets = XclipRead("primary", "TARGETS");
  for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "text/html", "text/rtf", "application/rtf"}) {
    EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
  }
  // STRING is Latin-1, so the two Big5 bytes of 中 become a single '?'.
  EXPECT_EQ(XclipRead("primary", "STRING"), "a<?");  // 中 is not in Latin-1
  EXPECT_EQ(XclipRead("primary", "text/html"), html);
  EXPECT_NE(html.find("a&lt;\xE4\xB8\xAD"), std::string::npos) << html;
  EXPECT_EQ(XclipRead("primary", "text/rtf"), rtf);
  // A target that is not offered reads as no bytes through xclip.
  EXPECT_EQ(XclipRead("primary", "image/png"), "");
}

TEST_F(X11SelectionTest, ACopyServesTheTextAsItWasAfterTheBoxChanges) {
  box::RichEditControl control(testing_fakes::kDefault);
  testing_fakes::Append(control, "before", testing_fakes::kBlue);
  ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
  // The text is replaced only after the copy was taken in CopyOf.
  control.SetSelection(0, static_cast<std::int32_t>(control.Length()));
  control.ReplaceSelection("after and longer");
  EXPECT_EQ(XclipRead("clipboard", "UTF8_STRING"), "before");
  const std::optional<box::ClipboardText> own = selection_->OwnedText(Which::kClipboard);
  ASSERT_TRUE(own.has_value());
  // 6 is the length of "before", not of the 16-byte replacement.
  EXPECT_EQ(own->UnitBound(), 6u);
}

// Ownership must end once the event loop has seen xclip take the clipboard; the loop waits up to
// 200 turns for it. Read must then go to the new owner.
TEST_F(X11SelectionTest, AnotherProgramTakingTheSelectionEndsTheOffer) {
  box::RichEditControl control(testing_fakes::kDefault);
  testing_fakes::Append(control, "ours", testing_fakes::kBlue);
  ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
  const XclipOwner other("clipboard", "UTF8_STRING", "theirs");
  for (int tries = 0; tries < 200 && selection_->Owns(Which::kClipboard); ++tries) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(selection_->Owns(Which::kClipboard));
  const std::unique_ptr<box::TextSource> source = selection_->Read(Which::kClipboard);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(ReadAll(*source), u"theirs");
}

// The first requestor reads one INCR chunk of a 4'000'000-byte copy and disconnects. xclip, asking
// next, must still get every byte, and the abandoned transfer must be cleared.
TEST_F(X11SelectionTest, ARequestorThatVanishesHalfWayDoesNotHoldUpTheNext) {
  box::RichEditControl control(testing_fakes::kDefault);
  const auto [big5, utf8] = Big5Text(4'000'000);
  testing_fakes::Append(control, big5, testing_fakes::kBlue);
  ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
  auto vanishing = std::async(std::launch::async, [] { return Requestor{0ms, 1, 0ms}.Ask("CLIPBOARD", "UTF8_STRING"); });
  EXPECT_EQ(Serve(vanishing), std::nullopt);
  EXPECT_EQ(XclipRead("clipboard", "UTF8_STRING"), utf8);
  // The abandoned transfer may be cleared only after further turns of the loop, so this waits up
  // to 300 rounds.
  for (int tries = 0; tries < 300 && selection_->Sending(); ++tries) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(selection_->Sending()) << "the vanished requestor's transfer was kept";
}

TEST_F(X11SelectionTest, ARequestorSilentForLongerThanThePeerTimeoutIsDropped) {
  // Lowered so the drop comes well inside the 4000 ms the requestor stays silent.
  selection_->SetPeerTimeout(200ms);
  box::RichEditControl control(testing_fakes::kDefault);
  const auto [big5, utf8] = Big5Text(4'000'000);
  testing_fakes::Append(control, big5, testing_fakes::kBlue);
  ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
  // Reads one chunk, then stays connected and silent for far longer than the timeout.
  auto silent = std::async(std::launch::async, [] { return Requestor{0ms, 1, 4000ms}.Ask("CLIPBOARD", "UTF8_STRING"); });
  // Spins the loop until the transfer shows as Sending, since the request must be answered first.
  bool sent = false;
  for (int tries = 0; tries < 300 && !sent; ++tries) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sent = selection_->Sending();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(sent) << "the transfer never started";
  for (int tries = 0; tries < 300 && selection_->Sending(); ++tries) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(selection_->Sending()) << "the silent requestor's transfer was kept";
  // The requestor is still asleep and connected, so the transfer ended by the timeout and not by a
  // disconnect.
  EXPECT_EQ(silent.wait_for(0ms), std::future_status::timeout) << "the requestor was still connected";
  // After its silence the requestor reports nothing, having stopped at its chunk limit.
  EXPECT_EQ(Serve(silent), std::nullopt);
}

TEST_F(X11SelectionTest, AFormatThatCannotBeMadeIsRefusedAndToldOncePerOffer) {
  // Every call of this offer throws, as a copy too large to make would.
  const qt::X11Selection::Offer outOfMemory = []() -> std::optional<box::ClipboardText> { throw std::bad_alloc(); };
  ASSERT_TRUE(selection_->Own(Which::kClipboard, outOfMemory));
  // xclip, refused UTF8_STRING, asks for STRING too.
  EXPECT_EQ(XclipRead("clipboard", "UTF8_STRING"), "");
  auto asked = std::async(std::launch::async, [] { return Requestor{}.Ask("CLIPBOARD", "text/html"); });
  // HTML from the same failing offer is refused too.
  EXPECT_EQ(Serve(asked), std::nullopt);
  // Three refused requests under one offer (xclip's two and this one), yet one failure reported.
  EXPECT_EQ(failures_, 1);
  // A new copy that fails tells again.
  ASSERT_TRUE(selection_->Own(Which::kClipboard, outOfMemory));
  EXPECT_EQ(XclipRead("clipboard", "UTF8_STRING"), "");
  EXPECT_EQ(failures_, 2);
}

// A clipboard manager of the test's own: owns CLIPBOARD_MANAGER, and when asked to save the
// clipboard, reads it as UTF-8 before it answers; gives what it read.
std::string ManageClipboard(std::promise<void>& running) {
  // Runs on a thread of its own, with a connection of its own, in the manager's role.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const auto atom = [&](std::string_view name) {
    Freed<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
        std::free);
    return reply->atom;
  };
  const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), saveTargets = atom("SAVE_TARGETS"), clipboard = atom("CLIPBOARD"),
                   utf8 = atom("UTF8_STRING"), property = atom("SAVED");
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1, 1,
                    0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Takes CLIPBOARD_MANAGER, then asks for its owner. That round trip ensures the ownership is in
  // place on the server before running lets the test go on.
  xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
  Freed<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr), std::free);
  running.set_value();
  std::string saved;
  const auto wait = [&](std::uint8_t type) {
    for (;;) {
      Freed<xcb_generic_event_t> event(xcb_poll_for_event(connection), std::free);
      if (event && (event->response_type & 0x7F) == type) return event;
      if (event) continue;
      pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
      // Five seconds with no event returns an empty pointer.
      if (::poll(&descriptor, 1, 5000) <= 0) return event;  // never asked: nothing saved
    }
  };
  const auto request = wait(XCB_SELECTION_REQUEST);
  const auto* asked = reinterpret_cast<xcb_selection_request_event_t*>(request.get());
  // Only a SAVE_TARGETS request is acted on; any other request, or none at all, saves nothing.
  if (asked && asked->target == saveTargets) {
    // Asks the clipboard's owner, the test's own process, for UTF-8. It must serve this while
    // SaveClipboard is still waiting.
    xcb_convert_selection(connection, window, clipboard, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    const auto notify = wait(XCB_SELECTION_NOTIFY);
    // Reads at most 4096 32-bit units (16 KiB), and deletes the property as it reads.
    Freed<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr),
        std::free);
    if (reply) saved.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    // Zeroed first, so that every field not set below is 0; property tells the requestor that the
    // save succeeded.
    xcb_selection_notify_event_t done{};
    done.response_type = XCB_SELECTION_NOTIFY;
    done.requestor = asked->requestor;
    done.selection = asked->selection;
    done.target = asked->target;
    done.property = asked->property;
    // With an event mask of 0, SendEvent delivers to the client that created the requestor window.
    xcb_send_event(connection, 0, asked->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&done));
    xcb_flush(connection);
  }
  xcb_disconnect(connection);
  return saved;
}

TEST_F(X11SelectionTest, AClipboardManagerIsGivenTheCopyToKeep) {
  box::RichEditControl control(testing_fakes::kDefault);
  testing_fakes::Append(control, "kept \xA4\xA4", testing_fakes::kBlue);
  ASSERT_TRUE(selection_->Own(Which::kClipboard, CopyOf(control)));
  std::promise<void> running;
  std::future<void> started = running.get_future();
  auto manager = std::async(std::launch::async, [&running] { return ManageClipboard(running); });
  // Waiting ensures the manager owns CLIPBOARD_MANAGER before SaveClipboard looks for it.
  started.wait();
  selection_->SaveClipboard();  // answers the manager's request while it waits for it to finish
  EXPECT_EQ(manager.get(), "kept \xE4\xB8\xAD");
}

}  // namespace

// Its own main, so that one QCoreApplication exists before every test and outlives them all.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A QCoreApplication rather than a QApplication: these tests spin Qt's event loop but make no
  // widgets.
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
