// The box's copies on the Windows clipboard: Unicode text, "HTML Format" and "Rich Text Format"
// offered at copying and each made from the copied text only when a program asks for it (delayed
// rendering), and the Unicode text a paste takes.
#pragma once

#include "WindowsApi.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ClipboardText.h"
#include "TextSource.h"

namespace win32 {

class ClipboardFormats {
 public:
  ClipboardFormats();

  // The font RTF names: the box's face and size.
  void SetFont(box::RtfFont font) { font_ = std::move(font); }
  const box::RtfFont& Font() const { return font_; }

  // Puts text on the clipboard, owned by owner, in the three formats, none of them made yet.
  // Returns false when the clipboard could not be opened (another program holds it).
  bool Offer(HWND owner, box::ClipboardText text);
  // WM_RENDERFORMAT: puts format's data on the clipboard, which the asking program holds open.
  void Render(UINT format) const;
  // WM_RENDERALLFORMATS, and before owner goes: puts every format not made yet on the
  // clipboard, if owner still owns it, so that the copy outlives the window.
  void RenderAll(HWND owner);
  // WM_DESTROYCLIPBOARD: the clipboard holds something else now.
  void Release() { offered_.reset(); }

  // The clipboard's Unicode text, none when it holds none, read where it lies: the clipboard is
  // opened for owner and kept open until the source goes.
  static std::unique_ptr<box::TextSource> UnicodeText(HWND owner);

  UINT HtmlFormat() const { return html_; }
  UINT RtfFormat() const { return rtf_; }
  // text in format (Unicode text, HTML or RTF) as movable global memory, the caller's to free or
  // hand over; none for another format.
  HGLOBAL Make(const box::ClipboardText& text, UINT format) const;

 private:

  UINT html_;
  UINT rtf_;
  std::optional<box::ClipboardText> offered_;
  box::RtfFont font_;
};

}  // namespace win32
