// A form: a top-level window built from its layout description, with an OnCreate event.
#pragma once

#include "PublishedTable.h"
#include "TWinControl.h"

class TForm : public TWinControl {
 public:
  // Does nothing but take owner: the platform reads the description once the form's class is
  // fully constructed (see TApplication::CreateForm).
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const AnsiString& Caption() const { return caption_; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  int TextHeight() const { return textHeight_; }
  const TNotifyEvent& OnCreate() const { return onCreate_; }
  bool Visible() const { return visible_; }

  // What the form's class publishes; a form class with fields or handlers overrides this.
  virtual const PublishedTable& Published() const;

  // Reads the layout description stored as the resource named after the class in capitals
  // ("TFORM1" for TForm1), scales it to the screen, then fires OnCreate. An exception from the
  // description escapes; one from OnCreate is reported through the application object.
  void Initialize();

  void Show();
  // Hides the form; the message loop ends when the main form is closed.
  void Close();

  void ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) override;
  void ScaleBy(int multiplier, int divider) override;

 private:
  void ScaleToScreen();
  void DoCreate();

  AnsiString caption_;
  bool oldCreateOrder_ = true;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  TNotifyEvent onCreate_;
  bool visible_ = false;
};
