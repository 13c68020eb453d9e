// The widget set over Qt 6 Widgets.
#include "QtWidgetSet.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "CodePage.h"
#include "DisplayLossGuard.h"
#include "ExceptionCatchingApplication.h"
#include "Exception.h"
#include "FormWindow.h"
#include "Resources.h"
#include "BoxWidget.h"
#include "TForm.h"
#include "TRichEdit.h"

namespace qt {

namespace {

// Qt keeps references to argc and argv for its whole life.
int gArgumentCount = 1;
char gProgramName[] = "markview";
char* gArguments[] = {gProgramName, nullptr};

// While Qt starts: its fatal errors (no display to connect to, say) are printed as Qt prints them,
// and the process ends with the program's one exit status, 0, instead of aborting. So does a
// thread that could not start (no memory for its stack, say): the accessibility bridge starts one
// for D-Bus and waits for it, which would be for ever.
void ReportStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  if (type == QtFatalMsg || message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
    std::_Exit(0);
  }
}

// Brings the accessibility bridge up now, at start-up, while memory is plentiful, rather than
// when the window is first shown, after the text has been loaded and may have taken what a
// thread needs.
void StartAccessibilityBridge() {
  QAccessible::isActive();
}

// Reads the font configuration, loads a font and the error box's icon now, for the same reason:
// the error box that says the memory ran out is the first thing drawn after loading, and reading
// the font configuration or the icon theme then took more than the memory reserve gives back
// (fontconfig and the icon loader then crashed).
void PrepareErrorBox() {
  QFontMetrics(QApplication::font()).height();
  QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
}

}  // namespace

QtWidgetSet::QtWidgetSet() : scaleRequest_(QtScaleRequest::TakeFromEnvironment()) {
  // The form scales itself to the screen's pixels per inch, which take Qt's scale variables into
  // account; Qt must not scale a second time, nor move the window by its factor.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  const QtMessageHandler previous = qInstallMessageHandler(ReportStartFailure);
  application_ = std::make_unique<ExceptionCatchingApplication>(gArgumentCount, gArguments);
  StartAccessibilityBridge();
  PrepareErrorBox();
  qInstallMessageHandler(previous);
  displayLossGuard_ = std::make_unique<DisplayLossGuard>();
  if (const auto icon = sys::FindResource("MAINICON")) {
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(icon->data()), static_cast<uint>(icon->size()), "XPM")) {
      QApplication::setWindowIcon(QIcon(pixmap));
    }
  }
}

QtWidgetSet::~QtWidgetSet() {
  windows_.clear();  // before the application object they need
  displayLossGuard_.reset();
  // Qt's Wayland client (6.4) may wait for ever, tearing its connection down, for its event thread,
  // which waits in turn for a read the main thread began: the window closed, and the process never
  // ended. By now every window is gone and nothing is ever written, so on Wayland the process ends
  // here, with its one exit status; the compositor frees a client's resources when it goes.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

sys::ColorRef QtWidgetSet::SystemColorValue(SystemColor color) const {
  const QPalette palette = QApplication::palette();
  QColor value;
  switch (color) {
    case SystemColor::kWindow: value = palette.color(QPalette::Active, QPalette::Base); break;
    case SystemColor::kWindowText: value = palette.color(QPalette::Active, QPalette::Text); break;
    case SystemColor::kButtonFace: value = palette.color(QPalette::Active, QPalette::Button); break;
  }
  return sys::MakeColorRef(static_cast<std::uint8_t>(value.red()), static_cast<std::uint8_t>(value.green()),
                           static_cast<std::uint8_t>(value.blue()));
}

int QtWidgetSet::ScreenPixelsPerInch() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 96;
  // With Qt's scaling off, the screen's logical pixels per inch are the desktop's font setting.
  const double qtFactor = scaleRequest_.FactorFor(screen->name(), static_cast<int>(QGuiApplication::screens().indexOf(screen)));
  return EffectivePixelsPerInch(screen->logicalDotsPerInch(), qtFactor);
}

int QtWidgetSet::TextHeight(const TFont& font) const { return QFontMetrics(ToQFont(font)).height(); }

QFont QtWidgetSet::ToQFont(const TFont& font) const {
  QFont result(QString::fromUtf8(font.Name));
  // A negative height is the characters' height without internal leading: Qt's pixel size.
  result.setPixelSize(std::max(1, font.Height < 0 ? -font.Height : font.Height));
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

// The family the system gives for name when it shows Latin text. Asked of fontconfig for
// English, because fontconfig otherwise ranks families by the locale's language: under a Chinese
// locale a missing family such as "MS Sans Serif" would resolve to a CJK font, whose Latin letters
// are small serif ones at the box's size. Empty when fontconfig finds nothing.
static QString LatinFamily(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  QString family;
  FcChar8* value = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
    family = QString::fromUtf8(reinterpret_cast<const char*>(value));
  }
  if (match) FcPatternDestroy(match);
  return family;
}

