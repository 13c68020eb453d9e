// Copied or selected text made into plain text, HTML or RTF when a program asks for that format.
#include "ClipboardMimeData.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <string_view>
#include <utility>

#include "ExceptionCatchingApplication.h"

namespace qt {

namespace {

const QLatin1String kPlain("text/plain");
const QLatin1String kHtml("text/html");
// Programs on Linux ask for RTF under either name.
const QLatin1String kRtf("text/rtf");
const QLatin1String kApplicationRtf("application/rtf");

QString PlainText(const box::ClipboardText& text) {
  QString units(static_cast<qsizetype>(text.UnitBound()), Qt::Uninitialized);
  units.truncate(static_cast<qsizetype>(text.Text(reinterpret_cast<char16_t*>(units.data()))));
  return units;
}

// The text in UTF-8, as X11's clipboard sends it: decoded a piece at a time straight into the
// array Qt sends, never held whole in UTF-16. No unit takes more than three bytes of UTF-8, and
// the pages of the room reserved that are never written are never touched.
QByteArray Utf8Text(const box::ClipboardText& text) {
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  QByteArray utf8(static_cast<qsizetype>(encoder.requiredSpace(static_cast<qsizetype>(text.UnitBound()))), Qt::Uninitialized);
  char* const start = utf8.data();
  char* end = start;
  text.Text([&](std::u16string_view piece) { end = encoder.appendToBuffer(end, QStringView(piece.data(), static_cast<qsizetype>(piece.size()))); });
  utf8.truncate(end - start);
  return utf8;
}

// A document made by a writer, a piece at a time, into one array.
template <typename Write>
QByteArray Document(const box::ClipboardText& text, std::size_t reserve, Write write) {
  QByteArray document;
  document.reserve(static_cast<qsizetype>(reserve));
  write(text, [&document](std::string_view piece) { document.append(piece.data(), static_cast<qsizetype>(piece.size())); });
  return document;
}

QVariant Format(const box::ClipboardText& text, const QString& mimeType, QMetaType type) {
  const bool asString = type.id() == QMetaType::QString;
  if (mimeType == kPlain) return asString ? QVariant(PlainText(text)) : QVariant(Utf8Text(text));
  if (mimeType == kHtml) {
    // Room for the most the document can take, runs' markup included: the array never grows by
    // copying, and the pages of the room never written are never touched.
    const QByteArray html = Document(text, text.HtmlBound(), [](const auto& from, const auto& sink) { from.Html(sink); });
    return asString ? QVariant(QString::fromUtf8(html)) : QVariant(html);
  }
  const QByteArray rtf = Document(text, text.UnitBound() + 256, [](const auto& from, const auto& sink) { from.Rtf(sink); });
  return asString ? QVariant(QString::fromLatin1(rtf)) : QVariant(rtf);
}

}  // namespace

ClipboardMimeData::ClipboardMimeData(box::ClipboardText snapshot) : snapshot_(std::move(snapshot)) {}

ClipboardMimeData::ClipboardMimeData(QPointer<const QObject> owner, box::BoxHost::SelectionSource current)
    : owner_(std::move(owner)), current_(std::move(current)) {}

QStringList ClipboardMimeData::formats() const { return {kPlain, kHtml, kRtf, kApplicationRtf}; }

bool ClipboardMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant ClipboardMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return QMimeData::retrieveData(mimeType, type);
  // Qt asks from its own code (another program's request, a drag): an exception must not unwind
  // through it. The format is refused, and the failure shown once the event loop has control.
  try {
    return MakeFormat(mimeType, type);
  } catch (...) {
    ExceptionCatchingApplication::ReportLater(std::current_exception());
    return QVariant();
  }
}

QVariant ClipboardMimeData::MakeFormat(const QString& mimeType, QMetaType type) const {
  if (snapshot_) return Format(*snapshot_, mimeType, type);
  const std::optional<box::ClipboardText> text = owner_ && current_ ? current_() : std::nullopt;
  if (!text) return mimeType == kPlain ? QVariant(QString()) : QVariant();
  return Format(*text, mimeType, type);
}

}  // namespace qt
