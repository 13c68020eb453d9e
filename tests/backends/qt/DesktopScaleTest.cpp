// The desktop's scale settings taken together: Qt's variables as Qt reads them, and the one
// pixels-per-inch figure they and Xft.dpi give.
#include <gtest/gtest.h>

#include "DesktopScale.h"

namespace {

TEST(QtScaleRequest, FactorForAScreen) {
  const struct {
    const char* name;
    QString scaleFactor;
    QString screenScaleFactors;
    double factor;
  } cases[] = {
      {"Nothing", "", "", 1},
      {"ScaleFactor", "2", "", 2},
      {"ScreenByName", "", "DP-1=2;screen=1.5;", 1.5},
      {"ScreenByIndex", "", "1.25;3", 3},
      {"ScreenNamedNowhere", "", "DP-1=2", 1},
      {"BothMultiply", "2", "screen=1.5", 3},
      {"NotANumber", "big", "screen=x", 1},
      {"NotPositive", "-2", "screen=0", 1},
  };
  for (const auto& c : cases) {
    const qt::QtScaleRequest request{c.scaleFactor, c.screenScaleFactors};
    EXPECT_DOUBLE_EQ(request.FactorFor("screen", 1), c.factor) << c.name;
  }
}

// The variables are set in this process's environment. TakeFromEnvironment must return their text
// and unset both, so the factor is applied only through the request.
TEST(QtScaleRequest, TakingItLeavesQtNothingToScaleBy) {
  qputenv("QT_SCALE_FACTOR", "1.5");
  qputenv("QT_SCREEN_SCALE_FACTORS", "screen=2");
  const qt::QtScaleRequest request = qt::QtScaleRequest::TakeFromEnvironment();
  EXPECT_EQ(request.scaleFactor, "1.5");
  EXPECT_EQ(request.screenScaleFactors, "screen=2");
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
}

// Each case is Xft.dpi, Qt's factor and the pixels per inch expected. The factor is measured
// against 96: 144 dpi with 1.5 stays 144, since 96 × 1.5 = 144. Every case here equals the larger
// of the dpi and 96 × factor; for example, 120 with 1.5 gives 144 and 192 with 1.25 gives 192.
TEST(EffectivePixelsPerInch, SettingsThatSayTheSameAreNotMultiplied) {
  const struct {
    double fontDpi;
    double qtFactor;
    int pixelsPerInch;
  } cases[] = {
      {96, 1, 96},     {144, 1, 144},  // Xft.dpi alone
      {144, 1.5, 144},                 // Plasma at 150 %: Xft.dpi and a screen factor
      {96, 2, 192},                    // a factor alone
      {192, 2, 192},   {120, 1.5, 144}, {192, 1.25, 192},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qt::EffectivePixelsPerInch(c.fontDpi, c.qtFactor), c.pixelsPerInch) << c.fontDpi << " dpi, factor " << c.qtFactor;
  }
}

}  // namespace
