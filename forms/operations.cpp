#include "operations.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace forms {

namespace {

// An operand as the general rules see it: its value, whether its type is an integer type,
// and whether it is one of the 16-bit types (the Integer-sized results of Mod and And).
struct Number {
    double value;
    bool integer;
    bool narrow;
};

Number number(const Variant& v) {
    switch (v.type()) {
        case VT_EMPTY:
            return {0.0, true, true};
        case VT_I2:
            return {static_cast<double>(v.iVal), true, true};
        case VT_BOOL:
            return {static_cast<double>(v.boolVal), true, true};
        case VT_I4:
            return {static_cast<double>(v.lVal), true, false};
        case VT_R4:
            return {static_cast<double>(v.fltVal), false, false};
        case VT_R8:
            return {v.dblVal, false, false};
    }
    throw std::logic_error("not a number-typed Variant: tag " + std::to_string(v.vt));
}

[[noreturn]] void raiseDivisionByZero() { throw RuntimeError::divisionByZero(); }

// An exact integer result in the narrowest of VT_I2, VT_I4 and VT_R8 that holds it.
Variant narrowest(std::int64_t v) {
    if (v >= INT16_MIN && v <= INT16_MAX) return Variant::i2(static_cast<std::int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant::i4(static_cast<std::int32_t>(v));
    return Variant::r8(static_cast<double>(v));
}

Variant real(double result) {
    const double v = detail::stored(result);
    if (!detail::isFinite(v)) vbaErrorOverflow();
    return Variant::r8(v);
}

std::int64_t integerValue(const Number& n) { return static_cast<std::int64_t>(n.value); }

// Rounded to a 32-bit integer, halves to even; error 6 outside its range.
std::int32_t toI4(const Number& n) {
    if (!detail::roundsIntoI4(n.value)) vbaErrorOverflow();
    return static_cast<std::int32_t>(n.integer ? n.value : detail::roundHalfEven(n.value));
}

// The counter types of For loops, narrowest first.
enum class CounterType { I2, I4, R8 };

CounterType counterType(const Variant& v) {
    switch (v.type()) {
        case VT_EMPTY:
        case VT_BOOL:
        case VT_I2:
            return CounterType::I2;
        case VT_I4:
            return CounterType::I4;
        case VT_R4:
        case VT_R8:
            return CounterType::R8;
    }
    throw std::logic_error("not a number-typed Variant: tag " + std::to_string(v.vt));
}

// v, of a type no wider than `type`, as a value of that type.
Variant widened(const Variant& v, CounterType type) {
    const double value = number(v).value;
    switch (type) {
        case CounterType::I2:
            return Variant::i2(static_cast<std::int16_t>(value));
        case CounterType::I4:
            return Variant::i4(static_cast<std::int32_t>(value));
        case CounterType::R8:
            break;
    }
    return Variant::r8(value);
}

// An integer counter's next value: in the counter's type while it fits, else in the next
// wider one, so stepping past the type's end finishes the loop instead of overflowing.
Variant integerCounter(std::int64_t v, std::uint16_t type) {
    if (type == VT_I2 && v >= INT16_MIN && v <= INT16_MAX)
        return Variant::i2(static_cast<std::int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant::i4(static_cast<std::int32_t>(v));
    return Variant::r8(static_cast<double>(v));
}

bool within(const Variant& counter, const Variant& end, const Variant& step) {
    const double c = number(counter).value, e = number(end).value;
    return number(step).value >= 0 ? c <= e : c >= e;
}

}  // namespace

void vbaErrorOverflow() { throw RuntimeError::overflow(); }

bool vbaVarForInit(Variant& counter, Variant& endTemp, Variant& stepTemp, const Variant& start,
                   const Variant& end, const Variant& step) {
    const CounterType type = std::max({counterType(start), counterType(end), counterType(step)});
    // All three are read before any is written: the caller may pass one Variant twice.
    const Variant first = widened(start, type), last = widened(end, type),
                  increment = widened(step, type);
    counter = first;
    endTemp = last;
    stepTemp = increment;
    return within(counter, endTemp, stepTemp);
}

namespace detail {

std::int16_t i2Var(Variant value) {
    const Number n = number(value);
    if (!n.integer) return vbaFpI2(n.value);
    if (n.value < INT16_MIN || n.value > INT16_MAX) vbaErrorOverflow();
    return static_cast<std::int16_t>(n.value);
}

Variant varMul(Variant left, Variant right) {
    const Number a = number(left), b = number(right);
    if (a.integer && b.integer) return narrowest(integerValue(a) * integerValue(b));
    return real(a.value * b.value);
}

Variant varSub(Variant left, Variant right) {
    const Number a = number(left), b = number(right);
    if (a.integer && b.integer) return narrowest(integerValue(a) - integerValue(b));
    return real(a.value - b.value);
}

Variant varDiv(Variant left, Variant right) {
    const Number a = number(left), b = number(right);
    if (b.value == 0) {
        if (a.value == 0) vbaErrorOverflow();
        raiseDivisionByZero();
    }
    return real(a.value / b.value);
}

Variant varMod(Variant left, Variant right) {
    const Number a = number(left), b = number(right);
    const std::int32_t n = toI4(a), m = toI4(b);
    if (m == 0) raiseDivisionByZero();
    const std::int32_t remainder = m == -1 ? 0 : n % m;
    if (a.narrow && b.narrow) return Variant::i2(static_cast<std::int16_t>(remainder));
    return Variant::i4(remainder);
}

Variant varCmpEq(Variant left, Variant right) {
    return Variant::boolean(number(left).value == number(right).value);
}

Variant varAnd(Variant left, Variant right) {
    const Number a = number(left), b = number(right);
    const std::int32_t bits = toI4(a) & toI4(b);
    if (left.type() == VT_BOOL && right.type() == VT_BOOL) {
        Variant r;
        r.vt = VT_BOOL;
        r.boolVal = static_cast<std::int16_t>(bits);
        return r;
    }
    if (a.narrow && b.narrow) return Variant::i2(static_cast<std::int16_t>(bits));
    return Variant::i4(bits);
}

bool boolVarNull(Variant value) { return number(value).value != 0; }

bool varForNext(Variant& counter, const Variant& endTemp, const Variant& stepTemp) {
    if (stopRequested()) throw Stopped();
    const Number c = number(counter), s = number(stepTemp);
    if (c.integer && s.integer) {
        const std::int64_t next = integerValue(c) + integerValue(s);
        if (next == integerValue(c)) vbaErrorOverflow();  // a step of 0 would never end
        counter = integerCounter(next, counter.type());
    } else {
        const double next = stored(c.value + s.value);
        // A step too small for the counter's magnitude (or 0) would loop for ever.
        if (next == c.value || !isFinite(next)) vbaErrorOverflow();
        counter = Variant::r8(next);
    }
    return within(counter, endTemp, stepTemp);
}

}  // namespace detail

}  // namespace forms
