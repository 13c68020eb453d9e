// One property value of a layout description: an integer, a string, an identifier or a set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FormReader;

class PropertyValue {
 public:
  enum class Kind { kInteger, kString, kIdentifier, kSet };

  static PropertyValue Integer(std::int64_t value);
  static PropertyValue String(std::string value);
  static PropertyValue Identifier(std::string value);
  static PropertyValue Set(std::vector<std::string> members);

  Kind GetKind() const { return kind_; }

  // Each accessor reports a value of another kind through reader (as an invalid value).
  int AsInteger(FormReader& reader) const;
  const std::string& AsString(FormReader& reader) const;
  const std::string& AsIdentifier(FormReader& reader) const;
  bool AsBoolean(FormReader& reader) const;
  const std::vector<std::string>& AsSet(FormReader& reader) const;

 private:
  Kind kind_ = Kind::kInteger;
  std::int64_t integer_ = 0;
  std::string text_;                // string or identifier
  std::vector<std::string> members_;  // set
};
