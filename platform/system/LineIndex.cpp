// The line-break index under edits.
#include "LineIndex.h"

#include <cstring>

namespace sys {
namespace {

// The first line break in [from, end), or end. Two memchr passes, each resumed only once its
// last find has been passed, beat a byte loop on long text, where breaks are one in dozens.
class BreakFinder {
 public:
  BreakFinder(const char* begin, const char* end) : end_(end), lineFeed_(Find(begin, '\n')), carriageReturn_(Find(begin, '\r')) {}

  const char* Next(const char* from) {
    if (lineFeed_ < from) lineFeed_ = Find(from, '\n');
    if (carriageReturn_ < from) carriageReturn_ = Find(from, '\r');
    return lineFeed_ < carriageReturn_ ? lineFeed_ : carriageReturn_;
  }

 private:
  const char* Find(const char* from, char byte) const {
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(end_ - from));
    return found ? static_cast<const char*>(found) : end_;
  }

  const char* end_;
  const char* lineFeed_;
  const char* carriageReturn_;
};

}  // namespace

void LineIndex::Inserted(std::size_t position, std::string_view bytes, std::size_t /*oldLength*/) {
  if (bytes.empty()) return;
  std::size_t index = breaks_.FirstFrom(position);
  breaks_.Shift(index, static_cast<std::ptrdiff_t>(bytes.size()));
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  BreakFinder finder(begin, end);
  for (const char* found = finder.Next(begin); found != end; found = finder.Next(found + 1)) {
    breaks_.Insert(index++, {static_cast<std::uint32_t>(position + static_cast<std::size_t>(found - begin))});
  }
}

void LineIndex::Erased(std::size_t begin, std::size_t end) {
  if (begin >= end) return;
  const std::size_t first = breaks_.FirstFrom(begin);
  const std::size_t last = breaks_.FirstFrom(end);
  breaks_.Erase(first, last);
  breaks_.Shift(first, -static_cast<std::ptrdiff_t>(end - begin));
}

}  // namespace sys
