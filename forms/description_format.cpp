// The property table lookups and the code page 1251 conversion of the stored window
// description.
#include "description_format.h"

#include <cstdio>

namespace forms::description_format {

const PropertyEntry* findProperty(Kind kind, std::uint8_t number) {
    for (const PropertyEntry& e : kProperties)
        if (e.kind == kind && e.number == number) return &e;
    return nullptr;
}

const PropertyEntry* findProperty(Kind kind, Prop prop) {
    for (const PropertyEntry& e : kProperties)
        if (e.kind == kind && e.prop == prop) return &e;
    return nullptr;
}

bool isKnownKind(std::uint8_t code) {
    switch (static_cast<Kind>(code)) {
        case Kind::Label:
        case Kind::TextBox:
        case Kind::CommandButton:
        case Kind::Form:
        case Kind::Image:
            return true;
    }
    return false;
}

std::string hex8(std::uint8_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
    return buffer;
}

int cp1251Byte(char16_t c) {
    if (c < 0x80) return c;
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace forms::description_format
