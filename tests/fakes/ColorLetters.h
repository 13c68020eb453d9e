// Test helper: a control's colours as one letter a byte, to compare with a table's expectations.
#pragma once

#include <cstddef>
#include <string>

#include "RichEditControl.h"

// One letter per byte of the control: d default (black), b blue, r red, g green, ? anything else.
inline std::string ColorLetters(const box::RichEditControl& control) {
  std::string letters;
  for (std::size_t i = 0; i < control.Length(); ++i) {
    switch (control.ColorAt(i)) {
      case 0x000000: letters += 'd'; break;
      case 0xFF0000: letters += 'b'; break;
      case 0x0000FF: letters += 'r'; break;
      case 0x008000: letters += 'g'; break;
      default: letters += '?';
    }
  }
  return letters;
}
