// The rich-text box on the screen: a Qt widget that measures and draws for the box's view, turns
// Qt's keyboard, mouse, wheel, drag-and-drop, input-method and focus events into the box
// controller's calls, and carries the clipboard, the primary selection and drags for it. The text
// itself stays in the box's control.
#pragma once

#include <QClipboard>
#include <QFont>
#include <QAccessible>
#include <QFrame>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "BoxController.h"
#include "BoxHost.h"
#include "BoxAccessibility.h"
#include "BoxEditor.h"
#include "CodePage.h"
#include "BoxView.h"
#include "LayoutCache.h"
#include "RichEditControl.h"
#include "RtfWriter.h"
#include "TextSource.h"

class QMimeData;

namespace qt {

class BoxFont;
class X11Selection;

class BoxWidget : public QFrame,
                     private box::TextMeasurer,
                     private box::ViewHost,
                     private box::BoxHost,
                     private box::BoxAccessibility::EventSink,
                     private QAccessible::ActivationObserver {
 public:
  // Shows control's text decoded with codePage, in font; control must outlive the view.
  BoxWidget(box::RichEditControl& control, const sys::CodePage& codePage, const QFont& font, QWidget* parent);
  ~BoxWidget() override;

  box::BoxEditor& Editor() { return *editor_; }
  const box::BoxEditor& Editor() const { return *editor_; }
  box::BoxView& TextView() { return *view_; }
  box::BoxAccessibility& Accessibility() const { return *accessibility_; }
  // The whole text as the box shows it (line breaks as LF), for tests and accessibility.
  QString Text() const;

  sys::CodePageId CodePageId() const { return codePage_; }
  // Where the text's area starts within the widget.
  QPointF TextOrigin() const { return TextArea().topLeft(); }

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // box::TextMeasurer
  double Advance(char32_t character) override;
  double LineHeight() override;
  double Ascent() override;
  double PixelsPerInch() override { return logicalDpiX(); }
  // box::ViewHost
  void Repaint() override { update(); }
  void Repaint(const box::ViewRect& area) override;
  // box::BoxHost
  void StartAutoScrollTimer(int intervalMilliseconds) override { autoScroll_.start(intervalMilliseconds); }
  void StopAutoScrollTimer() override { autoScroll_.stop(); }
  void StartCaretBlinkTimer(int intervalMilliseconds) override { caretBlink_.start(intervalMilliseconds); }
  void StopCaretBlinkTimer() override { caretBlink_.stop(); }
  bool SetClipboard(box::ClipboardText text) override;
  std::unique_ptr<box::TextSource> ClipboardContents() override;
  bool ClipboardHasText() override;
  void OfferSelection(SelectionSource current) override;
  std::unique_ptr<box::TextSource> PrimarySelectionContents() override;
  DragOutcome DragOut(box::ClipboardText text) override;
  // box::BoxAccessibility::EventSink: the events go out once the change that made them is over,
  // and are worked out only while Qt's accessibility bridge is on.
  void EventsPending() override;
  bool Listening() const override { return accessibilityActive_; }
  // QAccessible::ActivationObserver: the bridge to assistive technology came on or went off.
  void accessibilityActiveChanged(bool active) override { accessibilityActive_ = active; }

  void SetUpFont(const QFont& font);
  void UpdateMetrics();
  // The text's area within the widget.
  QRectF TextArea() const;
  QPointF ToArea(QPointF point) const { return point - TextArea().topLeft(); }
  std::unique_ptr<box::TextSource> TextOf(QClipboard::Mode mode) const;
  // Under X11, the clipboard and the primary selection on a connection of our own (null elsewhere,
  // or when it cannot be made: Qt's clipboard then carries them).
  void SetUpSelection();
  // The box's font as RTF names it, and current giving its text with that font.
  box::RtfFont RtfFontOf() const;
  SelectionSource WithFont(SelectionSource current) const;

  sys::CodePageId codePage_;
  std::unique_ptr<BoxFont> boxFont_;
  std::unique_ptr<box::LayoutCache> layout_;
  std::unique_ptr<box::BoxEditor> editor_;
  std::unique_ptr<box::BoxView> view_;
  std::unique_ptr<box::BoxController> controller_;
  std::unique_ptr<box::BoxAccessibility> accessibility_;  // follows view_, so goes before it
  QTimer caretBlink_;
  QTimer autoScroll_;
  bool accessibilityActive_ = false;
  bool droppedHere_ = false;  // the text dragged out of the box came back into it
  std::unique_ptr<X11Selection> selection_;
};

}  // namespace qt
