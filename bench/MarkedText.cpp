// The generator of marked Big5 text; see MarkedText.h.
#include "MarkedText.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string_view>

namespace markview::bench {
namespace {

// Lower case only: an upper-case A, B or C would be one more marker.
constexpr std::array<std::string_view, 10> kWords = {"data", "file", "note", "text", "line",
                                                      "ok",   "end",  "win32", "rich", "box"};

class LineWriter {
 public:
  LineWriter(std::string& out, std::uint64_t seed) : out_(out), random_(seed) {}

  // Appends exactly count bytes of marked text with no line break.
  void Content(std::size_t count) {
    const std::size_t end = out_.size() + count;
    while (out_.size() < end) {
      const std::size_t left = end - out_.size();
      // mt19937_64's output is fixed by the standard; the distributions are not, so none is used.
      const unsigned roll = static_cast<unsigned>(random_() % 1000);
      if (roll < 130) {  // ~13 % of the steps, ~2 bytes a step: about four markers per 60 bytes
        out_ += static_cast<char>('A' + random_() % 3);
        continue;
      }
      if (roll < 160) {  // now and then an ASCII word after a space
        const std::string_view word = kWords[random_() % kWords.size()];
        if (word.size() + 1 <= left) {
          out_ += ' ';
          out_ += word;
          continue;
        }
      }
      if (left >= 2) {
        const std::uint64_t r = random_();
        const unsigned lead = 0xA4 + static_cast<unsigned>(r % (0xC6 - 0xA4 + 1));
        const unsigned slot = static_cast<unsigned>((r >> 16) % (63 + 94));  // 0x40..0x7E, 0xA1..0xFE
        const unsigned trail = slot < 63 ? 0x40 + slot : 0xA1 + (slot - 63);
        out_ += static_cast<char>(lead);
        out_ += static_cast<char>(trail);
      } else {
        out_ += ' ';  // one byte left: no double-byte character is cut in half
      }
    }
  }

 private:
  std::string& out_;
  std::mt19937_64 random_;
};

}  // namespace

std::string GenerateMarkedText(std::size_t bytes, std::size_t lineBytes, std::uint64_t seed) {
  if (lineBytes == 1 || lineBytes == 2) throw std::invalid_argument("a line needs more than its CR LF");
  std::string out;
  out.reserve(bytes);
  LineWriter writer(out, seed);
  if (lineBytes == 0) {
    writer.Content(bytes);
    return out;
  }
  while (out.size() < bytes) {
    const std::size_t left = bytes - out.size();
    if (left < 2) {
      writer.Content(left);
      break;
    }
    writer.Content(std::min(lineBytes, left) - 2);
    out += "\r\n";
  }
  return out;
}

}  // namespace markview::bench
