// The system's East Asian code page, from the locale the environment selects.
#include <langinfo.h>
#include <locale.h>

#include <string>

#include "SystemLocale.h"

namespace sys {

std::optional<CodePageId> SystemEastAsianCodePage() {
  // A locale object of our own leaves the process's global locale as it is.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;  // the environment names no installed locale
  const std::string codeSet = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return EastAsianCodePageOfCodeSet(codeSet);
}

}  // namespace sys
