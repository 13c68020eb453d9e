// A component: a named object that may own others and destroys what it owns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AnsiString.h"
#include "TObject.h"

class FormReader;
class PropertyValue;
class WidgetSet;

class TComponent : public TObject {
 public:
  // owner, when given, takes this component over and destroys it with itself.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }

  // The backend that shows components, found through the owners; null when none shows them.
  virtual WidgetSet* FindWidgetSet() const;

  // Sets the property called name from the layout description. Throws Exception naming the
  // property when this class has none of that name or the value does not fit it.
  virtual void ReadProperty(std::string_view name, const PropertyValue& value, FormReader& reader);

  // Called once every property of the description has been read.
  virtual void Loaded() {}

 private:
  void RemoveComponent(TComponent* component);

  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;  // owned
};
