// A published property in C++: assigning calls the owner's setter, reading calls its getter, as
// in `RichEdit1->SelStart = 5;`.
#pragma once

template <class Owner, class T, auto Getter, auto Setter>
class Property {
 public:
  explicit Property(Owner* owner) : owner_(owner) {}
  Property(const Property&) = delete;

  Property& operator=(const T& value) {
    (owner_->*Setter)(value);
    return *this;
  }
  Property& operator=(const Property& other) { return *this = static_cast<T>(other); }
  operator T() const { return (owner_->*Getter)(); }

 private:
  Owner* owner_;
};
