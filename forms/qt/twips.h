// Twips to pixels and the runtime's colour values to Qt colours.
#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>
#include <optional>

#include "forms/form.h"

namespace forms::qt {

// 15 twips a pixel at 96 dpi, scaled with the screen's logical dpi.
int twipsToPixels(std::int32_t twips, double logicalDpi);
QRect pixelRect(const Rect& twips, double logicalDpiX, double logicalDpiY);

// A stored system colour (high bit set, its index in the low byte) in its classic value;
// nothing for a colour this host does not know, which then keeps the Qt default.
std::optional<QColor> storedColour(std::uint32_t value);

}  // namespace forms::qt
