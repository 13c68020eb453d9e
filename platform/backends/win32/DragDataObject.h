// The box's selection as an OLE data object for dragging it to other programs: Unicode text,
// "HTML Format" and "Rich Text Format", each made from the copied text only when the target asks.
#pragma once

#include "WindowsApi.h"

#include <ole2.h>

#include "ClipboardFormats.h"
#include "ClipboardText.h"
#include "ComObject.h"

namespace win32 {

class DragDataObject final : public ComObject<IDataObject> {
 public:
  // One reference, the caller's.
  static DragDataObject* Create(box::ClipboardText text, const box::RtfFont& font);

  // IDataObject: global memory only; no advise sinks, no data set from outside.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  explicit DragDataObject(box::ClipboardText text);
  ~DragDataObject() override = default;
  bool Offers(const FORMATETC& format) const;

  ClipboardFormats formats_;
  box::ClipboardText text_;
};

}  // namespace win32
