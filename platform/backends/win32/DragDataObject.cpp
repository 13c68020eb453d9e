// The dragged selection's formats, made on demand.
#include "DragDataObject.h"

#include <shlobj.h>

#include <array>
#include <utility>

namespace win32 {

DragDataObject::DragDataObject(box::ClipboardText text) : text_(std::move(text)) {}

DragDataObject* DragDataObject::Create(box::ClipboardText text, const box::RtfFont& font) {
  // The font goes into the text before it is kept, so that RTF made later names the box's face and
  // size.
  text.SetFont(font);
  return new DragDataObject(std::move(text));
}

bool DragDataObject::Offers(const FORMATETC& format) const {
  // tymed is a bit mask, so a request that accepts several media, global memory among them, is
  // still answered.
  const bool known = format.cfFormat == CF_UNICODETEXT || format.cfFormat == formats_.HtmlFormat() ||
                     format.cfFormat == formats_.RtfFormat();
  return known && (format.tymed & TYMED_HGLOBAL) && format.dwAspect == DVASPECT_CONTENT;
}

HRESULT DragDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_INVALIDARG;
  if (!Offers(*format)) return DV_E_FORMATETC;
  // Each request makes the format afresh from the kept text, so every receiver gets memory of its
  // own.
  const HGLOBAL memory = formats_.Make(text_, format->cfFormat);
  if (!memory) return E_OUTOFMEMORY;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = memory;
  medium->pUnkForRelease = nullptr;  // the receiver frees it
  return S_OK;
}

HRESULT DragDataObject::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  return Offers(*format) ? S_OK : DV_E_FORMATETC;
}

HRESULT DragDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  if (!out) return E_INVALIDARG;
  // The formats do not depend on a target device, so the canonical form has none.
  out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

HRESULT DragDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (!formats) return E_INVALIDARG;
  *formats = nullptr;
  // Only reading is offered, so the data object lists no formats for DATADIR_SET.
  if (direction != DATADIR_GET) return E_NOTIMPL;
  const auto entry = [](UINT format) {
    // An lindex of -1 asks for the whole data rather than one piece of it.
    return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  };
  std::array<FORMATETC, 3> offered{entry(CF_UNICODETEXT), entry(formats_.HtmlFormat()), entry(formats_.RtfFormat())};
  // The enumerator takes its own copy of the entries, so the local array may go once it returns.
  return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(offered.size()), offered.data(), formats);
}

}  // namespace win32
