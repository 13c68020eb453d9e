// Text-mode reading: CR LF folding (also across buffer boundaries), Ctrl-Z, missing files. What
// each system counts as a file to read is tested beside: TextModeReaderPosixTest.cpp and others.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "TextModeReader.h"

namespace {

using namespace std::string_literals;

struct DeliveryCase {
  const char* name;
  std::string file;
  std::string delivered;
};

void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }

const DeliveryCase kDeliveryCases[] = {
    {"Empty", "", ""},
    {"PlainBytes", "abc", "abc"},
    {"CrLfBecomesLf", "a\r\nb\r\n", "a\nb\n"},
    {"LoneCrStays", "a\rb", "a\rb"},
    {"FinalCrStays", "ab\r", "ab\r"},
    {"CrCrLf", "a\r\r\nb", "a\r\nb"},
    {"LfCrStays", "a\n\rb", "a\n\rb"},
    {"OnlyCrLf", "\r\n", "\n"},
    {"ManyCrs", "\r\r\r", "\r\r\r"},
    {"CtrlZEndsText", "ab\x1A" "cd", "ab"},
    {"CtrlZFirst", "\x1A" "abc", ""},
    {"CrBeforeCtrlZStays", "a\r\x1A\n", "a\r"},
    {"NulAndHighBytesPass", "a\0b\xFF\xFE"s, "a\0b\xFF\xFE"s},
    {"Big5Passes", "\xA4\xA4\xA4\xE5", "\xA4\xA4\xA4\xE5"},
};

// Every case read with buffers small enough that each pair and Ctrl-Z falls on a boundary.
class TextModeDelivery : public ::testing::TestWithParam<std::tuple<DeliveryCase, std::size_t>> {};

TEST_P(TextModeDelivery, DeliversAsTextModeStream) {
  const auto& [testCase, bufferSize] = GetParam();
  ScopedWorkingFolder folder;
  WriteFile("1.txt", testCase.file);
  sys::TextModeReader reader("1.txt", bufferSize);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(ReadAll(reader), testCase.delivered);
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << "the end stays the end";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextModeDelivery,
                         ::testing::Combine(::testing::ValuesIn(kDeliveryCases),
                                            ::testing::Values(2, 3, 4, 5, sys::TextModeReader::kBufferSize)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_Buffer" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(TextModeReader, FoldsPairsAtEveryBoundaryOfALargeFile) {
  // CR LF pairs at every offset against a buffer of 7: each one straddles a boundary somewhere.
  std::string file;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    file += std::string(static_cast<std::size_t>(i % 9), 'x') + "\r\n";
    expected += std::string(static_cast<std::size_t>(i % 9), 'x') + "\n";
  }
  ScopedWorkingFolder folder;
  WriteFile("1.txt", file);
  sys::TextModeReader reader("1.txt", 7);
  EXPECT_EQ(ReadAll(reader), expected);
}

TEST(TextModeReader, MissingFileDeliversNothing) {
  ScopedWorkingFolder folder;
  sys::TextModeReader reader("1.txt");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
}

TEST(TextModeReader, CloseEndsDelivery) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "abc");
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(reader.Get(), 'a');
  reader.Close();
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
}

TEST(TextModeReader, OpeningAgainStartsTheNewFileAfresh) {
  // The first file is left with a chunk half read and a CR held back for its pair.
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "abc\r");
  WriteFile("2.txt", "\nxy\r\n");
  sys::TextModeReader reader("1.txt", 4);
  EXPECT_EQ(reader.Get(), 'a');
  ASSERT_TRUE(reader.Open("2.txt", 4));
  EXPECT_EQ(ReadAll(reader), "\nxy\n") << "nothing of the first file, no CR carried over";
  EXPECT_FALSE(reader.Open("3.txt"));
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << "a failed open leaves nothing to read";
}

}  // namespace
