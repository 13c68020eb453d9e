// Build-time helper: writes the program's XPM icon as a square PNG of a given size for the
// desktop's icon theme. Usage: xpm_to_png INPUT.xpm OUTPUT.png SIZE
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

// The side length in pixels, or 0 when the argument is not a whole number from 1 to 1024.
int ParseSize(const char* text) {
  char* end = nullptr;
  const long size = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || size < 1 || size > 1024) return 0;
  return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png SIZE\n", argv[0]);
    return 2;
  }
  const int size = ParseSize(argv[3]);
  if (size == 0) {
    std::fprintf(stderr, "xpm_to_png: size '%s' is not a number from 1 to 1024\n", argv[3]);
    return 2;
  }
  QImage icon;
  if (!icon.load(QString::fromLocal8Bit(argv[1]), "XPM")) {
    std::fprintf(stderr, "xpm_to_png: cannot read '%s' as XPM\n", argv[1]);
    return 1;
  }
  // Whole multiples of the drawn size keep the pixel drawing's hard edges, so scaling repeats
  // pixels rather than blending them.
  const QImage scaled = icon.convertToFormat(QImage::Format_ARGB32)
                            .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!scaled.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "xpm_to_png: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
