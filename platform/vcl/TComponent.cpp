// Ownership of components.
#include "TComponent.h"

#include <algorithm>

#include "FormReader.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Last owned first, as they were created in order and later ones may refer to earlier ones.
  while (!components_.empty()) {
    TComponent* component = components_.back();
    components_.pop_back();
    component->owner_ = nullptr;
    delete component;
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::RemoveComponent(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

WidgetSet* TComponent::FindWidgetSet() const { return owner_ ? owner_->FindWidgetSet() : nullptr; }

void TComponent::ReadProperty(std::string_view name, const PropertyValue&, FormReader& reader) {
  reader.UnknownProperty(name);
}
