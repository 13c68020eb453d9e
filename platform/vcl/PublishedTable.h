// What a form class publishes to its layout description: its component fields and its event
// handlers, by name. C++ has no published section, so each form class lists them once here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TComponent.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class PublishedTable {
 public:
  // Stores a component made from the description into the form's field; false if it has the
  // wrong class for the field.
  using FieldBinder = std::function<bool(TComponent& form, TComponent* component)>;
  // Makes the event that calls the handler on the form.
  using HandlerBinder = std::function<TNotifyEvent(TComponent& form)>;

  struct Field {
    std::string name;
    FieldBinder bind;
  };
  struct Handler {
    std::string name;
    HandlerBinder bind;
  };

  PublishedTable(std::string className, std::vector<Field> fields, std::vector<Handler> handlers)
      : className_(std::move(className)), fields_(std::move(fields)), handlers_(std::move(handlers)) {}

  const std::string& ClassName() const { return className_; }
  const Field* FindField(std::string_view name) const;
  const Handler* FindHandler(std::string_view name) const;

  template <class Form, class Component>
  static Field MakeField(std::string name, Component* Form::*member) {
    return {std::move(name), [member](TComponent& form, TComponent* component) {
              auto* typed = dynamic_cast<Component*>(component);
              if (!typed) return false;
              static_cast<Form&>(form).*member = typed;
              return true;
            }};
  }

  template <class Form>
  static Handler MakeHandler(std::string name, void (Form::*method)(TObject*)) {
    return {std::move(name), [method](TComponent& form) -> TNotifyEvent {
              Form* target = &static_cast<Form&>(form);
              return [target, method](TObject* sender) { (target->*method)(sender); };
            }};
  }

 private:
  std::string className_;
  std::vector<Field> fields_;
  std::vector<Handler> handlers_;
};
