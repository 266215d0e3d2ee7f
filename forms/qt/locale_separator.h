// The decimal separator of the user's locale (LANG / LC_* as Qt reads them).
#pragma once

namespace forms::qt {

char16_t localeDecimalSeparator();

}  // namespace forms::qt
