// The layout description of a form as text: objects, nested objects and properties by name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PropertyValue.h"

struct ObjectDescription {
  std::string name;
  std::string className;
  std::vector<std::pair<std::string, PropertyValue>> properties;  // in the order written
  std::vector<ObjectDescription> children;

  // Parses text such as
  //   object Form1: TForm1
  //     Left = 192
  //     Caption = 'Form1'
  //     Font.Style = []
  //     object RichEdit1: TRichEdit
  //       ...
  //     end
  //   end
  // Strings are quoted with ' (doubled inside) and may be joined with #nn character codes.
  // Throws Exception naming the line on a syntax error.
  static ObjectDescription Parse(std::string_view text);
};
