// How large the desktop asks a Qt program to draw: Xft.dpi and Qt's own scale variables, taken
// together into the one pixels-per-inch figure the form scales itself by.
#pragma once

#include <QString>

// What Qt's scale variables ask for, as Qt would read them when it starts.
namespace qt {

struct QtScaleRequest {
  QString scaleFactor;         // QT_SCALE_FACTOR: one factor for every screen
  QString screenScaleFactors;  // QT_SCREEN_SCALE_FACTORS: "name=factor;..." or "factor;..." by screen

  // Reads both variables and removes them from the environment, so that Qt, started afterwards,
  // scales nothing itself.
  static QtScaleRequest TakeFromEnvironment();

  // The factor Qt would apply on the screen with this name and index: QT_SCALE_FACTOR times the
  // screen's entry in QT_SCREEN_SCALE_FACTORS. A setting that is missing, names another screen,
  // or is not a positive number counts as 1.
  double FactorFor(const QString& screenName, int screenIndex) const;
};

// The screen's pixels per inch when the desktop's font setting (Xft.dpi) is fontDpi and Qt's
// variables ask for qtFactor. Each says how large the desktop wants things, and a desktop that
// uses several says the same thing in each (Plasma at 150 % publishes Xft.dpi 144 and a screen
// factor of 1.5), so they are not multiplied: the largest wins, 96 pixels per inch being 1.
int EffectivePixelsPerInch(double fontDpi, double qtFactor);

}  // namespace qt
