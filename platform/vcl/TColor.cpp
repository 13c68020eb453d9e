// Colour names as the layout description writes them.
#include "TColor.h"

#include <array>
#include <utility>

// Looks the name up by exact, case-sensitive comparison in a linear scan of eleven entries;
// "clDefault" is not among them, so it yields nothing, as does any unknown name.
std::optional<TColor> IdentToColor(std::string_view identifier) {
  static constexpr std::array<std::pair<std::string_view, TColor>, 11> kNames{{
      {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clNavy", clNavy},
      {"clRed", clRed}, {"clBlue", clBlue}, {"clWhite", clWhite}, {"clSilver", clSilver},
      {"clWindow", clWindow}, {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
  }};
  for (const auto& [name, color] : kNames) {
    if (name == identifier) return color;
  }
  return std::nullopt;
}
