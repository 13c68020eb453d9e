// The backend that puts the class library's windows on a screen. Chosen once at start-up and
// owned by the application object; components reach it through their owners.
#pragma once

#include <exception>
#include <functional>

#include "AnsiString.h"
#include "ColorRef.h"
#include "TColor.h"
#include "TFont.h"

class TForm;

class WidgetSet {
 public:
  using ExceptionHandler = std::function<void(std::exception_ptr)>;

  virtual ~WidgetSet() = default;

  // The desktop palette's value of a system colour.
  virtual sys::ColorRef SystemColorValue(SystemColor color) const = 0;
  // The screen's pixels per inch, as the desktop sets it.
  virtual int ScreenPixelsPerInch() const = 0;
  // The height in pixels of a line of text in font.
  virtual int TextHeight(const TFont& font) const = 0;
  // Creates the windows of form (and of its controls) and shows them.
  virtual void ShowForm(TForm& form) = 0;
  // Forgets the windows of form, which is being destroyed.
  virtual void DestroyForm(TForm& form) = 0;
  // Dispatches messages until the main form is closed. An exception raised while a message is
  // dispatched goes to onException, and the loop goes on.
  virtual void RunMessageLoop(TForm& mainForm, const ExceptionHandler& onException) = 0;
  // A modal error box with an OK button and the error icon; returns when it is dismissed.
  virtual void ShowErrorBox(const AnsiString& title, const AnsiString& message) = 0;
};

// A colour as RGB: system colours through widgetSet's palette, or the classic Windows one
// when widgetSet is null.
sys::ColorRef ColorToRGB(TColor color, const WidgetSet* widgetSet);
