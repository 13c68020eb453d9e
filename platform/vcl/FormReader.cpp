// Reading a layout description into a form.
#include "FormReader.h"

#include <functional>
#include <map>

#include "Exception.h"
#include "TForm.h"
#include "TRichEdit.h"

namespace {

// The component classes a layout description may name; null for any other class name.
TComponent* CreateComponent(const std::string& className, TComponent* owner) {
  // Built once, on first call. Only the class name TRichEdit is known here; any other name gives
  // null, which ReadChildren reports as "Class ... not found".
  static const std::map<std::string, std::function<TComponent*(TComponent*)>, std::less<>> kClasses{
      {"TRichEdit", [](TComponent* o) -> TComponent* { return new TRichEdit(o); }},
  };
  const auto found = kClasses.find(className);
  return found == kClasses.end() ? nullptr : found->second(owner);  // owned by owner from here on
}

}  // namespace

// The root description stands for the form itself: its class name must match the published
// table's, its properties go to form_, and Loaded runs only after every child has been made and
// read.
void FormReader::Read(const ObjectDescription& description) {
  objectName_ = description.name;
  // Fail throws, so on a mismatch the form is left unnamed and untouched.
  if (description.className != published_.ClassName()) {
    Fail("Class " + description.className + " does not describe " + published_.ClassName());
  }
  form_.SetName(description.name);
  ReadProperties(form_, description);
  ReadChildren(form_, description);
  form_.Loaded();
}

// Each child is made in a fixed order: create (owned by form_ at any depth), name, parent, field
// binding, properties, its own children, then Loaded. objectName_ and propertyName_ are reset
// first so that a failure while creating names only the child.
void FormReader::ReadChildren(TWinControl& parent, const ObjectDescription& description) {
  for (const ObjectDescription& child : description.children) {
    objectName_ = child.name;
    propertyName_.clear();
    TComponent* component = CreateComponent(child.className, &form_);
    if (!component) Fail("Class " + child.className + " not found");
    component->SetName(child.name);
    // A component that is not a control gets no parent.
    auto* control = dynamic_cast<TControl*>(component);
    if (control) control->SetParent(&parent);
    // A child with no published field of its name is still made and owned by the form. A field
    // that exists is bound before the child's properties are read, so the form's field already
    // points at it if reading them fails.
    if (const PublishedTable::Field* field = published_.FindField(child.name)) {
      if (!field->bind(form_, component)) Fail("Field " + child.name + " is not of class " + child.className);
    }
    ReadProperties(*component, child);
    // Only a TWinControl's nested objects are read; nested objects under any other component are
    // passed over.
    if (auto* container = dynamic_cast<TWinControl*>(component)) ReadChildren(*container, child);
    component->Loaded();
  }
}

// propertyName_ holds the dotted name as written, so a failure inside Font reads "Error reading
// RichEdit1.Font.Style: ...". It is cleared afterwards so later messages name only the object.
void FormReader::ReadProperties(TComponent& component, const ObjectDescription& description) {
  for (const auto& [name, value] : description.properties) {
    objectName_ = description.name;
    propertyName_ = name;
    component.ReadProperty(name, value, *this);
  }
  propertyName_.clear();
}

void FormReader::UnknownProperty(std::string_view) {
  // The full dotted name is the one worth showing ("Font.Foo", not "Foo").
  Fail("Property " + propertyName_ + " does not exist");
}

void FormReader::InvalidValue() { Fail("Invalid property value"); }

// The value must be an identifier naming a published handler; the event it returns calls that
// method on form_.
TNotifyEvent FormReader::Handler(const PropertyValue& value) {
  const std::string& name = value.AsIdentifier(*this);
  const PublishedTable::Handler* handler = published_.FindHandler(name);
  if (!handler) Fail("Method " + name + " does not exist");
  return handler->bind(form_);
}

// An integer goes through AsInteger, which rejects values outside int; otherwise the identifier
// goes to IdentToColor, whose empty result counts as an invalid value.
TColor FormReader::Color(const PropertyValue& value) {
  if (value.GetKind() == PropertyValue::Kind::kInteger) return static_cast<TColor>(value.AsInteger(*this));
  const auto color = IdentToColor(value.AsIdentifier(*this));
  if (!color) InvalidValue();
  return *color;
}

// Numbers must fit a byte: 255 passes, 256 and -1 are invalid values.
TFontCharset FormReader::Charset(const PropertyValue& value) {
  if (value.GetKind() == PropertyValue::Kind::kInteger) {
    const int number = value.AsInteger(*this);
    if (number < 0 || number > 255) InvalidValue();
    return static_cast<TFontCharset>(number);
  }
  const auto charset = IdentToCharset(value.AsIdentifier(*this));
  if (!charset) InvalidValue();
  return *charset;
}

// Gives messages such as "Error reading RichEdit1.Font.Foo: Property Font.Foo does not exist".
void FormReader::Fail(const std::string& what) {
  std::string where = objectName_;
  if (!propertyName_.empty()) where += "." + propertyName_;
  throw Exception(AnsiString("Error reading " + where + ": " + what));
}
