#include "forms/qt/twips.h"

#include <cmath>

namespace forms::qt {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr std::uint32_t kSystemColourFlag = 0x80000000u;
constexpr std::uint32_t kActiveBorder = 0x0A;

}  // namespace

int twipsToPixels(std::int32_t twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

QRect pixelRect(const Rect& twips, double logicalDpiX, double logicalDpiY) {
    return {twipsToPixels(twips.left, logicalDpiX), twipsToPixels(twips.top, logicalDpiY),
            twipsToPixels(twips.width, logicalDpiX), twipsToPixels(twips.height, logicalDpiY)};
}

std::optional<QColor> storedColour(std::uint32_t value) {
    // COLOR_ACTIVEBORDER, the windows' background, in its classic (unthemed) value.
    if (value == (kSystemColourFlag | kActiveBorder)) return QColor(212, 208, 200);
    return std::nullopt;
}

}  // namespace forms::qt
