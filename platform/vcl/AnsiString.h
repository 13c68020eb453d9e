// The class library's counted 8-bit string: any bytes, NUL included, with a length of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

class AnsiString {
 public:
  AnsiString() noexcept { inline_[0] = '\0'; }
  AnsiString(const char* text) : AnsiString(std::string_view(text ? text : "")) {}
  AnsiString(const char* bytes, std::size_t length) { Assign(bytes, length); }
  AnsiString(const std::string& bytes) : AnsiString(bytes.data(), bytes.size()) {}
  AnsiString(std::string_view bytes) : AnsiString(bytes.data(), bytes.size()) {}
  AnsiString(const AnsiString& other) : AnsiString(other.Bytes()) {}
  AnsiString(AnsiString&& other) noexcept { TakeFrom(other); }
  ~AnsiString() { Free(); }

  AnsiString& operator=(const AnsiString& other) {
    if (this != &other) *this = AnsiString(other);
    return *this;
  }
  AnsiString& operator=(AnsiString&& other) noexcept {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }

  // The bytes with a NUL after them; a reader that stops at the first NUL may see fewer.
  const char* c_str() const { return IsInline() ? inline_ : heap_; }
  int Length() const { return static_cast<int>(length_); }
  bool IsEmpty() const { return length_ == 0; }
  // The bytes, valid while the string lives unchanged.
  std::string_view Bytes() const { return {c_str(), length_}; }

  // 1-based, as the class library counts.
  char operator[](int index) const { return c_str()[index - 1]; }

  AnsiString& operator+=(const AnsiString& other) {
    std::string joined;
    joined.reserve(length_ + other.length_);
    joined.append(Bytes()).append(other.Bytes());
    return *this = AnsiString(joined);
  }
  friend AnsiString operator+(AnsiString left, const AnsiString& right) { return left += right; }
  friend bool operator==(const AnsiString& left, const AnsiString& right) { return left.Bytes() == right.Bytes(); }

 private:
  // Strings up to this long, one-character ones above all, live in the object itself: making,
  // reading and dropping them allocates nothing.
  static constexpr std::size_t kInlineCapacity = 15;

  bool IsInline() const { return length_ <= kInlineCapacity; }

  // Sets the bytes of a string that holds no memory.
  void Assign(const char* bytes, std::size_t length) {
    length_ = length;
    char* to = inline_;
    if (!IsInline()) to = heap_ = new char[length + 1];
    if (length > 0) std::memcpy(to, bytes, length);  // memcpy wants real addresses even for none
    to[length] = '\0';
  }
  // Takes other's bytes, leaving it empty; this holds no memory.
  void TakeFrom(AnsiString& other) noexcept {
    length_ = other.length_;
    if (IsInline()) {
      std::memcpy(inline_, other.inline_, sizeof inline_);
    } else {
      heap_ = std::exchange(other.heap_, nullptr);
    }
    other.length_ = 0;
    other.inline_[0] = '\0';
  }
  void Free() {
    if (!IsInline()) [[unlikely]] delete[] heap_;
  }

  std::size_t length_ = 0;
  union {
    char inline_[kInlineCapacity + 1];  // the bytes and their NUL, while IsInline()
    char* heap_;                        // length_ + 1 bytes from new[], otherwise
  };
};
