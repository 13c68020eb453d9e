// The desktop's scale settings, read once before Qt starts.
#include "DesktopScale.h"

#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace qt {

namespace {

// Qt's pixels per inch at a factor of 1; EffectivePixelsPerInch scales it by Qt's factor before
// comparing it with Xft.dpi.
constexpr double kDesignPixelsPerInch = 96;

// A factor as Qt's variables write it; 1 unless it is a positive number.
double FactorOf(const QString& text) {
  bool ok = false;
  const double factor = text.trimmed().toDouble(&ok);
  // Unparsable text, zero, negatives and infinite values all give 1.
  return ok && factor > 0 && std::isfinite(factor) ? factor : 1;
}

QString Take(const char* name) {
  const QString value = qEnvironmentVariable(name);
  qunsetenv(name);
  return value;
}

}  // namespace

QtScaleRequest QtScaleRequest::TakeFromEnvironment() {
  QtScaleRequest request;
  request.scaleFactor = Take("QT_SCALE_FACTOR");
  request.screenScaleFactors = Take("QT_SCREEN_SCALE_FACTORS");
  return request;
}

double QtScaleRequest::FactorFor(const QString& screenName, int screenIndex) const {
  double screenFactor = 1;
  int index = 0;
  // For "1.5;2", index 1 gives 2. For "HDMI-1=2", the screen named HDMI-1 gets 2. Only entries
  // without '=' count toward the index. The loop never stops early, so a later match overrides an
  // earlier one.
  for (const QString& entry : screenScaleFactors.split(';', Qt::SkipEmptyParts)) {
    const qsizetype equals = entry.indexOf('=');
    if (equals < 0) {
      if (index++ == screenIndex) screenFactor = FactorOf(entry);
    } else if (entry.left(equals) == screenName) {
      screenFactor = FactorOf(entry.mid(equals + 1));
    }
  }
  return FactorOf(scaleFactor) * screenFactor;
}

int EffectivePixelsPerInch(double fontDpi, double qtFactor) {
  // Xft.dpi 120 with factor 1.5 gives max(120, 144), so 144; the result is rounded to the nearest
  // whole number.
  return static_cast<int>(std::lround(std::max(fontDpi, kDesignPixelsPerInch * qtFactor)));
}

}  // namespace qt
