// Text-mode reading: CR LF folding (also across buffer boundaries), Ctrl-Z, special files.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "TextModeReader.h"

namespace {

using namespace std::string_literals;

// Collects each value Get returns up to the first kEnd, narrowed back to char, so NUL and high
// bytes such as 0xFF land in the string unchanged.
std::string ReadAll(sys::TextModeReader& reader) {
  std::string delivered;
  for (int c; (c = reader.Get()) != sys::TextModeReader::kEnd;) delivered += static_cast<char>(c);
  return delivered;
}

// One row of the table: name labels the generated test, file holds the bytes written to disk, and
// delivered holds the bytes the reader must hand out.
struct DeliveryCase {
  const char* name;
  std::string file;
  std::string delivered;
};

// GoogleTest prints a parameter through PrintTo in its messages; printing only the name keeps raw
// CR, NUL and high bytes out of them.
void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }

// Worked cases: in "a\r\r\nb" only the second CR meets an LF, so the result is "a\r\nb"; in
// "a\r\x1A\n" the CR meets Ctrl-Z, so it stays, and the LF after Ctrl-Z is never read. Literals
// are split after \x1A because a hex escape would swallow a following c, d, a or b as more hex
// digits.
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
  // The buffer size comes from the parameter, so every case is read once per size in the list
  // below.
  sys::TextModeReader reader("1.txt", bufferSize);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(ReadAll(reader), testCase.delivered);
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << "the end stays the end";
}

// Each case runs with buffers of 2 to 5 bytes and with the reader's own kBufferSize; with 2 bytes,
// "a\r\nb\r\n" is read as "a\r", "\nb", "\r\n", so the first pair is split across two fills.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeDelivery,
                         ::testing::Combine(::testing::ValuesIn(kDeliveryCases),
                                            ::testing::Values(2, 3, 4, 5, sys::TextModeReader::kBufferSize)),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so each
                           // becomes its case name plus the buffer size, such as CrCrLf_Buffer3.
                           return std::string(std::get<0>(info.param).name) + "_Buffer" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(TextModeReader, FoldsPairsAtEveryBoundaryOfALargeFile) {
  // CR LF pairs at every offset against a buffer of 7: each one straddles a boundary somewhere.
  std::string file;
  std::string expected;
  // Line i holds i % 9 x's plus CR LF, so lines of 2 to 10 bytes repeat every nine lines; each
  // nine-line round is 54 bytes, 5 more than a multiple of 7, so the CR's place in the 7-byte
  // buffer shifts each round and reaches all seven places within seven rounds.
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
  // No file exists, so the reader reports itself not open and Get yields kEnd at once.
  sys::TextModeReader reader("1.txt");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
}

// Only regular files are read; nothing else may block or deliver endless bytes.
TEST(TextModeReader, SpecialFilesDeliverNothing) {
  ScopedWorkingFolder folder;
  std::filesystem::create_directory("directory");
  // A FIFO with no writer: a blocking open for reading would wait for one.
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  // A link to the zero device, which never reaches an end when read.
  std::filesystem::create_symlink("/dev/zero", "zero");
  // A link must be judged by what it points to, here the FIFO.
  std::filesystem::create_symlink("fifo", "link-to-fifo");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder.Path() / "socket").string();
  // sun_path has a fixed size; requiring strictly less leaves room for the terminating NUL.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  // copy writes no NUL; the terminator comes from address being zero-filled by {}.
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding creates the socket file at socketPath, which is then one of the paths tried below.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const char* path : {"directory", "fifo", "link-to-fifo", "zero", "/dev/urandom", "socket"}) {
    sys::TextModeReader reader(path);  // would hang here on a FIFO without a writer
    EXPECT_FALSE(reader.IsOpen()) << path;
    EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd) << path;
  }
  ::close(listener);
}

TEST(TextModeReader, FifoWithALiveWriterDeliversNothing) {
  ScopedWorkingFolder folder;
  ASSERT_EQ(::mkfifo("1.txt", 0600), 0);
  // The read end is opened first and without blocking, because opening a FIFO's write end with
  // O_NONBLOCK fails while no reader has it open.
  const int reading = ::open("1.txt", O_RDONLY | O_NONBLOCK);
  const int writing = ::open("1.txt", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writing, 0);
  // With "abc" waiting in the FIFO, delivering nothing shows the reader turns it away for its
  // kind, not for lack of data.
  ASSERT_EQ(::write(writing, "abc", 3), 3);
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
  ::close(writing);
  ::close(reading);
}

TEST(TextModeReader, LinkToRegularFileIsRead) {
  ScopedWorkingFolder folder;
  WriteFile("real.txt", "a\r\nb");
  // The link leads to a regular file, so it is followed and read with CR LF folded.
  std::filesystem::create_symlink("real.txt", "1.txt");
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(ReadAll(reader), "a\nb");
}

TEST(TextModeReader, CloseEndsDelivery) {
  ScopedWorkingFolder folder;
  WriteFile("1.txt", "abc");
  sys::TextModeReader reader("1.txt");
  EXPECT_EQ(reader.Get(), 'a');
  // Closing mid-stream leaves "bc" unread, and Get reports the end from then on.
  reader.Close();
  EXPECT_EQ(reader.Get(), sys::TextModeReader::kEnd);
}

}  // namespace
