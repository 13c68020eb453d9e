// Deterministic marked Big5 text for the benchmarks: what a 1.txt of markview typically holds.
//
// Every line is lineBytes long including its CR LF (the last one may be shorter); lineBytes 0 makes
// one line with no break at all. A line holds about four markers (A, B, C) per 60 bytes, a few
// lower-case ASCII words, and otherwise valid Big5 double-byte characters: lead 0xA4..0xC6, trail
// 0x40..0x7E or 0xA1..0xFE, so a trail of 0x41..0x43 (an A, B or C byte) happens naturally. No NUL,
// no Ctrl-Z, no CR but those of the line ends. The same arguments give the same bytes everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace markview::bench {

inline constexpr std::size_t kDefaultLineBytes = 60;
inline constexpr std::uint64_t kDefaultSeed = 950;

// Exactly bytes bytes. Throws std::invalid_argument for a lineBytes of 1 or 2 (no room for text).
std::string GenerateMarkedText(std::size_t bytes, std::size_t lineBytes = kDefaultLineBytes,
                               std::uint64_t seed = kDefaultSeed);

}  // namespace markview::bench
