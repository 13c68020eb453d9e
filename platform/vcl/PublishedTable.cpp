// Look-up of published members by name.
#include "PublishedTable.h"

// A linear search in table order: with duplicate names the first wins, and an absent name gives
// null.
const PublishedTable::Field* PublishedTable::FindField(std::string_view name) const {
  for (const Field& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Same search over handlers; the first match wins.
const PublishedTable::Handler* PublishedTable::FindHandler(std::string_view name) const {
  for (const Handler& handler : handlers_) {
    if (handler.name == name) return &handler;
  }
  return nullptr;
}
