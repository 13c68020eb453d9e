// Accessibility's offsets and the control's bytes, both ways.
#include "AccessibleOffsets.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "Surrogates.h"
#include "TextLayout.h"

namespace box {
namespace {

constexpr std::size_t kMarkEvery = 4096;  // bytes between kept character starts

}  // namespace

// Code points count a surrogate pair once, so each low surrogate is subtracted: "a" followed by
// U+1F600 is 3 units and 2 code points.
int AccessibleOffsets::CountOf(std::u16string_view units) const {
  if (unit_ == Unit::kUtf16) return static_cast<int>(units.size());
  return static_cast<int>(units.size() - static_cast<std::size_t>(std::count_if(units.begin(), units.end(), IsLowSurrogate)));
}

AccessibleOffsets::Located AccessibleOffsets::NearestKnownStart(std::size_t byteLimit, int offsetLimit) const {
  // Marks rise in both byte and offset, so the first mark past either limit ends the usable ones,
  // and the one before it is the furthest start within both.
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), Located{byteLimit, offsetLimit},
                                      [](const Located& limit, const Located& mark) {
                                        return mark.byte > limit.byte || mark.offset > limit.offset;
                                      });
  Located base = *std::prev(after);  // marks_ always holds the start
  // recent_ is used only when it lies past that mark and within both limits.
  if (recent_ && recent_->byte > base.byte && recent_->byte <= byteLimit && recent_->offset <= offsetLimit) base = *recent_;
  return base;
}

AccessibleOffsets::Located AccessibleOffsets::Walk(std::size_t byteLimit, int offsetLimit) {
  const Located base = NearestKnownStart(byteLimit, offsetLimit);
  // Marks are added only by a walk from the last mark, so they stay in order about kMarkEvery
  // bytes apart.
  const bool extendsMarks = base.byte == marks_.back().byte;
  const std::size_t length = control_.Length();
  // Decodes up to 8 bytes past byteLimit so the character holding it is read whole: length 100,
  // byteLimit 50 gives 58; byteLimit 95 gives 100.
  const std::size_t end = byteLimit < length - std::min(length, std::size_t{8}) ? byteLimit + 8 : length;
  Located at = base;
  std::optional<Located> found;
  ForEachCharacter(control_, codePage_, base.byte, end, [&](const Character& character) {
    const int units = CountOf(character.units);
    // Stops before a character that would cross either limit, so found is that character's start.
    if (character.position + character.byteCount > byteLimit || at.offset + units > offsetLimit) {
      found = at;
      return false;
    }
    if (extendsMarks && character.position - marks_.back().byte >= kMarkEvery) marks_.push_back(at);
    at = Located{character.position + character.byteCount, at.offset + units};
    return true;
  });
  if (!found) {
    found = at;
    // Having reached the end without meeting a limit, the offset there is the length, kept for
    // Length().
    if (at.byte >= length) length_ = at.offset;
  }
  recent_ = found;
  return *found;
}

std::size_t AccessibleOffsets::ByteOf(int offset) { return Walk(SIZE_MAX, std::max(offset, 0)).byte; }

int AccessibleOffsets::OffsetOf(std::size_t byte) { return Walk(byte, INT_MAX).offset; }

int AccessibleOffsets::Length() {
  // A walk with no limits ends at the text's end and sets length_.
  if (!length_) Walk(SIZE_MAX, INT_MAX);
  return *length_;
}

void AccessibleOffsets::ForgetFrom(std::size_t position) {
  // A start before position still starts a character after the change; one at or after it may not.
  while (marks_.size() > 1 && marks_.back().byte >= position) marks_.pop_back();
  if (recent_ && recent_->byte >= position) recent_.reset();
  length_.reset();
}

}  // namespace box
