// The runtime's operations on tagged values: narrowing, arithmetic, remainder, comparison,
// And, and For-loop stepping. Each raises RuntimeError under the runtime's rules.
//
// The searches call these in their innermost loops, almost always on VT_R8 and VT_I2
// operands, so each operation has an inline path for those that allocates nothing and throws
// nothing; every other case, and every error, goes to the general implementation.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2_MATH__)
#include <emmintrin.h>
#endif

#include "error.h"
#include "variant.h"

namespace forms {

// To a signed 16-bit integer: halves to even, outside -32768..32767 is error 6.
std::int16_t vbaI2Var(const Variant& value);
std::int16_t vbaFpI2(double value);

Variant vbaVarMul(const Variant& left, const Variant& right);
Variant vbaVarSub(const Variant& left, const Variant& right);
Variant vbaVarDiv(const Variant& left, const Variant& right);
Variant vbaVarMod(const Variant& left, const Variant& right);

Variant vbaVarCmpEq(const Variant& left, const Variant& right);
Variant vbaVarAnd(const Variant& left, const Variant& right);
bool vbaBoolVarNull(const Variant& value);

// For loops over tagged values. Init sets counter to start and captures end and step into the
// two loop temporaries; both return true while the counter is within the end. Next raises
// Stopped once a stop has been requested.
bool vbaVarForInit(Variant& counter, Variant& endTemp, Variant& stepTemp, const Variant& start,
                   const Variant& end, const Variant& step);
bool vbaVarForNext(Variant& counter, Variant& endTemp, Variant& stepTemp);

// The overflow run-time error (6); never returns.
[[noreturn]] void vbaErrorOverflow();

namespace detail {

// The general implementations, for every operand type and every error. They take their
// operands by value: a Variant passes in two registers, so an inline path never has to store
// its result to memory just in case the next operation needs the general one.
std::int16_t i2Var(Variant value);
Variant varMul(Variant left, Variant right);
Variant varSub(Variant left, Variant right);
Variant varDiv(Variant left, Variant right);
Variant varMod(Variant left, Variant right);
Variant varCmpEq(Variant left, Variant right);
Variant varAnd(Variant left, Variant right);
bool boolVarNull(Variant value);
bool varForNext(Variant& counter, const Variant& endTemp, const Variant& stepTemp);

// v rounded to a double. Where intermediate results carry extra precision until stored
// (x87, FLT_EVAL_METHOD 2), an unrounded sum or product would hide a stalled counter or an
// overflow.
inline double stored(double v) {
#if FLT_EVAL_METHOD == 0
    return v;
#else
    volatile double memory = v;
    return memory;
#endif
}

// False for infinities and NaN, whose difference with themselves is NaN. Needs no constant,
// so nothing has to be reloaded after a call.
inline bool isFinite(double v) {
    const double zero = v - v;
    return zero == zero;
}

// Whether v rounds (halves to even) into -2147483648..2147483647; false for NaN.
inline bool roundsIntoI4(double v) { return v >= -2147483648.5 && v < 2147483647.5; }

// v rounded to the nearest integer, halves to the even one; for |v| < 2^51.
inline double roundHalfEven(double v) {
#if FLT_EVAL_METHOD == 0
    // After adding 1.5 * 2^52 no fraction bits are left, so the addition itself rounds, to
    // even under the default rounding mode.
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
#else
    return std::nearbyint(v);  // extended-precision registers would keep the fraction
#endif
}

// v rounded (halves to even) to a 32-bit integer; INT32_MIN when it does not fit or is NaN,
// so INT32_MIN itself is ambiguous and callers leave it to the general path.
inline std::int32_t roundedI4OrMin(double v) {
#if defined(__SSE2_MATH__)
    // One instruction: rounds by the current mode (to nearest, halves to even, by default) and
    // gives INT32_MIN for anything out of range.
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return roundsIntoI4(v) ? static_cast<std::int32_t>(roundHalfEven(v)) : INT32_MIN;
#endif
}

// Both operands as doubles when one is a VT_R8 and the other a VT_R8 or a VT_I2: the
// searches' operands, whose result is a VT_R8 whatever the values.
inline bool realOperands(const Variant& left, const Variant& right, double& a, double& b) {
    if (left.vt == VT_R8 && right.vt == VT_R8) [[likely]] {
        a = left.dblVal;
        b = right.dblVal;
        return true;
    }
    if (left.vt == VT_I2 && right.vt == VT_R8) [[likely]] {
        a = left.iVal;
        b = right.dblVal;
        return true;
    }
    if (left.vt == VT_R8 && right.vt == VT_I2) [[likely]] {
        a = left.dblVal;
        b = right.iVal;
        return true;
    }
    return false;
}

inline bool isSmallInteger(std::uint16_t type) { return type == VT_I2 || type == VT_I4; }

inline std::int32_t smallIntegerValue(const Variant& v) {
    return v.type() == VT_I4 ? v.lVal : v.iVal;
}

}  // namespace detail

inline std::int16_t vbaFpI2(double value) {
    const std::int32_t rounded = detail::roundedI4OrMin(value);
    if (rounded >= INT16_MIN && rounded <= INT16_MAX) [[likely]]
        return static_cast<std::int16_t>(rounded);
    vbaErrorOverflow();
}

inline std::int16_t vbaI2Var(const Variant& value) {
    if (value.vt == VT_I2) return value.iVal;
    if (value.vt == VT_R8) return vbaFpI2(value.dblVal);
    return detail::i2Var(value);
}

inline Variant vbaVarMul(const Variant& left, const Variant& right) {
    double a = 0, b = 0;
    if (detail::realOperands(left, right, a, b)) [[likely]] {
        const double product = detail::stored(a * b);
        if (detail::isFinite(product)) [[likely]]
            return Variant::r8(product);
    }
    return detail::varMul(left, right);
}

inline Variant vbaVarSub(const Variant& left, const Variant& right) {
    double a = 0, b = 0;
    if (detail::realOperands(left, right, a, b)) [[likely]] {
        const double difference = detail::stored(a - b);
        if (detail::isFinite(difference)) [[likely]]
            return Variant::r8(difference);
    }
    return detail::varSub(left, right);
}

inline Variant vbaVarDiv(const Variant& left, const Variant& right) {
    double a = 0, b = 0;
    if (detail::realOperands(left, right, a, b) && b != 0) [[likely]] {
        const double quotient = detail::stored(a / b);
        if (detail::isFinite(quotient)) [[likely]]
            return Variant::r8(quotient);
    }
    return detail::varDiv(left, right);
}

inline Variant vbaVarMod(const Variant& left, const Variant& right) {
    if (left.vt == VT_R8 && right.vt == VT_R8) [[likely]] {
        const std::int32_t n = detail::roundedI4OrMin(left.dblVal);
        const std::int32_t m = detail::roundedI4OrMin(right.dblVal);
        // Without INT32_MIN, n % m cannot overflow (-2147483648 % -1 would).
        if (n != INT32_MIN && m != INT32_MIN && m != 0) [[likely]]
            return Variant::i4(n % m);
    }
    return detail::varMod(left, right);
}

inline Variant vbaVarCmpEq(const Variant& left, const Variant& right) {
    const std::uint16_t lt = left.type(), rt = right.type();
    if (detail::isSmallInteger(lt) && detail::isSmallInteger(rt)) [[likely]]
        return Variant::boolean(detail::smallIntegerValue(left) ==
                                detail::smallIntegerValue(right));
    if (lt == VT_R8 && rt == VT_R8) return Variant::boolean(left.dblVal == right.dblVal);
    return detail::varCmpEq(left, right);
}

inline Variant vbaVarAnd(const Variant& left, const Variant& right) {
    if (left.type() == VT_BOOL && right.type() == VT_BOOL) [[likely]] {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = static_cast<std::int16_t>(left.boolVal & right.boolVal);
        return r;
    }
    return detail::varAnd(left, right);
}

inline bool vbaBoolVarNull(const Variant& value) {
    if (value.type() == VT_BOOL) [[likely]]
        return value.boolVal != 0;
    return detail::boolVarNull(value);
}

inline bool vbaVarForNext(Variant& counter, Variant& endTemp, Variant& stepTemp) {
    if (counter.vt == VT_R8 && stepTemp.vt == VT_R8 && endTemp.vt == VT_R8 && !stopRequested())
        [[likely]] {
        const double current = counter.dblVal, step = stepTemp.dblVal;
        const double next = detail::stored(current + step);
        if (next != current && detail::isFinite(next)) [[likely]] {
            counter.dblVal = next;
            return step >= 0 ? next <= endTemp.dblVal : next >= endTemp.dblVal;
        }
    }
    return detail::varForNext(counter, endTemp, stepTemp);
}

}  // namespace forms
