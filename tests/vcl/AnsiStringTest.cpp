// The counted 8-bit string: lengths, NUL bytes, copies, joins and comparisons, on both sides of
// the length up to which a string keeps its bytes in itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "AnsiString.h"

namespace {

using namespace std::string_literals;

// Checks that text holds exactly bytes, with the NUL after them that c_str() promises.
void ExpectHolds(const AnsiString& text, const std::string& bytes, const std::string& what) {
  // Length is an int, so the expected size is converted before comparing.
  EXPECT_EQ(text.Length(), static_cast<int>(bytes.size())) << what;
  EXPECT_EQ(text.IsEmpty(), bytes.empty()) << what;
  EXPECT_EQ(text.Bytes(), bytes) << what;
  EXPECT_EQ(std::memcmp(text.c_str(), bytes.data(), bytes.size()), 0) << what;
  EXPECT_EQ(text.c_str()[bytes.size()], '\0') << what;
  // Indexing starts at 1: text[1] is the first byte and text[Length()] the last.
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(text[static_cast<int>(i) + 1], bytes[i]) << what << " at " << i;
}

// The s suffix is used wherever a NUL is inside, since a plain literal would make the string stop
// at its first NUL. "fifteen\0bytes!!" is 7 + 1 + 7 = 15 bytes.
const std::string kSamples[] = {
    "",
    "x",
    "\0"s,
    "a\0b"s,
    std::string(15, 'k'),             // the longest kept in the string itself
    std::string(16, 'm'),             // the shortest kept apart
    "fifteen\0bytes!!"s,              // NULs inside, at the boundary
    std::string(1000, 'z') + "\0"s,   // long, ending in NUL
};

TEST(AnsiString, HoldsAnyBytesHoweverMade) {
  for (const std::string& bytes : kSamples) {
    // Each sample is built from pointer and length, from std::string and from string_view, and
    // each must keep embedded NULs.
    ExpectHolds(AnsiString(bytes.data(), bytes.size()), bytes, "pointer and length " + std::to_string(bytes.size()));
    ExpectHolds(AnsiString(bytes), bytes, "std::string " + std::to_string(bytes.size()));
    ExpectHolds(AnsiString(std::string_view(bytes)), bytes, "string_view " + std::to_string(bytes.size()));
  }
  ExpectHolds(AnsiString(), "", "default");
  // A null pointer gives an empty string.
  ExpectHolds(AnsiString(static_cast<const char*>(nullptr)), "", "null pointer");
  // The const char* form reads only up to the first NUL, so "here" is dropped.
  ExpectHolds(AnsiString("stops\0here"), "stops", "a C string ends at its NUL");
}

TEST(AnsiString, CopiesAndMovesKeepBothSidesRight) {
  // Every one of the 8 samples is copied, moved and assigned over every one, 64 pairs, so each
  // direction between strings kept inside and kept apart is met.
  for (const std::string& from : kSamples) {
    for (const std::string& to : kSamples) {
      const std::string what = std::to_string(from.size()) + " over " + std::to_string(to.size());
      const AnsiString source(from);
      AnsiString copy(source);
      ExpectHolds(copy, from, "copy " + what);
      AnsiString assigned(to);
      assigned = source;
      ExpectHolds(assigned, from, "assigned " + what);
      ExpectHolds(source, from, "source after copying " + what);

      AnsiString moving(from);
      AnsiString moved(std::move(moving));
      ExpectHolds(moved, from, "moved " + what);
      // A moved-from string must read as empty, with a NUL-terminated c_str.
      ExpectHolds(moving, "", "moved-from " + what);
      AnsiString moveAssigned(to);
      moveAssigned = std::move(moved);
      ExpectHolds(moveAssigned, from, "move-assigned " + what);
      moved = AnsiString(to);  // a moved-from string takes new bytes
      ExpectHolds(moved, to, "reused " + what);
    }
  }
}

TEST(AnsiString, AssigningOrJoiningItselfKeepsItsBytes) {
  for (const std::string& bytes : kSamples) {
    AnsiString text(bytes);
    const AnsiString& same = text;
    text = same;
    ExpectHolds(text, bytes, "self-assigned " + std::to_string(bytes.size()));
    // Self-move assignment must leave the bytes in place rather than emptying them.
    text = std::move(text);
    ExpectHolds(text, bytes, "self-moved " + std::to_string(bytes.size()));
    // Joining a string to itself must read the right side before the left grows: the 15-byte
    // sample becomes 30 bytes, leaving the string itself while reading from it.
    text += same;
    ExpectHolds(text, bytes + bytes, "joined to itself " + std::to_string(bytes.size()));
  }
}

TEST(AnsiString, JoinsAcrossTheInlineLength) {
  for (const std::string& left : kSamples) {
    for (const std::string& right : kSamples) {
      const std::string what = std::to_string(left.size()) + " + " + std::to_string(right.size());
      // Pairs such as 15 + 1 give 16 bytes, so the result must be kept apart; 0 + 0 must stay
      // empty.
      ExpectHolds(AnsiString(left) + AnsiString(right), left + right, what);
      AnsiString appended(left);
      appended += AnsiString(right);
      ExpectHolds(appended, left + right, "+= " + what);
    }
  }
}

TEST(AnsiString, EqualOnlyWithTheSameBytes) {
  // Equality compares length and every byte, NULs included.
  EXPECT_EQ(AnsiString("a\0b"s), AnsiString("a\0b"s));
  EXPECT_NE(AnsiString("a\0b"s), AnsiString("a\0c"s)) << "bytes after a NUL count";
  EXPECT_NE(AnsiString("a"), AnsiString("a\0"s)) << "a trailing NUL counts";
  // Same bytes, different lengths: one being a prefix of the other is not enough.
  EXPECT_NE(AnsiString(std::string(15, 'k')), AnsiString(std::string(16, 'k')));
  EXPECT_EQ(AnsiString(std::string(40, 'k')), AnsiString(std::string(40, 'k')));
  // A default string and one made from "" are equal, both holding no bytes.
  EXPECT_EQ(AnsiString(), AnsiString(""));
}

}  // namespace
