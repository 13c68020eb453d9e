// The table of the executable's resources.
#include "Resources.h"

#include <map>
#include <string>

namespace sys {
namespace {
// The table is a function-local static, so it is built on first use and is there even for
// registrations run during other files' static initialisation; std::less<> lets find take a
// string_view without building a string.
std::map<std::string, std::string_view, std::less<>>& Table() {
  static std::map<std::string, std::string_view, std::less<>> table;
  return table;
}
}  // namespace

std::optional<std::string_view> FindResource(std::string_view name) {
  const auto found = Table().find(name);
  if (found == Table().end()) return std::nullopt;
  return found->second;
}

ResourceRegistration::ResourceRegistration(std::string_view name, std::string_view bytes) {
  // A later registration of the same name replaces the earlier one; only the view is kept, so the
  // bytes must outlive every lookup.
  Table().insert_or_assign(std::string(name), bytes);
}

}  // namespace sys
