// The system's converter from one code page to UTF-16, asked about one short byte sequence at a
// time while a code page's tables are built.
#pragma once

#include <cstddef>
#include <string>

#include "CodePage.h"

namespace sys {

class CodePageConverter {
 public:
  // Throws std::runtime_error when the system cannot convert from id.
  explicit CodePageConverter(CodePageId id);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  // Converts exactly the given bytes (at most 4); empty when they are not one complete, valid
  // sequence.
  std::u16string Convert(const unsigned char* bytes, std::size_t count);

 private:
  void* handle_ = nullptr;  // the system's conversion state, where it keeps one
  unsigned codePage_ = 0;
};

}  // namespace sys
