// Named resources stored in the executable (layout descriptions, the icon), as the system's
// resource section holds them.
#pragma once

#include <optional>
#include <string_view>

namespace sys {

// The bytes of the resource called name, or nothing when the executable holds none.
std::optional<std::string_view> FindResource(std::string_view name);

// Adds a resource; made by generated code at static initialisation.
class ResourceRegistration {
 public:
  ResourceRegistration(std::string_view name, std::string_view bytes);
};

}  // namespace sys
