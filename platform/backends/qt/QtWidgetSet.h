// The widget set over Qt 6 Widgets: windows, the box's view, the error box, the message loop.
#pragma once

#include <QColor>
#include <QFont>
#include <map>
#include <memory>

#include "CodePage.h"
#include "DesktopScale.h"
#include "WidgetSet.h"

class QWidget;
class TRichEdit;

namespace qt {

class DisplayLossGuard;
class ExceptionCatchingApplication;
class FormWindow;

class QtWidgetSet : public WidgetSet {
 public:
  // Starts Qt without handing it the process's arguments: the program takes none, and Qt's own
  // options must not change it either.
  QtWidgetSet();
  ~QtWidgetSet() override;

  sys::ColorRef SystemColorValue(SystemColor color) const override;
  // Xft.dpi and Qt's scale variables taken together (see EffectivePixelsPerInch); Qt itself
  // scales nothing, so the form's own scaling is the only one.
  int ScreenPixelsPerInch() const override;
  int TextHeight(const TFont& font) const override;
  void ShowForm(TForm& form) override;
  void DestroyForm(TForm& form) override;
  void RunMessageLoop(TForm& mainForm, const ExceptionHandler& onException) override;
  void ShowErrorBox(const AnsiString& title, const AnsiString& message) override;

  QFont ToQFont(const TFont& font) const;
  // font, for text in codePage: an East Asian one adds a family that has its characters.
  QFont ToQFont(const TFont& font, sys::CodePageId codePage) const;
  QColor ToQColor(TColor color) const;
  // The view of richEdit's control, a child of parent, holding the control's text as decoded.
  QWidget* CreateBoxWidget(TRichEdit& richEdit, QWidget* parent) const;
  // The window of form, once shown; null before.
  FormWindow* WindowOf(const TForm& form) const;

 private:
  QtScaleRequest scaleRequest_;  // what Qt's scale variables asked for before they were taken away
  std::unique_ptr<ExceptionCatchingApplication> application_;
  std::unique_ptr<DisplayLossGuard> displayLossGuard_;  // made after the application, gone before it
  std::map<const TForm*, std::unique_ptr<FormWindow>> windows_;
};

}  // namespace qt
