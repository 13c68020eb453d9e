// Loading 1.txt into the box: the bytes the control ends up with and the colour of each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ColorLetters.h"
#include "TestFiles.h"
#include "Unit1.h"

namespace {

using namespace std::string_literals;

// Bytes that go into 1.txt, followed by what the control must hold afterwards; name labels the row
// in test output.
struct LoadCase {
  const char* name;
  std::string file;
  std::string text;    // the control's bytes afterwards
  std::string colors;  // one letter per byte of text
};

// gtest finds this overload by argument-dependent lookup and prints only the row's name, not the
// file's bytes, when a case fails.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// In "xAyyBz", x comes before any marker and stays default; the A turns itself and both y blue;
// the B turns itself and z red, giving "dbbbrr". The rows also show that the loader works byte by
// byte: the 0x41 trail of a Big5 pair still switches to blue.
const LoadCase kLoadCases[] = {
    {"ExampleOfSixBytes", "xAyyBz", "xAyyBz", "dbbbrr"},
    {"NoMarkers", "plain text\r\n", "plain text\n", "ddddddddddd"},
    {"MarkerFirst", "Cab", "Cab", "ggg"},
    {"LowerCaseSwitchesNothing", "abc", "abc", "ddd"},
    {"RepeatedMarker", "AxAy", "AxAy", "bbbb"},
    {"AllThree", "0A1B2C3", "0A1B2C3", "dbbrrgg"},
    {"CrLfBecomesLf", "A1\r\nB2\r\n", "A1\nB2\n", "bbbrrr"},
    {"LoneAndFinalCr", "a\rb\r", "a\rb\r", "dddd"},
    {"CtrlZEndsText", "xA\x1A" "Bz", "xA", "db"},
    {"HighByteIsInserted", "A\xFFz", "A\xFFz", "bbb"},
    {"NulInsertsNothingButCounts", "A\0\0yBz"s, "AyBz", "bbrr"},
    {"NulsFirstAndBeforeMarkers", "\0B\0\0C\0x\0"s, "BCx", "rgg"},
    {"Big5TrailThatIsAMarker", "x\xA4\x41y", "x\xA4\x41y", "ddbb"},
    {"Empty", "", "", ""},
};

class Loader : public ::testing::TestWithParam<LoadCase> {};

// Initialize does the loading, and the working folder is a fresh one for each row, so 1.txt is
// exactly this row's file.
TEST_P(Loader, FillsTheBoxWithColouredBytes) {
  const LoadCase& c = GetParam();
  ScopedWorkingFolder folder;
  WriteFile("1.txt", c.file);
  TForm1 form(nullptr);
  form.Initialize();
  // ASSERT rather than EXPECT, because the next line dereferences the pointer.
  ASSERT_NE(form.RichEdit1, nullptr);
  box::RichEditControl& control = form.RichEdit1->Control();
  EXPECT_EQ(control.Text(), c.text);
  EXPECT_EQ(ColorLetters(control), c.colors);
}

// The row's name becomes the test's suffix, so every name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Loader, ::testing::ValuesIn(kLoadCases), [](const auto& info) { return info.param.name; });

// Each kind of failure gets a fresh folder; a folder named 1.txt exists but cannot be read as a
// file.
TEST(LoaderFailures, MissingOrDirectoryLeavesTheBoxEmpty) {
  for (bool directory : {false, true}) {
    ScopedWorkingFolder folder;
    if (directory) std::filesystem::create_directory("1.txt");
    TForm1 form(nullptr);
    form.Initialize();  // nothing raised, nothing reported
    EXPECT_EQ(form.RichEdit1->Control().Length(), 0u) << (directory ? "directory" : "missing");
  }
}

// The file is made read-only, and its size and write time are compared after the form is gone, so
// a write during teardown would also show.
TEST(LoaderFailures, FileIsLeftAsItWas) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "xAyyBz\r\n");
  namespace fs = std::filesystem;
  fs::permissions("1.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto sizeBefore = fs::file_size("1.txt");
  const auto writtenBefore = fs::last_write_time("1.txt");
  {
    // The inner scope destroys the form before the checks.
    TForm1 form(nullptr);
    form.Initialize();
  }
  EXPECT_EQ(fs::file_size("1.txt"), sizeBefore);
  EXPECT_EQ(fs::last_write_time("1.txt"), writtenBefore);
}

// An endless source: every byte is b, so nothing but the limits can stop the load.
struct EndlessInput {
  char byte;
  long delivered = 0;
  // Never negative, so this input never ends; delivered counts every call.
  int Get() {
    ++delivered;
    return static_cast<unsigned char>(byte);
  }
};

class LoaderLimits : public ::testing::Test {
 protected:
  // An eight-byte limit, so that the limit is reached after only a few bytes.
  LoaderLimits() { box_.SetMaxLength(8); }
  TRichEdit box_{nullptr};
};

TEST_F(LoaderLimits, StopsReadingOnceTheControlIsFull) {
  EndlessInput input{'A'};
  LoadMarkedText(input, box_);
  EXPECT_EQ(box_.Control().Text(), "AAAAAAAA");
  EXPECT_EQ(input.delivered, 8) << "nothing is read past the control's limit";
}

// NULs leave the control empty, so the eight-byte limit never stops the load; only the third
// argument does: positions 0 through 1000 are 1001 bytes read.
TEST_F(LoaderLimits, PositionCounterStopsInsteadOfWrapping) {
  EndlessInput input{'\0'};  // NUL bytes count positions but never fill the control
  LoadMarkedText(input, box_, 1000);
  EXPECT_EQ(input.delivered, 1001) << "positions 0 to 1000, then no further";
  EXPECT_EQ(box_.Control().Length(), 0u);
}

}  // namespace
