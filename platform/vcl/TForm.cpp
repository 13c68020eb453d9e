// Forms: reading the layout description, scaling, OnCreate, showing and closing.
#include "TForm.h"

#include <cctype>

#include "FormReader.h"
#include "Resources.h"
#include "TApplication.h"

TForm::TForm(TComponent* owner) : TWinControl(owner, clBtnFace) {}

TForm::~TForm() {
  if (WidgetSet* widgetSet = FindWidgetSet()) widgetSet->DestroyForm(*this);
}

const PublishedTable& TForm::Published() const {
  static const PublishedTable table("TForm", {}, {});
  return table;
}

void TForm::Initialize() {
  const PublishedTable& published = Published();
  std::string resourceName = published.ClassName();
  for (char& c : resourceName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto text = sys::FindResource(resourceName);
  if (!text) throw Exception(AnsiString("Resource " + resourceName + " not found"));
  FormReader(*this, published).Read(ObjectDescription::Parse(*text));
  ScaleToScreen();
  // The constructor does nothing of its own, so the old and the new creation order both come
  // down to firing OnCreate once the description has been read.
  DoCreate();
}

// The layout was made at PixelsPerInch: on a screen with another setting the font follows the
// screen's, and places and sizes the font's new text height.
void TForm::ScaleToScreen() {
  WidgetSet* widgetSet = FindWidgetSet();
  if (!widgetSet) return;
  const int screen = widgetSet->ScreenPixelsPerInch();
  if (screen == pixelsPerInch_ || pixelsPerInch_ <= 0) return;
  const int designTextHeight = widgetSet->TextHeight(Font());
  TFont font = Font();
  font.Height = MulDiv(font.Height, screen, pixelsPerInch_);
  SetFont(font);
  // Measured against the design font in the same way, so that a substitute font's own metrics
  // cancel out.
  const int newTextHeight = designTextHeight > 0 ? MulDiv(textHeight_, widgetSet->TextHeight(font), designTextHeight)
                                                 : MulDiv(textHeight_, screen, pixelsPerInch_);
  ScaleBy(newTextHeight, textHeight_);
  textHeight_ = newTextHeight;
  pixelsPerInch_ = screen;
}

// The form keeps its place on the screen; its size, its controls and their fonts scale.
void TForm::ScaleBy(int multiplier, int divider) {
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ScaleBy(multiplier, divider);
  SetBounds(Left(), Top(), MulDiv(Width(), multiplier, divider), MulDiv(Height(), multiplier, divider));
}

void TForm::DoCreate() {
  if (!onCreate_) return;
  try {
    onCreate_(this);
  } catch (...) {
    if (!Application) throw;  // nobody to report it: let the caller see it
    Application->HandleException(std::current_exception());
  }
}

void TForm::Show() {
  visible_ = true;
  if (WidgetSet* widgetSet = FindWidgetSet()) widgetSet->ShowForm(*this);
}

void TForm::Close() { visible_ = false; }

void TForm::ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) {
  if (name == "Caption") {
    caption_ = AnsiString(value.AsString(reader));
  } else if (name == "OldCreateOrder") {
    oldCreateOrder_ = value.AsBoolean(reader);
  } else if (name == "OnCreate") {
    onCreate_ = reader.Handler(value);
  } else if (name == "PixelsPerInch") {
    pixelsPerInch_ = value.AsInteger(reader);
  } else if (name == "TextHeight") {
    textHeight_ = value.AsInteger(reader);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}
