// A control that can hold other controls and that has a window of its own.
#pragma once

#include <vector>

#include "TControl.h"

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  // The children outlive this part of the object (their owner destroys them later), so they are
  // let go of here, while the list they would take themselves out of still exists.
  ~TWinControl() override {
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
  }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_[static_cast<std::size_t>(index)]; }

  void ScaleBy(int multiplier, int divider) override;

 private:
  friend class TControl;  // keeps controls_ in step with SetParent
  std::vector<TControl*> controls_;  // not owned: the owner destroys them
};
