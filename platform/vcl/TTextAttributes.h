// The character attributes of a rich-text box's selection; setting one formats the selection.
#pragma once

#include <cstddef>

#include "Property.h"
#include "TColor.h"

class TRichEdit;

class TTextAttributes {
 public:
  explicit TTextAttributes(TRichEdit& richEdit) : richEdit_(richEdit) {}
  TTextAttributes(const TTextAttributes&) = delete;
  TTextAttributes& operator=(const TTextAttributes&) = delete;

 private:
  TColor GetColor() const { return color_; }
  void SetColor(TColor color);
  static std::size_t ColorPlace();

  TRichEdit& richEdit_;
  TColor color_ = clWindowText;  // as last set through this object

 public:
  // Colours the selection; with an empty selection, the text inserted next.
  Property<TTextAttributes, TColor, &TTextAttributes::GetColor, &TTextAttributes::SetColor, &TTextAttributes::ColorPlace> Color;
};

PROPERTY_PLACE(TTextAttributes, ColorPlace, Color)
