// The rich-text box and its control.
#include "TRichEdit.h"

#include <stdexcept>
#include <string>

#include "Exception.h"
#include "FormReader.h"
#include "SystemLocale.h"
#include "WidgetSet.h"

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner, clWindow),
      selAttributes_(std::make_unique<TTextAttributes>(*this)),
      SelAttributes(selAttributes_.get()) {}

TRichEdit::~TRichEdit() = default;

void TRichEdit::CreateControl() {
  const sys::ColorRef defaultColor = ColorToRGB(Font().Color, FindWidgetSet());
  const std::size_t limit = maxLength_ > 0 ? static_cast<std::size_t>(maxLength_) : sys::RichEditControl::kDefaultTextLimit;
  control_ = std::make_unique<sys::RichEditControl>(defaultColor, limit);
}

sys::CodePageId TRichEdit::CodePage() const {
  if (const auto system = sys::SystemEastAsianCodePage()) return *system;
  return sys::CodePageOfCharset(Font().Charset);
}

const sys::CodePage& TRichEdit::ScreenCodePage() const {
  try {
    return sys::CodePage::Get(CodePage());
  } catch (const std::exception& e) {
    throw Exception(AnsiString(std::string("Cannot show the text: ") + e.what()));
  }
}

int TRichEdit::GetSelStart() const { return control_ ? static_cast<int>(control_->SelectionStart()) : 0; }

AnsiString TRichEdit::GetSelText() const {
  if (!control_) return {};
  std::string text;
  for (std::size_t i = control_->SelectionStart(); i < control_->SelectionEnd(); ++i) text += control_->ByteAt(i);
  return AnsiString(std::move(text));
}

void TRichEdit::SetSelectionSystemColor(TColor color) { Messages().SetSelectionColor(ColorToRGB(color, FindWidgetSet())); }

void TRichEdit::ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) {
  if (name == "MaxLength") {
    maxLength_ = value.AsInteger(reader);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}
