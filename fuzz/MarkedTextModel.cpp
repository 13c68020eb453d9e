// The fuzz target's reference for reading and loading a marked text.
#include "MarkedTextModel.h"

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = '\x1A';

}  // namespace

std::string MarkedTextModel::Delivered(std::string_view file) {
  // find gives npos when there is no Ctrl-Z, and substr then keeps the whole file.
  file = file.substr(0, file.find(kEndOfText));
  std::string delivered;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Only a CR directly before an LF is dropped, so a lone CR, even the last byte, stays:
    // "a\r\r\nb" gives "a\r\nb".
    const bool pairedCarriageReturn = file[i] == kCarriageReturn && i + 1 < file.size() && file[i + 1] == kLineFeed;
    if (!pairedCarriageReturn) delivered += file[i];
  }
  return delivered;
}

MarkedTextModel::MarkedTextModel(std::string_view delivered, std::size_t limit, std::int32_t lastPosition) {
  // INT32_MAX gives 2^31 positions, more than any input delivers.
  const auto positions = static_cast<std::size_t>(lastPosition) + 1;  // 0 to lastPosition
  sys::ColorRef color = kDefault;
  for (const char byte : delivered) {
    // Both stops are checked before a byte is taken, so consumed_ counts NULs too but never a byte
    // past the stop.
    if (text_.size() >= limit || consumed_ == positions) break;
    ++consumed_;
    if (byte == 'A') color = kBlue;
    if (byte == 'B') color = kRed;
    if (byte == 'C') color = kGreen;
    if (byte == '\0') continue;
    text_ += byte;
    colors_.push_back(color);
  }
}
