// Running out of memory while loading: the error box says so, and the window opens with what was
// loaded. Each case runs in a child process whose address space is limited, as prlimit --as does.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "FakeWidgetSet.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "Windows.h"

namespace {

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

std::string ColorLetters(const sys::RichEditControl& control) {
  std::string letters;
  for (std::size_t i = 0; i < control.Length(); ++i) {
    switch (control.ColorAt(i)) {
      case 0x000000: letters += 'd'; break;
      case 0xFF0000: letters += 'b'; break;
      case 0x0000FF: letters += 'r'; break;
      case 0x008000: letters += 'g'; break;
      default: letters += '?';
    }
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
  const sys::RichEditControl& control = Form1->RichEdit1->Control();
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

}  // namespace