// CJK families, best first, whose glyphs stay dark and sharp at the box's small sizes: sans-serif
// like the box's Latin face, with bitmap strikes of their own from 12 to 16 pixels, and both
// Chinese scripts (CJK extension A included) and Hangul in one family, whatever the locale.
static const char* const kCrispEastAsianFamilies[] = {"WenQuanYi Zen Hei Sharp", "WenQuanYi Zen Hei"};

// The installed family that best shows the writing system of an East Asian code page: one of the
// crisp families above, else the region's own cut, else the first the system lists. Named after
// the font's own family so that Qt need not search every fallback font for each character (which
// made laying out long Chinese paragraphs a third slower). Nothing for other code pages.
static std::optional<QString> EastAsianFamily(sys::CodePageId codePage) {
  QFontDatabase::WritingSystem system;
  QString region;
  switch (codePage) {
    case sys::CodePageId::kTraditionalChinese: system = QFontDatabase::TraditionalChinese; region = "TW"; break;
    case sys::CodePageId::kTraditionalChineseHkscs: system = QFontDatabase::TraditionalChinese; region = "HK"; break;
    case sys::CodePageId::kSimplifiedChinese:
    case sys::CodePageId::kGb18030: system = QFontDatabase::SimplifiedChinese; region = "CN"; break;
    case sys::CodePageId::kKorean: system = QFontDatabase::Korean; region = "KR"; break;
    case sys::CodePageId::kJapanese: system = QFontDatabase::Japanese; region = "JP"; break;
    default: return std::nullopt;
  }
  const QStringList families = QFontDatabase::families(system);
  if (families.isEmpty()) return std::nullopt;
  // By name rather than in the list, which gives a family's name in the locale's language.
  for (const char* crisp : kCrispEastAsianFamilies) {
    if (QFontDatabase::hasFamily(QLatin1String(crisp))) return QString(QLatin1String(crisp));
  }
  for (const QString& family : families) {
    if (family.endsWith(" " + region)) return family;  // the region's own cut, where there are several
  }
  return families.first();
}

QFont QtWidgetSet::ToQFont(const TFont& font, sys::CodePageId codePage) const {
  QFont result = ToQFont(font);
  // The font's own family as the system resolves it for Latin text, first: a missing family
  // would otherwise give way to the East Asian one for every character, Latin ones included.
  if (const auto family = EastAsianFamily(codePage)) {
    QString latin = LatinFamily(result.family());
    if (latin.isEmpty()) latin = QFontInfo(result).family();
    result.setFamilies({latin, *family});
  }
  return result;
}

QColor QtWidgetSet::ToQColor(TColor color) const {
  const sys::ColorRef rgb = ColorToRGB(color, this);
  return QColor(sys::RedOf(rgb), sys::GreenOf(rgb), sys::BlueOf(rgb));
}

QWidget* QtWidgetSet::CreateBoxWidget(TRichEdit& richEdit, QWidget* parent) const {
  const sys::CodePage& codePage = richEdit.ScreenCodePage();
  // The view draws the control's own text: nothing is copied, and edits go to the control.
  auto* view = new BoxWidget(richEdit.Control(), codePage, ToQFont(richEdit.Font(), richEdit.CodePage()), parent);
  QPalette colours = view->palette();
  colours.setColor(QPalette::Base, ToQColor(richEdit.Color()));
  colours.setColor(QPalette::Text, ToQColor(richEdit.Font().Color));
  view->setPalette(colours);
  view->setGeometry(richEdit.Left(), richEdit.Top(), richEdit.Width(), richEdit.Height());
  return view;
}

void QtWidgetSet::ShowForm(TForm& form) {
  auto& window = windows_[&form];
  if (!window) window = std::make_unique<FormWindow>(form, *this);
  window->show();
}

void QtWidgetSet::DestroyForm(TForm& form) { windows_.erase(&form); }

FormWindow* QtWidgetSet::WindowOf(const TForm& form) const {
  const auto found = windows_.find(&form);
  return found == windows_.end() ? nullptr : found->second.get();
}

void QtWidgetSet::RunMessageLoop(TForm& mainForm, const ExceptionHandler& onException) {
  FormWindow* window = WindowOf(mainForm);
  if (!window || !window->isVisible() || displayLossGuard_->Ended()) return;
  application_->SetExceptionHandler(onException);
  QApplication::exec();  // ends when the last window, the main one, is closed
  application_->SetExceptionHandler(nullptr);
}

void QtWidgetSet::ShowErrorBox(const AnsiString& title, const AnsiString& message) {
  if (displayLossGuard_->Ended()) return;  // the window or the session is gone: nobody to tell
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(title.Bytes()), QString::fromUtf8(message.Bytes()),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace qt
