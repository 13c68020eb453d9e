// The IUnknown of this program's COM objects: a reference count any thread may change, the object
// deleted at its last Release, and QueryInterface answering for the interfaces the object lists.
#pragma once

#include "WindowsApi.h"

#include <unknwn.h>

namespace win32 {

// The id of interface I: its kId where this program declares the interface itself, the system's
// otherwise.
template <class I>
const GUID& InterfaceId() {
  if constexpr (requires { I::kId; }) {
    return I::kId;
  } else {
    return __uuidof(I);
  }
}

// An interface an object derives from, answered for under its own id and those of the interfaces
// it extends (IAccessible: also IDispatch), which are reached through it.
template <class Interface, class... Extended>
struct ComInterface {};

namespace detail {

template <class Entry>
struct ComEntry {
  using Type = Entry;
  static bool Answers(REFIID id) { return id == InterfaceId<Entry>(); }
};

// The extended interfaces' ids are answered with the interface's own pointer: its table starts
// with theirs.
template <class Interface, class... Extended>
struct ComEntry<ComInterface<Interface, Extended...>> {
  using Type = Interface;
  static bool Answers(REFIID id) { return id == InterfaceId<Interface>() || ((id == InterfaceId<Extended>()) || ...); }
};

template <class First, class...>
struct FirstOf {
  using Type = First;
};

}  // namespace detail

// Derive from ComObject<Interfaces...> instead of the interfaces themselves, where each entry is an
// interface or a ComInterface<Interface, Extended...>. The object starts with one reference, its
// creator's. Counting is atomic: UI Automation's and OLE's clients in other processes release
// from the system's threads, not only the window's.
template <class... Entries>
class ComObject : public detail::ComEntry<Entries>::Type... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (id == __uuidof(IUnknown)) {
      // One IUnknown for every interface: the first entry's, as COM's identity rule asks.
      using First = typename detail::ComEntry<typename detail::FirstOf<Entries...>::Type>::Type;
      *object = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (... || (detail::ComEntry<Entries>::Answers(id) &&
                (*object = static_cast<typename detail::ComEntry<Entries>::Type*>(this), true)));
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  ComObject() = default;
  // Virtual: the last Release deletes the whole object through its base.
  virtual ~ComObject() = default;

 private:
  LONG references_ = 1;
};

}  // namespace win32
