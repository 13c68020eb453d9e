// A form's top-level window: caption, place and outer size, colour, font, and its controls.
#pragma once

#include <QWidget>

class TForm;

namespace qt {

class QtWidgetSet;

class FormWindow : public QWidget {
 public:
  FormWindow(TForm& form, const QtWidgetSet& widgetSet);

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls(const QtWidgetSet& widgetSet);
  void FitOuterSize();

  TForm& form_;
  bool fitted_ = false;
};

}  // namespace qt
