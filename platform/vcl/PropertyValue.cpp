// Typed access to layout-description values.
#include "PropertyValue.h"

#include <limits>

#include "FormReader.h"

// Each factory sets the kind and its one payload field; the other fields keep their defaults.
PropertyValue PropertyValue::Integer(std::int64_t value) {
  PropertyValue result;
  result.kind_ = Kind::kInteger;
  result.integer_ = value;
  return result;
}

PropertyValue PropertyValue::String(std::string value) {
  PropertyValue result;
  result.kind_ = Kind::kString;
  result.text_ = std::move(value);
  return result;
}

PropertyValue PropertyValue::Identifier(std::string value) {
  PropertyValue result;
  result.kind_ = Kind::kIdentifier;
  result.text_ = std::move(value);
  return result;
}

PropertyValue PropertyValue::Set(std::vector<std::string> members) {
  PropertyValue result;
  result.kind_ = Kind::kSet;
  result.members_ = std::move(members);
  return result;
}

// Rejects other kinds and integers outside int, such as 3000000000. InvalidValue never returns, so
// the cast only sees values in range.
int PropertyValue::AsInteger(FormReader& reader) const {
  if (kind_ != Kind::kInteger || integer_ < std::numeric_limits<int>::min() || integer_ > std::numeric_limits<int>::max()) {
    reader.InvalidValue();
  }
  return static_cast<int>(integer_);
}

const std::string& PropertyValue::AsString(FormReader& reader) const {
  if (kind_ != Kind::kString) reader.InvalidValue();
  return text_;
}

const std::string& PropertyValue::AsIdentifier(FormReader& reader) const {
  if (kind_ != Kind::kIdentifier) reader.InvalidValue();
  return text_;
}

// Only the exact words True and False are accepted; "true" is an invalid value. InvalidValue
// throws, so no return follows it.
bool PropertyValue::AsBoolean(FormReader& reader) const {
  const std::string& word = AsIdentifier(reader);
  if (word == "True") return true;
  if (word == "False") return false;
  reader.InvalidValue();
}

const std::vector<std::string>& PropertyValue::AsSet(FormReader& reader) const {
  if (kind_ != Kind::kSet) reader.InvalidValue();
  return members_;
}
