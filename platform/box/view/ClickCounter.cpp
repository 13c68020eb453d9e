// Click counting by time and distance.
#include "ClickCounter.h"

#include <cmath>

namespace box {

int ClickCounter::Press(double x, double y, std::int64_t time) {
  // A press adds to the count only after a single or double click (count 1 or 2), never when time
  // runs backwards, and only within the double-click time and within distanceX and distanceY of
  // the last press; after a triple click the next press starts at 1.
  const bool continues = count_ > 0 && count_ < 3 && time >= lastTime_ &&
                         time - lastTime_ <= rules_.doubleClickMilliseconds && std::abs(x - lastX_) <= rules_.distanceX &&
                         std::abs(y - lastY_) <= rules_.distanceY;
  count_ = continues ? count_ + 1 : 1;
  lastX_ = x;
  lastY_ = y;
  lastTime_ = time;
  return count_;
}

int ClickCounter::DoubleClick(double x, double y, std::int64_t time) {
  // A count already at 2 or 3 is kept, so a toolkit report that follows the Press of the same
  // second press changes nothing.
  if (count_ >= 2) return count_;
  count_ = 2;
  lastX_ = x;
  lastY_ = y;
  lastTime_ = time;
  return count_;
}

}  // namespace box
