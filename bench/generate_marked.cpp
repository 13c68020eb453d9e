// markview_generate <bytes> <output> [--line-bytes N] [--seed S]
// Writes deterministic marked Big5 text (see MarkedText.h) to output ("-" for standard output).
// bytes and N take an optional K, M or G suffix (binary: 16M is 16 MiB); N is the length of a line
// including its CR LF, 60 by default; N=0 writes no line break at all.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "MarkedText.h"

namespace {

// Parses decimal digits with an optional K, M or G suffix, each a left shift by 10, 20 or 30 bits:
// "16M" gives 16 << 20 = 16777216. The seed goes through here too, so "--seed 2K" means 2048.
std::size_t ParseSize(std::string_view text) {
  if (text.empty()) throw std::invalid_argument("empty size");
  std::size_t shift = 0;
  switch (text.back()) {
    case 'k': case 'K': shift = 10; break;
    case 'm': case 'M': shift = 20; break;
    case 'g': case 'G': shift = 30; break;
    default: break;
  }
  // The suffix goes before parsing, so a bare "K" leaves an empty string and std::stoull throws.
  if (shift) text.remove_suffix(1);
  std::size_t used = 0;
  const std::string digits(text);
  const unsigned long long value = std::stoull(digits, &used, 10);
  // Trailing characters such as "12x" are rejected rather than ignored.
  if (used != digits.size()) throw std::invalid_argument("not a size: " + digits);
  return static_cast<std::size_t>(value) << shift;
}

// Returns exit code 2 so that callers can return it directly; --help discards it and exits with 0.
int Usage() {
  std::cerr << "usage: markview_generate <bytes> <output> [--line-bytes N] [--seed S]\n"
               "  bytes, N: integers with an optional K/M/G suffix (binary); N includes the CR LF,\n"
               "  default 60; N=0 writes no line break at all. output '-' is standard output.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string positional[2];
    int positionals = 0;
    std::size_t lineBytes = markview::bench::kDefaultLineBytes;
    std::uint64_t seed = markview::bench::kDefaultSeed;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      // The two-argument form needs a following argument; a trailing "--seed" falls through to the
      // usage branch, as it starts with "-".
      if ((arg == "--line-bytes" || arg == "--seed") && i + 1 < argc) {
        const std::size_t value = ParseSize(argv[++i]);
        (arg == "--seed" ? seed : lineBytes) = value;
      } else if (arg.starts_with("--line-bytes=")) {
        lineBytes = ParseSize(arg.substr(13));
      } else if (arg.starts_with("--seed=")) {
        seed = ParseSize(arg.substr(7));
      } else if (arg == "-h" || arg == "--help") {
        Usage();
        return 0;
      } else if (positionals < 2 && (arg == "-" || !arg.starts_with("-"))) {
        positional[positionals++] = std::string(arg);
      } else {
        return Usage();
      }
    }
    if (positionals != 2) return Usage();
    // A lineBytes of 1 or 2 throws here and ends in the catch below.
    const std::string text = markview::bench::GenerateMarkedText(ParseSize(positional[0]), lineBytes, seed);
    if (positional[1] == "-") {
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
      return std::cout.flush() ? 0 : 1;
    }
    // Binary mode keeps the CR LF pairs exactly as generated.
    std::ofstream out(positional[1], std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after close, so a failed open, write or close all show up here.
    if (!out) {
      std::cerr << "markview_generate: cannot write " << positional[1] << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "markview_generate: " << error.what() << "\n";
    return Usage();
  }
}
