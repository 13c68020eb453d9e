// render_reference OUT.png TEXT: draws TEXT (UTF-8) black on white in the box's font as the
// widget set builds it for the locale's code page, the reference for what the box should show.
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "QtWidgetSet.h"
#include "SystemLocale.h"
#include "TFont.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_reference OUT.png TEXT\n");
    return 2;
  }
  qt::QtWidgetSet widgetSet;  // starts Qt as the program does, on the same display
  TFont font;             // the box's name and size
  font.Charset = CHINESEBIG5_CHARSET;
  const sys::CodePageId codePage = sys::SystemEastAsianCodePage().value_or(sys::CodePageOfCharset(font.Charset));
  QImage image(600, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(widgetSet.ToQFont(font, codePage));
  painter.setPen(Qt::black);
  painter.drawText(QPoint(10, 40), QString::fromUtf8(argv[2]));
  painter.end();
  return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
