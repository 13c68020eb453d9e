// OLE drag and drop for the box: the box's window as a drop target for text from other programs
// (Unicode text, else ANSI text in the box's code page), with a drop caret where the text would
// land, and the box's selection dragged out as a drop source offering the copy formats. A drag of
// the box's own selection that ends in the box moves or copies it there, as the box's own drag does.
#pragma once

#include "WindowsApi.h"

#include <ole2.h>

#include <memory>
#include <optional>
#include <string>

#include "BoxController.h"
#include "BoxHost.h"
#include "ClipboardText.h"
#include "CodePage.h"
#include "ComObject.h"
#include "BoxView.h"
#include "TextSource.h"

namespace win32 {

class BoxDragDrop final : public ComObject<IDropTarget, IDropSource> {
 public:
  // One reference, the caller's; registered as window's drop target (OLE entered in this thread
  // for as long as it stays registered).
  static BoxDragDrop* Create(HWND window, box::BoxView& view, box::BoxController& controller,
                             const sys::CodePage& codePage);
  // The window goes: no longer a drop target, and the view is let go.
  void Revoke();
  bool Registered() const { return registered_; }

  // Drags text (the selection) out until it is dropped or given up; says how it ended.
  box::BoxHost::DragOutcome DragOut(box::ClipboardText text, const box::RtfFont& font);

  // The text a data object offers, none when it offers none: its Unicode text, read where the
  // data object put it (kept until the source goes), else its ANSI text decoded with codePage.
  static std::unique_ptr<box::TextSource> TextOf(IDataObject& data, const sys::CodePage& codePage);
  // The effect a drop has: a copy with Ctrl held or where the source allows no move, a move otherwise.
  static DWORD EffectFor(DWORD keys, DWORD allowed);

  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  // IDropSource
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  BoxDragDrop(HWND window, box::BoxView& view, box::BoxController& controller, const sys::CodePage& codePage);
  ~BoxDragDrop() override;

  // A screen point in the text area's pixels.
  POINT AreaPoint(POINTL screen) const;
  void ShowDropCaret(POINT area);
  void HideDropCaret();

  HWND window_;
  box::BoxView* view_;  // none once revoked
  box::BoxController* controller_;
  const sys::CodePage& codePage_;
  bool oleEntered_ = false;
  bool registered_ = false;
  bool accepting_ = false;         // what is dragged over holds text
  bool draggingOut_ = false;       // this box's own selection is being dragged
  bool droppedHere_ = false;       // ... and was dropped in this box
  std::optional<RECT> dropCaret_;  // where the drop caret is drawn, in client pixels
};

}  // namespace win32
