// A visual component: its place and size within its parent, its font and colour.
#pragma once

#include "TColor.h"
#include "TComponent.h"
#include "TFont.h"

class TWinControl;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner, TColor color = clBtnFace);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // While ParentFont is set, the control follows its parent's font.
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }
  TColor Color() const { return color_; }
  int TabOrder() const { return tabOrder_; }

  // Scales place, size and (unless it follows its parent's) font by multiplier / divider.
  virtual void ScaleBy(int multiplier, int divider);

  void ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) override;

 protected:
  virtual void FontChanged() {}

 private:
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TWinControl* parent_ = nullptr;
  TFont font_;
  bool parentFont_ = true;
  TColor color_;
  int tabOrder_ = -1;
};

#ifdef _WIN32
// The system's own: a * b / c, rounded to the nearest.
extern "C" __declspec(dllimport) int __stdcall MulDiv(int a, int b, int c);
#else
// a * b / c, rounded to the nearest, as the system's MulDiv.
int MulDiv(int a, int b, int c);
#endif
