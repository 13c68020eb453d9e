// Builds the code-page tables from the system's converter, once per code page.
#include "CodePage.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "CodePageConverter.h"

namespace sys {
namespace {

// GB18030's four-byte sequences are lead, digit, lead, digit; the standard numbers them in that
// order, from 81 30 81 30 on. The supplementary planes, U+10000 to U+10FFFF, follow one another
// from sequence 90 30 81 30 on; below that, sequences 81 30 81 30 to 84 31 A4 39 hold the rest of
// the basic plane, in an order only a table gives.
constexpr unsigned kLeads = 0xFE - 0x81 + 1;
// Ten second-byte digits times 126 third-byte leads times ten fourth-byte digits: 12600 sequences
// for each first byte.
constexpr std::uint32_t kSequencesPerFirstByte = 10 * kLeads * 10;
// First bytes 81 to 84 are four of them, so 50400 sequences.
constexpr std::uint32_t kBasicPlaneSequences = (0x84 - 0x81 + 1) * kSequencesPerFirstByte;
// 90 is 15 first bytes past 81, so the planes start at sequence 189000.
constexpr std::uint32_t kFirstSupplementarySequence = (0x90 - 0x81) * kSequencesPerFirstByte;
constexpr std::uint32_t kSupplementaryCharacters = 0x100000;

bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool IsLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// A mixed-radix number. Example: 81 31 81 30 is ((0 * 10 + 1) * 126 + 0) * 10 + 0 = 1260. Each
// byte is taken to be in its range; DecodeFourBytes checks only the last two.
std::uint32_t FourByteNumber(const unsigned char* bytes) {
  return ((std::uint32_t{bytes[0] - 0x81u} * 10 + (bytes[1] - '0')) * kLeads + (bytes[2] - 0x81u)) * 10 + (bytes[3] - '0');
}

// The inverse of FourByteNumber, last digit first: 1260 gives back 81 31 81 30.
std::string FourBytesOfNumber(std::uint32_t number) {
  std::string bytes(4, '\0');
  bytes[3] = static_cast<char>('0' + number % 10);
  number /= 10;
  bytes[2] = static_cast<char>(0x81 + number % kLeads);
  number /= kLeads;
  bytes[1] = static_cast<char>('0' + number % 10);
  bytes[0] = static_cast<char>(0x81 + number / 10);
  return bytes;
}

}  // namespace

CodePage::CodePage(CodePageId id) : id_(id) {
  CodePageConverter converter(id);
  std::uint8_t rows = 0;
  for (unsigned lead = 0; lead < 256; ++lead) {
    const unsigned char byte = static_cast<unsigned char>(lead);
    const std::u16string single = converter.Convert(&byte, 1);
    if (single.size() == 1) {
      single_[lead] = single[0];
      continue;
    }
    single_[lead] = kReplacement;
    if (lead < 0x80) continue;
    // A byte that does not decode alone may lead a pair: it does if any trail completes it.
    std::vector<char16_t> row(256, kNoPair);
    bool leads = false;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const unsigned char pair[2] = {byte, static_cast<unsigned char>(trail)};
      const std::u16string units = converter.Convert(pair, 2);
      if (units.empty()) continue;
      leads = true;
      // A single unit equal to kNoPair or kLongPair goes to longPairs_ too, so those values in a
      // row keep their meaning.
      if (units.size() == 1 && units[0] != kNoPair && units[0] != kLongPair) {
        row[trail] = units[0];
      } else {
        row[trail] = kLongPair;
        longPairs_.emplace(static_cast<std::uint16_t>(lead << 8 | trail), units);
      }
    }
    if (!leads) continue;
    // A lead gets the next slot, 1 and up in byte order. Only bytes from 0x80 up get slots, so
    // rows never passes 128.
    if (pairs_.empty()) pairs_.assign(256, kNoPair);  // row 0 stands for "not a lead byte"
    leadSlot_[lead] = ++rows;
    pairs_.insert(pairs_.end(), row.begin(), row.end());
  }
  if (id != CodePageId::kGb18030) return;
  // Every basic-plane sequence is converted once here. One that gives no single unit stays
  // kNoPair, and decoding then gives a replacement.
  fourBytes_.assign(kBasicPlaneSequences, kNoPair);
  for (std::uint32_t number = 0; number < kBasicPlaneSequences; ++number) {
    const std::string bytes = FourBytesOfNumber(number);
    const std::u16string units = converter.Convert(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (units.size() == 1 && units[0] != kNoPair) fourBytes_[number] = units[0];
  }
}

// Returns how many bytes were used. When the third or fourth byte is out of range, only two are
// used, so the bytes after them are read anew.
std::size_t CodePage::DecodeFourBytes(const unsigned char* bytes, std::size_t size, char16_t* out, std::size_t& written) const {
  if (size < 4 || !IsLead(bytes[2]) || !IsDigit(bytes[3])) {
    out[written++] = kReplacement;
    return 2;
  }
  const std::uint32_t number = FourByteNumber(bytes);
  if (number < fourBytes_.size() && fourBytes_[number] != kNoPair) {
    out[written++] = fourBytes_[number];
  } else if (number >= kFirstSupplementarySequence && number - kFirstSupplementarySequence < kSupplementaryCharacters) {
    // Example: 90 30 81 30 is 189000, offset 0, so U+10000 is written as D800 DC00.
    const std::uint32_t offset = number - kFirstSupplementarySequence;  // the code point less 0x10000
    out[written++] = static_cast<char16_t>(0xD800 + (offset >> 10));
    out[written++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  } else {
    out[written++] = kReplacement;
  }
  return 4;
}

std::string CodePage::Encode(std::u16string_view text) const {
  // Built once, however many threads share this page through Get. emplace keeps the first entry
  // for each character, so the order here chooses the encoding: single bytes, then pairs in rising
  // lead and trail order, then four-byte sequences.
  std::call_once(encoderBuilt_, [this] {
    // Where two byte sequences give one character, the first found (a single byte, then the
    // lowest pair) is the one a character encodes to.
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (leadSlot_[byte] == 0 && single_[byte] != kReplacement) encoder_.emplace(single_[byte], std::string(1, static_cast<char>(byte)));
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (leadSlot_[lead] == 0) continue;
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char16_t unit = PairAt(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        if (unit == kLongPair) {
          const std::u16string& units = longPairs_.at(static_cast<std::uint16_t>(lead << 8 | trail));
          // A long pair enters the encoder only when it gives one surrogate pair, which it enters
          // as its code point.
          if (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00) {
            encoder_.emplace(0x10000 + ((char32_t{units[0]} - 0xD800) << 10) + (units[1] - 0xDC00), bytes);
          }
        } else if (unit != kNoPair && unit != kReplacement) {
          encoder_.emplace(unit, bytes);
        }
      }
    }
    for (std::uint32_t number = 0; number < fourBytes_.size(); ++number) {
      if (fourBytes_[number] != kNoPair) encoder_.emplace(fourBytes_[number], FourBytesOfNumber(number));
    }
    // The fast table for each basic-plane unit: a single byte below 0x100; a pair as lead << 8 |
    // trail, at least 0x8000 because leads are at least 0x80; or kFourBytes, which sends the unit
    // to the map. A unit with no encoding keeps '?'.
    bmpEncoding_.assign(0x10000, '?');
    for (const auto& entry : encoder_) {
      const char32_t character = entry.first;
      const std::string& bytes = entry.second;
      if (character >= 0x10000 || (character >= 0xD800 && character < 0xE000)) continue;
      const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i])); };
      bmpEncoding_[character] = bytes.size() == 1 ? byte(0) : bytes.size() == 2 ? static_cast<std::uint16_t>(byte(0) << 8 | byte(1)) : kFourBytes;
    }
  });
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    if (character < 0xD800 || character >= 0xE000) {
      const std::uint16_t encoded = bmpEncoding_[character];
      if (encoded < 0x100) {
        bytes += static_cast<char>(encoded);
        continue;
      }
      if (encoded != kFourBytes) {
        bytes += static_cast<char>(encoded >> 8);
        bytes += static_cast<char>(encoded & 0xFF);
        continue;
      }
    }
    // A high surrogate is joined only to a low one right after it. A lone half is looked up as it
    // stands.
    if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      character = 0x10000 + ((character - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    const auto found = encoder_.find(character);
    if (found != encoder_.end()) {
      bytes += found->second;
    } else if (!fourBytes_.empty() && character >= 0x10000) {
      bytes += FourBytesOfNumber(kFirstSupplementarySequence + (character - 0x10000));
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

// Each id's page is built on its first request and kept for the program's life, so the references
// returned stay valid. Building happens under the lock, so a request for another id waits
// meanwhile.
const CodePage& CodePage::Get(CodePageId id) {
  static std::mutex mutex;
  static std::map<CodePageId, std::unique_ptr<CodePage>> built;
  std::lock_guard lock(mutex);
  auto& slot = built[id];
  if (!slot) slot.reset(new CodePage(id));
  return *slot;
}

}  // namespace sys
