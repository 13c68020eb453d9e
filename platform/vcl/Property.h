// A published property in C++: assigning calls the owner's setter, reading calls its getter, as
// in `RichEdit1->SelStart = 5;`.
#pragma once

#include <cstddef>

// The property keeps no pointer to its owner: it stands at a fixed place in it, which Place()
// gives (an owner's static function, see PROPERTY_PLACE), so the owner is found from the
// property's own address at no cost.
template <class Owner, class T, auto Getter, auto Setter, std::size_t (*Place)()>
class Property {
 public:
  Property() = default;
  Property(const Property&) = delete;

  Property& operator=(const T& value) {
    (TheOwner().*Setter)(value);
    return *this;
  }
  Property& operator=(const Property& other) { return *this = static_cast<T>(other); }
  operator T() const { return (TheOwner().*Getter)(); }

 private:
  Owner& TheOwner() const {
    const char* const place = reinterpret_cast<const char*>(this);
    return *reinterpret_cast<Owner*>(const_cast<char*>(place - Place()));
  }
};

// Defines Owner::function as the place of Owner's property member, after Owner is complete. The
// owners are classes with single, non-virtual inheritance, where the compilers give offsetof its
// plain meaning; it is merely not promised for every class.
#define PROPERTY_PLACE(Owner, function, member)                           \
  _Pragma("GCC diagnostic push")                                          \
  _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                \
  inline std::size_t Owner::function() { return offsetof(Owner, member); } \
  _Pragma("GCC diagnostic pop")
