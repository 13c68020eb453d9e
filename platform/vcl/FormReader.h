// Applies a layout description to a form: creates its components by class name, sets their
// properties by name, binds published fields and handlers, and reports what does not fit.
#pragma once

#include <string>
#include <string_view>

#include "ObjectDescription.h"
#include "PublishedTable.h"
#include "TColor.h"
#include "TFont.h"

class TForm;
class TWinControl;

class FormReader {
 public:
  FormReader(TForm& form, const PublishedTable& published) : form_(form), published_(published) {}

  // Reads description into the form. Throws Exception on an unknown class, property or handler
  // name and on a value that does not fit its property; the message names it.
  void Read(const ObjectDescription& description);

  // For components reading their properties: each of these reports through an Exception that
  // names the object and property being read.
  [[noreturn]] void UnknownProperty(std::string_view name);
  [[noreturn]] void InvalidValue();
  TNotifyEvent Handler(const PropertyValue& value);
  TColor Color(const PropertyValue& value);
  TFontCharset Charset(const PropertyValue& value);

 private:
  void ReadProperties(TComponent& component, const ObjectDescription& description);
  void ReadChildren(TWinControl& parent, const ObjectDescription& description);
  [[noreturn]] void Fail(const std::string& what);

  TForm& form_;
  const PublishedTable& published_;
  std::string objectName_;    // being read, for messages
  std::string propertyName_;  // being read, for messages
};
