// Counts a button's presses into single, double and triple clicks, from the platform's
// double-click time and distance: a press soon after the last one, near it, counts one more.
#pragma once

#include <cstdint>

namespace box {

// The platform's rules for a multiple click, as its backend reads them from the system.
struct ClickRules {
  std::int64_t doubleClickMilliseconds = 500;
  double distanceX = 4;  // the most a press may stand from the last one, either way, to count on
  double distanceY = 4;
  // A double-click's word takes the spaces after it, as Windows' edit controls have it; other
  // toolkits select the word alone.
  bool wordTakesSpacesAfter = false;
};

class ClickCounter {
 public:
  int Count() const { return count_; }
  void SetRules(const ClickRules& rules) { rules_ = rules; }
  // A press at x, y at time (milliseconds, any origin that the backend keeps): 1, 2 or 3; a press
  // after a triple click starts again at 1.
  int Press(double x, double y, std::int64_t time);
  // The toolkit reported a double click at x, y at time, whether or not it reported its second press:
  // that press counts at least two.
  int DoubleClick(double x, double y, std::int64_t time);
  // Another button, or the text changing under the pointer, starts the count again.
  void Reset() { count_ = 0; }

 private:
  ClickRules rules_;
  int count_ = 0;
  double lastX_ = 0;
  double lastY_ = 0;
  std::int64_t lastTime_ = 0;
};

}  // namespace box
