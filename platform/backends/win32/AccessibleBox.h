// The box as assistive technology sees it on Windows: an IAccessible object answering WM_GETOBJECT
// from the core's accessibility model (role editable text, its text as the value, at most
// kValueLimit units of it, the form's caption as the name, focus state, place), and the model's
// events sent as WinEvents.
#pragma once

#include "WindowsApi.h"

#include <oleacc.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "BoxAccessibility.h"
#include "ComObject.h"
#include "RtfWriter.h"

namespace win32 {

class UiaBoxProvider;

class AccessibleBox final : public ComObject<ComInterface<IAccessible, IDispatch>>,
                            private box::BoxAccessibility::EventSink {
 public:
  struct Releaser {
    void operator()(AccessibleBox* box) const { box->Release(); }
  };
  using Reference = std::unique_ptr<AccessibleBox, Releaser>;

  // The most UTF-16 units the value gives: the start of a larger text. Readers that ask for the
  // value on every change get it at the cost of this much, whatever the box holds; the whole
  // text is UI Automation's text pattern's to give, a range at a time.
  static constexpr std::size_t kValueLimit = std::size_t{1} << 16;

  // The object of window, over view; the reference returned is the window's own.
  static Reference Create(HWND window, box::BoxView& view, const sys::CodePage& codePage);

  // The window's answer to WM_GETOBJECT: this object for its client area, the system's otherwise.
  LRESULT Answer(WPARAM flags, LPARAM objectId);
  // The message the object posts to its window when events wait, and what the window does on it.
  static UINT EventsMessage();
  void DeliverEvents();
  // The window goes: the object lets go of the view; clients that still hold it are told so.
  void Disconnect();
  // The box took the focus: UI Automation's clients are told.
  void FocusTaken();

  // What the UI Automation provider answers from, while connected.
  bool Connected() const { return model_ != nullptr; }
  HWND Window() const { return window_; }
  // The form's caption, which names the box.
  std::u16string Name() const;
  // The text, at most kValueLimit units of it, line breaks as CR LF.
  std::u16string Value();
  // Replaces the whole text, as one step of the undo history.
  void ReplaceText(std::u16string_view text);
  // The box's UI Automation provider; none once disconnected.
  UiaBoxProvider* Provider() const { return uia_; }
  // The model, while connected.
  box::BoxAccessibility* Model() const { return model_.get(); }
  // The text's area on the screen, where the model's extents are measured from.
  RECT TextAreaOnScreen() const;
  // Scrolls, if need be, so that the character at offset is on screen.
  void ShowOffset(int offset);
  // The box's font, as its text attributes give it.
  void SetFont(box::RtfFont font) { font_ = std::move(font); }
  std::u16string FontFace() const;
  double FontPoints() const { return font_.points; }

  // IDispatch: no type information; clients call IAccessible's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  AccessibleBox(HWND window, box::BoxView& view, const sys::CodePage& codePage);
  ~AccessibleBox() override = default;

  // box::BoxAccessibility::EventSink
  void EventsPending() override;
  // WinEvents and UI Automation's events say only what changed, never where or to what: the model
  // decodes nothing for them, and a whole-text change costs what the screen shows.
  bool NeedsDetails() const override { return false; }
  // S_OK for the object itself while its window lives; the error to give otherwise.
  HRESULT Check(const VARIANT& child) const;
  RECT ScreenRectangle() const;

  HWND window_;
  box::BoxView* view_;  // none once disconnected
  UiaBoxProvider* uia_ = nullptr;  // a reference of its own, given up on Disconnect
  box::RtfFont font_;
  std::unique_ptr<box::BoxAccessibility> model_;  // none once disconnected
  bool comEntered_ = false;  // this object's CoInitializeEx, undone on Disconnect
};

}  // namespace win32
