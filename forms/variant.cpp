#include "variant.h"

#include <stdexcept>
#include <string>

namespace forms {

double numericValue(const Variant& v) {
    switch (v.type()) {
        case VT_EMPTY:
            return 0.0;
        case VT_I2:
            return v.iVal;
        case VT_I4:
            return v.lVal;
        case VT_R4:
            return v.fltVal;
        case VT_R8:
            return v.dblVal;
        case VT_BOOL:
            return v.boolVal;
    }
    throw std::logic_error("not a number-typed Variant: tag " + std::to_string(v.vt));
}

}  // namespace forms
