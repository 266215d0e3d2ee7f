// Variant: the runtime's 16-byte tagged value.
#pragma once

#include <cstdint>

namespace forms {

// Type tags of the values the programs use.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BOOL = 11,
};

// A tag with this flag set is read as the tag without it (0x8002 is a VT_I2).
inline constexpr std::uint16_t VT_RESERVED = 0x8000;

// Truth values of VT_BOOL.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

struct Variant {
    std::uint16_t vt = VT_EMPTY;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint16_t reserved3 = 0;
    union {
        std::int16_t iVal;
        std::int32_t lVal;
        float fltVal;
        double dblVal;
        std::int16_t boolVal;
        std::int64_t bits = 0;
    };

    // The type with the VT_RESERVED flag dropped.
    constexpr std::uint16_t type() const { return vt & static_cast<std::uint16_t>(~VT_RESERVED); }

    static constexpr Variant i2(std::int16_t v, std::uint16_t tag = VT_I2) {
        Variant r;
        r.vt = tag;
        r.iVal = v;
        return r;
    }
    static constexpr Variant i4(std::int32_t v) {
        Variant r;
        r.vt = VT_I4;
        r.lVal = v;
        return r;
    }
    static constexpr Variant r4(float v) {
        Variant r;
        r.vt = VT_R4;
        r.fltVal = v;
        return r;
    }
    static constexpr Variant r8(double v) {
        Variant r;
        r.vt = VT_R8;
        r.dblVal = v;
        return r;
    }
    static constexpr Variant boolean(bool v) {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
};

static_assert(sizeof(Variant) == 16, "a Variant is 16 bytes");
static_assert(alignof(Variant) == 8);

// The numeric value of a number-typed Variant (VT_EMPTY is 0). Other tags are a logic error.
double numericValue(const Variant& v);

}  // namespace forms
