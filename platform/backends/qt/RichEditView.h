// The rich-text box on the screen: a Qt widget that measures and draws for the box's view and
// turns Qt's keyboard, mouse, input-method, clipboard and focus events into its commands. The
// text itself stays in the box's control.
#pragma once

#include <QClipboard>
#include <QFont>
#include <QFrame>
#include <QTimer>
#include <memory>

#include "BoxAccessibility.h"
#include "CodePage.h"
#include "EditView.h"
#include "RichEditControl.h"

class BoxFont;
class QMimeData;

class RichEditView : public QFrame,
                     private sys::TextMeasurer,
                     private sys::ViewHost,
                     private sys::BoxAccessibility::EventSink {
 public:
  // Shows control's text decoded with codePage, in font; control must outlive the view.
  RichEditView(sys::RichEditControl& control, const sys::CodePage& codePage, const QFont& font, QWidget* parent);
  ~RichEditView() override;

  sys::EditView& Editor() { return *editor_; }
  const sys::EditView& Editor() const { return *editor_; }
  sys::BoxAccessibility& Accessibility() const { return *accessibility_; }
  // The whole text as the box shows it (line breaks as LF), for tests and accessibility.
  QString Text() const;

  sys::CodePageId CodePageId() const { return codePage_; }
  // Where the text's area starts within the widget.
  QPointF TextOrigin() const { return TextArea().topLeft(); }

  // The clipboard's commands, as the keys and the context menu give them.
  void Copy();
  void Cut();
  void PasteFromClipboard();

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // sys::TextMeasurer
  double Advance(char32_t character) override;
  double LineHeight() override;
  double Ascent() override;
  double TabStopDistance() override;
  // sys::ViewHost
  void Repaint() override { update(); }
  // sys::BoxAccessibility::EventSink: the events go out once the change that made them is over.
  void EventsPending() override;

  void SetUpFont(const QFont& font);
  void UpdateMetrics();
  // The text's area within the widget.
  QRectF TextArea() const;
  QPointF ToArea(QPointF point) const { return point - TextArea().topLeft(); }
  void PasteFrom(QClipboard::Mode mode);
  std::unique_ptr<QMimeData> SelectionAsMimeData() const;
  void OfferPrimarySelection();
  void RestartCaretBlink();
  bool HandleShortcut(QKeyEvent* event);
  bool HandleMotion(QKeyEvent* event);

  sys::CodePageId codePage_;
  std::unique_ptr<BoxFont> boxFont_;
  std::unique_ptr<sys::EditView> editor_;
  std::unique_ptr<sys::BoxAccessibility> accessibility_;  // follows editor_, so goes before it
  QTimer caretBlink_;
  bool caretShown_ = true;
  // A triple click is a press soon after a double click, near it.
  QPointF lastDoubleClick_;
  qint64 lastDoubleClickTime_ = -1;
  bool dragging_ = false;
  int wheelAngle_ = 0;  // turned since the last whole notch, in eighths of a degree
};
