// The rich-text box: a window control whose selection properties each send one message to its
// rich-edit control, which it holds from its creation on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "AnsiString.h"
#include "CodePage.h"
#include "Property.h"
#include "RichEditControl.h"
#include "TTextAttributes.h"
#include "TWinControl.h"

class TRichEdit : public TWinControl {
 public:
  explicit TRichEdit(TComponent* owner);
  ~TRichEdit() override;

  // The box's control, with the default colour of the box's font and a text limit of MaxLength.
  // Until it holds anything or is handed out here, a change to either makes it anew.
  box::RichEditControl& Control() {
    handedOut_ = true;
    return *control_;
  }

  // The code page the box shows its bytes in: the font charset's, or the system's where the
  // system's locale asks for it (an East Asian double-byte code set other than Japanese).
  sys::CodePageId CodePage() const;
  // That code page's converter, for showing the bytes; raises Exception ("Cannot show the text")
  // when the system has none.
  const sys::CodePage& ScreenCodePage() const;

  // Whether the control holds as much text as its limit allows: nothing more would show.
  bool Full() const { return control_->Full(); }

  // Text limit in bytes; 0 leaves the control's own default.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength) {
    maxLength_ = maxLength;
    SettingsChanged();
  }

  void ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader) override;

  // What the text-attribute object sends: EM_SETCHARFORMAT (selection, colour only). Only a
  // system colour needs the widget set's palette; the loader sets plain colours at every marker.
  void SetSelectionColor(TColor color) {
    if (IsSystemColor(color)) return SetSelectionSystemColor(color);
    Messages().SetSelectionColor(static_cast<sys::ColorRef>(color) & 0xFFFFFF);
  }

 protected:
  void FontChanged() override { SettingsChanged(); }

 private:
  int GetSelStart() const;
  void SetSelStart(int position) { Messages().SetSelection(position, position); }
  AnsiString GetSelText() const;
  void SetSelText(const AnsiString& text) { Messages().ReplaceSelection(text.c_str()); }
  // The control's messages. Called through the control's own (final) class, held in the box, so
  // that the common cases of each message cost no call and no load of the control's address; a
  // control of the system's would be reached through box::RichEditMessages instead.
  box::RichEditControl& Messages() { return *control_; }
  // Makes the control from the box's font and MaxLength.
  void MakeControl();
  // Makes the control anew for a changed font or MaxLength, unless that would lose what it holds
  // or someone holds it.
  void SettingsChanged();
  // Finding the widget set walks the owners.
  void SetSelectionSystemColor(TColor color);
  static std::size_t SelStartPlace();
  static std::size_t SelTextPlace();

  int maxLength_ = 0;
  bool handedOut_ = false;
  std::optional<box::RichEditControl> control_;  // always there: made again in place, never absent
  std::unique_ptr<TTextAttributes> selAttributes_;

 public:
  // The insertion point: setting it selects nothing at that position (past the end: the end).
  Property<TRichEdit, int, &TRichEdit::GetSelStart, &TRichEdit::SetSelStart, &TRichEdit::SelStartPlace> SelStart;
  TTextAttributes* const SelAttributes;
  // The selected text: setting it replaces the selection, up to the first NUL.
  Property<TRichEdit, AnsiString, &TRichEdit::GetSelText, &TRichEdit::SetSelText, &TRichEdit::SelTextPlace> SelText;
};

PROPERTY_PLACE(TRichEdit, SelStartPlace, SelStart)
PROPERTY_PLACE(TRichEdit, SelTextPlace, SelText)

inline void TTextAttributes::SetColor(TColor color) {
  color_ = color;
  richEdit_.SetSelectionColor(color);
}
