// The class library's counted 8-bit string: any bytes, NUL included, with a length of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* text) : bytes_(text ? text : "") {}
  AnsiString(const char* bytes, std::size_t length) : bytes_(bytes, length) {}
  AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}
  AnsiString(std::string_view bytes) : bytes_(bytes) {}

  // The bytes with a NUL after them; a reader that stops at the first NUL may see fewer.
  const char* c_str() const { return bytes_.c_str(); }
  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  const std::string& Bytes() const { return bytes_; }

  // 1-based, as the class library counts.
  char operator[](int index) const { return bytes_[static_cast<std::size_t>(index - 1)]; }

  AnsiString& operator+=(const AnsiString& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend AnsiString operator+(AnsiString left, const AnsiString& right) { return left += right; }
  friend bool operator==(const AnsiString& left, const AnsiString& right) = default;

 private:
  std::string bytes_;  // short strings, one-character ones above all, need no heap
};
