// A double-byte (or single-byte) code page, or GB18030 with its four-byte sequences besides,
// decoded through tables built once from iconv.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sys {

// Code page numbers the program knows; 951 stands for Big5 with the HKSCS extensions.
enum class CodePageId : int {
  kGb18030 = 54936,
  kWestern = 1252,
  kJapanese = 932,
  kSimplifiedChinese = 936,
  kKorean = 949,
  kTraditionalChinese = 950,
  kTraditionalChineseHkscs = 951,
};

class CodePage {
 public:
  // The decoder for id, built on first use and shared afterwards. Throws std::runtime_error when
  // iconv does not know the code page.
  static const CodePage& Get(CodePageId id);

  CodePageId Id() const { return id_; }

  // Decodes bytes into out, which must have room for bytes.size() units (no character of a
  // supported code page takes more UTF-16 units than bytes). A byte or pair that does not decode
  // gives U+FFFD; an unusable lead byte gives U+FFFD and decoding goes on at the byte after it.
  // GB18030: a lead byte followed by a digit starts a four-byte sequence (lead, digit, lead,
  // digit). A complete one that maps to no character gives one U+FFFD for its four bytes; one
  // that breaks off after its digit gives one U+FFFD for the lead and the digit, and decoding
  // goes on at the byte where it broke off (which may start a character of its own), so that a
  // digit inside a sequence never shows as a digit.
  // onCharacter(byteIndex, unitIndex) is called for the first byte of every character.
  // Returns the number of units written.
  template <class OnCharacter>
  std::size_t Decode(std::span<const char> bytes, char16_t* out, OnCharacter&& onCharacter) const;

  std::size_t Decode(std::span<const char> bytes, char16_t* out) const {
    return Decode(bytes, out, [](std::size_t, std::size_t) {});
  }

  static constexpr char16_t kReplacement = u'\uFFFD';

  // Encodes UTF-16 text (as typed or pasted) into this code page's bytes. A character the code
  // page cannot hold, and a lone surrogate, become '?'. Line breaks pass as they are.
  std::string Encode(std::u16string_view text) const;

 private:
  explicit CodePage(CodePageId id);

  // How a pair decodes: 0 when it does not, kLongPair when it lives in longPairs_.
  static constexpr char16_t kNoPair = 0;
  static constexpr char16_t kLongPair = 0xFFFF;

  char16_t PairAt(unsigned char lead, unsigned char trail) const {
    return pairs_[(std::size_t{leadSlot_[lead]} << 8) | trail];
  }

  // The four-byte sequence that starts at bytes[0] (a lead byte, and a digit at bytes[1]), as
  // Decode describes it: writes its units at out[written...] and returns the bytes it took.
  std::size_t DecodeFourBytes(const unsigned char* bytes, std::size_t size, char16_t* out, std::size_t& written) const;

  CodePageId id_;
  std::array<char16_t, 256> single_{};   // decoding of a single byte that is not a lead byte
  std::array<std::uint8_t, 256> leadSlot_{};  // 0: not a lead byte; else its row in pairs_
  std::vector<char16_t> pairs_;           // rows of 256, one per lead byte; row 0 unused
  std::unordered_map<std::uint16_t, std::u16string> longPairs_;  // pairs needing two units
  // GB18030's four-byte sequences below the supplementary planes, by their number in the order
  // the standard counts them; kNoPair where one does not decode. Empty for
  // every other code page.
  std::vector<char16_t> fourBytes_;
  // The reverse of the tables: a character's bytes, built on the first Encode.
  mutable std::once_flag encoderBuilt_;
  mutable std::unordered_map<char32_t, std::string> encoder_;
  // The same for every character of the BMP but the surrogates, by the character, so that
  // encoding a large paste costs a load a character: below 0x100 the one byte (a character the
  // code page lacks gives '?'), kFourBytes where encoder_ holds four, else lead << 8 | trail.
  static constexpr std::uint16_t kFourBytes = 0xFFFF;
  mutable std::vector<std::uint16_t> bmpEncoding_;
};

template <class OnCharacter>
std::size_t CodePage::Decode(std::span<const char> bytes, char16_t* out, OnCharacter&& onCharacter) const {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t written = 0;
  for (std::size_t i = 0; i < size;) {
    const unsigned char byte = data[i];
    onCharacter(i, written);
    if (leadSlot_[byte] == 0) {
      out[written++] = single_[byte];
      ++i;
      continue;
    }
    const char16_t pair = i + 1 < size ? PairAt(byte, data[i + 1]) : kNoPair;
    if (pair == kNoPair && !fourBytes_.empty() && i + 1 < size && data[i + 1] >= '0' && data[i + 1] <= '9') {
      i += DecodeFourBytes(data + i, size - i, out, written);
    } else if (pair == kNoPair) {
      out[written++] = kReplacement;
      ++i;
    } else if (pair == kLongPair) {
      for (char16_t unit : longPairs_.at(static_cast<std::uint16_t>(byte << 8 | data[i + 1]))) out[written++] = unit;
      i += 2;
    } else {
      out[written++] = pair;
      i += 2;
    }
  }
  return written;
}

}  // namespace sys
