// The runtime's operations on tagged values: narrowing, arithmetic, remainder, comparison,
// And, and For-loop stepping. Each raises RuntimeError under the runtime's rules.
#pragma once

#include <cstdint>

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

}  // namespace forms
