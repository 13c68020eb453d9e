// Places, sizes, fonts and parents of controls.
#include "TControl.h"

#include <algorithm>
#include <cstdint>

#include "FormReader.h"
#include "TWinControl.h"

#ifndef _WIN32  // Windows has its own
// Multiplies in 64 bits so a * b cannot overflow int, then moves the product half of |c| away from
// zero before the truncating division, so halves round away from zero: MulDiv(13, 3, 2) is (39 +
// 1) / 2 = 20, and MulDiv(-13, 3, 2) is (-39 - 1) / 2 = -20.
int MulDiv(int a, int b, int c) {
  const std::int64_t product = std::int64_t{a} * b;
  const std::int64_t half = (c < 0 ? -c : c) / 2;
  return static_cast<int>((product < 0) == (c < 0) ? (product + (c < 0 ? -half : half)) / c
                                                      : (product - (c < 0 ? -half : half)) / c);
}
#endif

TControl::TControl(TComponent* owner, TColor color) : TComponent(owner), color_(color) {}

// Leaving the parent here keeps the parent's list from holding a destroyed control.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void TControl::SetParent(TWinControl* parent) {
  // Returning early on the same parent keeps the control from being listed twice.
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (!parent_) return;
  parent_->controls_.push_back(this);
  if (parentFont_) SetFont(parent_->Font());
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  FontChanged();
  // Each child that follows its parent's font takes the new one, and through its own SetFont
  // passes it further down.
  if (auto* container = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < container->ControlCount(); ++i) {
      TControl* child = container->Controls(i);
      if (child->parentFont_) child->SetFont(font_);
    }
  }
}

void TControl::ScaleBy(int multiplier, int divider) {
  SetBounds(MulDiv(left_, multiplier, divider), MulDiv(top_, multiplier, divider), MulDiv(width_, multiplier, divider),
            MulDiv(height_, multiplier, divider));
  // A control that follows its parent's font gets the scaled font through its parent's SetFont
  // instead.
  if (!parentFont_) {
    TFont font = font_;
    font.Height = MulDiv(font.Height, multiplier, divider);
    SetFont(font);
  }
}

void TControl::ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) {
  if (name == "Left") {
    left_ = value.AsInteger(reader);
  } else if (name == "Top") {
    top_ = value.AsInteger(reader);
  } else if (name == "Width") {
    width_ = value.AsInteger(reader);
  } else if (name == "Height") {
    height_ = value.AsInteger(reader);
  } else if (name == "Color") {
    color_ = reader.Color(value);
  } else if (name == "TabOrder") {
    tabOrder_ = value.AsInteger(reader);
  } else if (name == "ParentFont") {
    parentFont_ = value.AsBoolean(reader);
  } else if (name.starts_with("Font.")) {
    TFont font = font_;
    font.ReadProperty(name.substr(5), value, reader);
    parentFont_ = false;  // a font of its own
    SetFont(font);
  } else {
    TComponent::ReadProperty(name, value, reader);
  }
}

void TWinControl::ScaleBy(int multiplier, int divider) {
  // Children scale before the container's own font does, so the container's new font then reaches
  // the children that follow it.
  for (TControl* child : controls_) child->ScaleBy(multiplier, divider);
  TControl::ScaleBy(multiplier, divider);
}
