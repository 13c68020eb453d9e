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
      SelAttributes(selAttributes_.get()) {
  // The control is made here from the default font and MaxLength 0, so it exists from
  // construction; properties read later may make it again.
  MakeControl();
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::MakeControl() {
  const sys::ColorRef defaultColor = ColorToRGB(Font().Color, FindWidgetSet());
  // MaxLength 0 or less keeps the control's default limit; MaxLength 500 gives 500 bytes.
  const std::size_t limit = maxLength_ > 0 ? static_cast<std::size_t>(maxLength_) : box::RichEditControl::kDefaultTextLimit;
  control_.emplace(defaultColor, limit);
}

void TRichEdit::SettingsChanged() {
  // Before the first message the control is still as made: making it again loses nothing.
  if (!control_ || handedOut_) return;
  const box::RichEditControl& control = *control_;
  // Untouched means no text, no undo or redo, and the insertion colour still the default: only
  // then does making it again lose nothing.
  const bool untouched = control.Length() == 0 && control.InsertionColor() == control.DefaultColor() &&
                         !control.CanUndo() && !control.CanRedo();
  if (untouched) MakeControl();
}

sys::CodePageId TRichEdit::CodePage() const {
  // An East Asian system code page, when there is one, wins over the font's charset.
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

int TRichEdit::GetSelStart() const { return static_cast<int>(control_->SelectionStart()); }

AnsiString TRichEdit::GetSelText() const {
  std::string text;
  // Collects the bytes from the selection start up to, but not including, its end; an empty
  // selection gives an empty string.
  for (std::size_t i = control_->SelectionStart(); i < control_->SelectionEnd(); ++i) text += control_->ByteAt(i);
  return AnsiString(std::move(text));
}

void TRichEdit::SetSelectionSystemColor(TColor color) { Messages().SetSelectionColor(ColorToRGB(color, FindWidgetSet())); }

void TRichEdit::ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) {
  if (name == "MaxLength") {
    SetMaxLength(value.AsInteger(reader));
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}
