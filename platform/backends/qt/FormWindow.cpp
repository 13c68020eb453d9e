// Form windows and the views of their controls.
#include "FormWindow.h"

#include <QCloseEvent>

#include "QtWidgetSet.h"
#include "BoxWidget.h"
#include "TForm.h"
#include "TRichEdit.h"

namespace qt {

FormWindow::FormWindow(TForm& form, const QtWidgetSet& widgetSet) : form_(form) {
  setWindowTitle(QString::fromUtf8(form.Caption().Bytes()));
  setFont(widgetSet.ToQFont(form.Font()));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, widgetSet.ToQColor(form.Color()));
  setPalette(colours);
  setAutoFillBackground(true);
  // The form's place and size are those of its outer frame; until a window manager has put one
  // around the window, the window itself takes them (see FitOuterSize).
  move(form.Left(), form.Top());
  resize(form.Width(), form.Height());
  CreateControls(widgetSet);
}

void FormWindow::CreateControls(const QtWidgetSet& widgetSet) {
  for (int i = 0; i < form_.ControlCount(); ++i) {
    if (auto* richEdit = dynamic_cast<TRichEdit*>(form_.Controls(i))) {
      QWidget* view = widgetSet.CreateBoxWidget(*richEdit, this);
      view->setFocus();  // the only tab stop has the keyboard focus from the start
    }
  }
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitOuterSize();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterSize();
}

// A window manager's frame adds to the window's size; once the frame is known, shrink the inside
// so that the outside has the form's size. The frame's place is already the form's (move()
// places the frame). Without a window manager there is no frame, and nothing to do.
void FormWindow::FitOuterSize() {
  if (fitted_) return;
  const QRect frame = frameGeometry();
  const int extraWidth = frame.width() - width();
  const int extraHeight = frame.height() - height();
  if (extraWidth <= 0 && extraHeight <= 0) return;  // no frame yet: a window manager may still add one
  fitted_ = true;
  resize(form_.Width() - extraWidth, form_.Height() - extraHeight);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  form_.Close();
  event->accept();
}

}  // namespace qt
