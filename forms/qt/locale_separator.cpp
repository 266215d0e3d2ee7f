#include "forms/qt/locale_separator.h"

#include <QLocale>
#include <QString>

namespace forms::qt {

char16_t localeDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 ? point.front().unicode() : u'.';
}

}  // namespace forms::qt
