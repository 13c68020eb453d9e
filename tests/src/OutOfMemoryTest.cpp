// Running out of memory: while loading, the error box says so and the window opens with what was
// loaded; during an edit, the text stays exactly as it was. Each case runs in a child process whose
// address space is limited, as prlimit --as does.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ColorLetters.h"
#include "FakeWidgetSet.h"
#include "RichEditControl.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Windows.h"

namespace {

// The address sanitizer reserves terabytes of address space for its shadow at start and ends the
// process when a mapping fails, instead of failing the allocation: under it an address-space limit
// tests nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// The colour each byte of text takes when loaded: d default, b blue, r red, g green.
std::string ExpectedColorLetters(const std::string& text) {
  std::string letters;
  char current = 'd';
  for (char byte : text) {
    if (byte == 'A') current = 'b';
    if (byte == 'B') current = 'r';
    if (byte == 'C') current = 'g';
    letters += current;
  }
  return letters;
}

// Lines of text with a marker of each colour, CR LF at their ends, at least bytes in all.
std::string MarkedLines(std::size_t bytes) {
  std::string file;
  for (int line = 0; file.size() < bytes; ++line) file += "line " + std::to_string(line) + " A blue B red C green\r\n";
  return file;
}

// The process's address space now, from /proc/self/statm (its first field, in pages).
std::size_t AddressSpaceBytes() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the address space to what it is now plus room (RLIM_INFINITY: lifts the limit). Only
// in a child process.
void LimitAddressSpace(std::size_t room) {
  rlimit limits{};
  if (::getrlimit(RLIMIT_AS, &limits) != 0) std::_Exit(3);
  limits.rlim_cur = room == RLIM_INFINITY ? limits.rlim_max : std::min<rlim_t>(AddressSpaceBytes() + room, limits.rlim_max);
  if (::setrlimit(RLIMIT_AS, &limits) != 0) std::_Exit(3);
}

// In the child: what differs from a good end, one line per fault; empty when all is well.
std::string FaultsAfterLoadingUnderALimit(const std::string& file, std::size_t room) {
  auto widgetSet = std::make_unique<FakeWidgetSet>();
  FakeWidgetSet& shown = *widgetSet;
  TApplication application(std::move(widgetSet), "/usr/bin/markview");
  Application = &application;
  std::string expected = file;
  expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
  std::string faults;
  LimitAddressSpace(room);
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
  LimitAddressSpace(RLIM_INFINITY);  // the checks need memory of their own
  if (status != 0) faults += "WinMain returned " + std::to_string(status) + "\n";
  if (shown.errorBoxes.size() != 1) {
    faults += "error boxes: " + std::to_string(shown.errorBoxes.size()) + "\n";
  } else if (shown.errorBoxes[0].message != "Out of memory." || shown.errorBoxes[0].title != "markview") {
    faults += "error box: " + shown.errorBoxes[0].title + ": " + shown.errorBoxes[0].message + "\n";
  }
  if (shown.shownForms != std::vector<std::string>{"Form1"} || !shown.loopRan) faults += "the window was not run\n";
  if (!Form1) return faults + "no Form1\n";
  const box::RichEditControl& control = Form1->RichEdit1->Control();
  const std::string text = control.Text();
  if (text.empty() || text.size() >= expected.size()) {
    faults += "loaded " + std::to_string(text.size()) + " of " + std::to_string(expected.size()) + " bytes\n";
  }
  if (text != expected.substr(0, text.size())) faults += "the loaded text is not the file's start\n";
  if (ColorLetters(control) != ExpectedColorLetters(text)) faults += "colours differ from the markers'\n";
  if (control.Paragraphs().ParagraphCount() != 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'))) {
    faults += "line breaks and paragraphs disagree\n";
  }
  return faults;
}

// Room in the address space that loading runs out of part-way through each file, yet far less
// than the application's reserve, which the error box and the window then have.
TEST(OutOfMemoryDeathTest, WhileLoadingShowsTheErrorBoxThenTheWindowWithWhatWasLoaded) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "an address-space limit means nothing under the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    std::size_t fileBytes;
    std::size_t room;
  };
  for (const Case c : {Case{std::size_t{8} << 20, std::size_t{2} << 20}, Case{std::size_t{24} << 20, std::size_t{12} << 20}}) {
    SCOPED_TRACE(testing::Message() << c.fileBytes << " bytes, room for " << c.room);
    ScopedWorkingFolder folder;
    const std::string file = MarkedLines(c.fileBytes);
    WriteFile("1.txt", file);
    EXPECT_EXIT(
        {
          const std::string faults = FaultsAfterLoadingUnderALimit(file, c.room);
          std::fputs(faults.empty() ? "good end\n" : faults.c_str(), stderr);
          std::_Exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "good end");
  }
}

