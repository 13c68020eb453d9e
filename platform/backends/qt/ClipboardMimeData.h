// Text offered to other programs (clipboard, primary selection, drags), each format made only when asked.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "BoxHost.h"
#include "ClipboardText.h"

namespace qt {

class ClipboardMimeData final : public QMimeData {
 public:
  // A copy: snapshot holds the text's bytes and colours as they were when copied, so that it
  // pastes the same whatever later happens to the box.
  explicit ClipboardMimeData(box::ClipboardText snapshot);
  // A selection offered as it stands: current is asked for the text at each request, and only
  // while owner lives (once it is gone the offer holds no text).
  ClipboardMimeData(QPointer<const QObject> owner, box::BoxHost::SelectionSource current);

  // Plain text, HTML and RTF; listing them makes none of them.
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QVariant MakeFormat(const QString& mimeType, QMetaType type) const;

  std::optional<box::ClipboardText> snapshot_;
  QPointer<const QObject> owner_;
  box::BoxHost::SelectionSource current_;
};

}  // namespace qt
