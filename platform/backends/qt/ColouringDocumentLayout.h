// The plain-text document layout, with a hook that runs before a paragraph's first layout, so
// that its colours are in place when it is laid out, and it is laid out once.
#pragma once

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <functional>

class ColouringDocumentLayout : public QPlainTextDocumentLayout {
 public:
  using Prepare = std::function<void(QTextBlock)>;

  // prepare is called for a paragraph whenever its place is asked for; it decides whether there
  // is anything to do.
  ColouringDocumentLayout(QTextDocument* document, Prepare prepare)
      : QPlainTextDocumentLayout(document), prepare_(std::move(prepare)) {}

  QRectF blockBoundingRect(const QTextBlock& block) const override {
    if (block.isValid()) prepare_(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
  }

 private:
  Prepare prepare_;
};
