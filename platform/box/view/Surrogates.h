// UTF-16's surrogates: the two halves of a character outside the Basic Multilingual Plane.
#pragma once

namespace box {

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace box