// Thrown from an event handler with no room left: the handler gives the reserve back first, so
// that the error box can be made at all.
TEST(OutOfMemoryDeathTest, ReachingTheApplicationIsShownAsTheLibrarysException) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "an address-space limit means nothing under the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "fast");
  ScopedWorkingFolder folder;
  EXPECT_EXIT(
      {
        auto widgetSet = std::make_unique<FakeWidgetSet>();
        FakeWidgetSet& shown = *widgetSet;
        TApplication application(std::move(widgetSet), "/usr/bin/markview");
        Application = &application;
        shown.messages = {[] {
          // Nothing more fits: every byte of address space is taken but for the reserve.
          LimitAddressSpace(0);
          throw std::bad_alloc();
        }};
        WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
        const bool good = shown.errorBoxes.size() == 1 && shown.errorBoxes[0].message == "Out of memory.";
        std::fputs(good ? "good end\n" : "no out-of-memory box\n", stderr);
        std::_Exit(good ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "good end");
}

// The reserve takes what the address space leaves of its full size, by halves, down to its
// smallest; with less room than that, none. Measured in a child process each, as the application
// is made under the limit.
TEST(OutOfMemoryDeathTest, TheReserveIsTheLargestHalfThatFits) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "an address-space limit means nothing under the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  struct Case {
    std::size_t room;
    std::size_t reserve;
  };
  for (const Case c : {Case{80 * kMiB, TApplication::kMemoryReserveBytes}, Case{40 * kMiB, 24 * kMiB},
                       Case{16 * kMiB, 12 * kMiB}, Case{8 * kMiB, 6 * kMiB}, Case{2 * kMiB, 0}}) {
    SCOPED_TRACE(testing::Message() << "room " << c.room);
    EXPECT_EXIT(
        {
          auto widgetSet = std::make_unique<FakeWidgetSet>();
          LimitAddressSpace(c.room);
          const TApplication application(std::move(widgetSet), "/usr/bin/markview");
          const std::size_t reserve = application.MemoryReserveBytes();
          const bool good = reserve == c.reserve && application.HoldsMemoryReserve() == (c.reserve != 0);
          std::fprintf(stderr, "%s: reserve %zu\n", good ? "good end" : "wrong reserve", reserve);
          std::_Exit(good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "good end");
  }
}

// The control's state that an edit which fails must leave as it was.
struct ControlState {
  std::string text;
  std::string colors;
  std::size_t selectionStart, selectionEnd;
  bool canUndo, canRedo;
  std::size_t paragraphs;

  static ControlState Of(const box::RichEditControl& control) {
    return {control.Text(), ColorLetters(control), control.SelectionStart(), control.SelectionEnd(),
            control.CanUndo(), control.CanRedo(), control.Paragraphs().ParagraphCount()};
  }
  bool operator==(const ControlState&) const = default;
};

constexpr std::size_t kBig = std::size_t{8} << 20;

// Takes what the heap still has free under the address-space limit, in pieces down to a small
// size, and gives it back when destroyed: with it, no room is left at all, even where an earlier
// edit freed blocks that a later one could reuse.
class Ballast {
 public:
  Ballast() {
    pieces_.reserve(1 << 20);  // before the limit: the list itself must not need room
  }
  void Fill() {
    for (std::size_t size = std::size_t{1} << 20; size >= 64; size /= 4) {
      while (pieces_.size() < pieces_.capacity()) {
        void* piece = std::malloc(size);
        if (!piece) break;
        pieces_.push_back(piece);
      }
    }
  }
  ~Ballast() {
    for (void* piece : pieces_) std::free(piece);
  }
  Ballast(const Ballast&) = delete;
  Ballast& operator=(const Ballast&) = delete;

 private:
  std::vector<void*> pieces_;
};

// A control holding kBig bytes of marked lines in three colours.
void FillControl(box::RichEditControl& control) {
  const std::string text = MarkedLines(kBig);
  const sys::ColorRef colors[] = {0x000000, 0xFF0000, 0x0000FF};
  for (std::size_t part = 0; part < 3; ++part) {
    control.SetSelectionColor(colors[part]);
    const std::string piece = text.substr(part * text.size() / 3, text.size() / 3);
    control.ReplaceSelection(piece.c_str());
  }
}

// Each kind of edit, made where what it needs cannot be had: setup runs without a limit, edit
// under one that leaves no room.
TEST(OutOfMemoryDeathTest, DuringAnEditLeavesTheTextAsItWas) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "an address-space limit means nothing under the address sanitizer";
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* name;
    std::function<void(box::RichEditControl&)> setup;
    std::function<void(box::RichEditControl&)> edit;
  };
  const std::string pasted = MarkedLines(kBig);
  const Case cases[] = {
      {"paste", [](box::RichEditControl& c) { c.SetSelection(1000, 2000); },
       [&](box::RichEditControl& c) { c.EditSelection(pasted); }},
      {"typing joined to the last typing",
       [](box::RichEditControl& c) {
         c.SetSelection(1000, 1000);
         c.EditSelection("x", box::EditKind::kTyping);
       },
       [&](box::RichEditControl& c) { c.EditSelection(pasted, box::EditKind::kTyping); }},
      {"undo of a big deletion",
       [](box::RichEditControl& c) {
         c.SetSelection(1000, static_cast<std::int32_t>(kBig - 1000));
         c.EditSelection("");
       },
       [](box::RichEditControl& c) { c.Undo(); }},
      {"redo of a big paste",
       [&](box::RichEditControl& c) {
         c.SetSelection(1000, 1000);
         c.EditSelection(pasted);
         c.Undo();
       },
       [](box::RichEditControl& c) { c.Redo(); }},
      {"undo of a whole-text replacement",
       [&](box::RichEditControl& c) {
         c.SetSelection(0, -1);
         c.EditSelection("x");
       },
       [](box::RichEditControl& c) { c.Undo(); }},
      {"drag-move of a big selection",
       [](box::RichEditControl& c) { c.SetSelection(1000, static_cast<std::int32_t>(kBig - 1000)); },
       [](box::RichEditControl& c) { c.MoveSelection(0, false); }},
      {"copies of the whole text",
       [](box::RichEditControl& c) { c.SetSelection(0, -1); },
       [](box::RichEditControl& c) {
         // Several, as a clipboard's formats are: one could fit in what the heap has free.
         std::string copy;
         for (int i = 0; i < 4; ++i) c.CopyBytes(0, c.Length(), copy);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          box::RichEditControl control(0x000000);
          FillControl(control);
          c.setup(control);
          const ControlState before = ControlState::Of(control);
          bool threw = false;
          {
            Ballast ballast;
            LimitAddressSpace(0);
            ballast.Fill();
            try {
              c.edit(control);
            } catch (const std::bad_alloc&) {
              threw = true;
            }
          }
          LimitAddressSpace(RLIM_INFINITY);
          const bool unchanged = ControlState::Of(control) == before;
          std::fprintf(stderr, "%s: %s\n", c.name, !threw ? "the edit did not run out of memory" : unchanged ? "good end" : "the control changed");
          std::_Exit(threw && unchanged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "good end");
  }
}

}  // namespace
