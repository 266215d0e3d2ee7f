// Narrowing, arithmetic, remainder, comparison, And and For stepping on tagged values.
#include "forms/operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/error.h"

namespace {

using namespace forms;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr std::uint16_t kReservedI2 = VT_I2 | VT_RESERVED;

Variant empty() { return Variant(); }

// "R8 2.5", "I2 3", "0x8002 0": how test names show an operand.
std::string describe(const Variant& v) {
    std::ostringstream out;
    out << std::setprecision(17);
    switch (v.vt) {
        case VT_EMPTY:
            return "Empty";
        case VT_I2:
            out << "I2 ";
            break;
        case VT_I4:
            out << "I4 ";
            break;
        case VT_R4:
            out << "R4 ";
            break;
        case VT_R8:
            out << "R8 ";
            break;
        case VT_BOOL:
            out << "Bool ";
            break;
        default:
            out << "0x" << std::hex << v.vt << std::dec << ' ';
    }
    out << numericValue(v);
    return out.str();
}

// The run-time error number a call raises, 0 when it raises none.
template <class F>
int errorOf(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// A result: its type and value, or the error number.
struct Outcome {
    std::uint16_t vt = VT_EMPTY;
    double value = 0;
    int error = 0;
};

Outcome is(std::uint16_t vt, double value) { return {vt, value, 0}; }
Outcome fails(int error) { return {VT_EMPTY, 0, error}; }

template <class Op>
void expectOutcome(Op op, const Variant& left, const Variant& right, const Outcome& want) {
    std::optional<Variant> got;
    const int error = errorOf([&] { got = op(left, right); });
    EXPECT_EQ(error, want.error);
    if (want.error != 0 || !got) return;
    EXPECT_EQ(got->vt, want.vt);
    const double value = numericValue(*got);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(value, want.value);
}

TEST(RuntimeErrors, CarryTheirNumbersAndRussianMessages) {
    EXPECT_EQ(RuntimeError::overflow().number(), 6);
    EXPECT_EQ(RuntimeError::overflow().message(), "Переполнение");
    EXPECT_EQ(RuntimeError::divisionByZero().number(), 11);
    EXPECT_EQ(RuntimeError::divisionByZero().message(), "Деление на ноль");
    EXPECT_EQ(errorBoxText(RuntimeError::overflow()), "Ошибка 6: Переполнение");
    EXPECT_EQ(errorBoxText(RuntimeError::divisionByZero()), "Ошибка 11: Деление на ноль");
    EXPECT_EQ(errorOf([] { vbaErrorOverflow(); }), 6);
}

// ---- Narrowing to 16 bits

struct I2Case {
    double value;
    int expected;  // or the error number when `error`
    bool error = false;
};

void PrintTo(const I2Case& k, std::ostream* out) { *out << std::setprecision(17) << k.value; }

class FpI2 : public ::testing::TestWithParam<I2Case> {};

TEST_P(FpI2, RoundsHalvesToEvenWithinTheRange) {
    const I2Case& k = GetParam();
    std::int16_t fromDouble = 0, fromVariant = 0;
    const int e1 = errorOf([&] { fromDouble = vbaFpI2(k.value); });
    const int e2 = errorOf([&] { fromVariant = vbaI2Var(Variant::r8(k.value)); });
    EXPECT_EQ(e1, k.error ? k.expected : 0);
    EXPECT_EQ(e2, e1);
    if (!k.error) {
        EXPECT_EQ(fromDouble, k.expected);
        EXPECT_EQ(fromVariant, k.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FpI2,
    ::testing::Values(I2Case{0.5, 0}, I2Case{1.5, 2}, I2Case{2.5, 2}, I2Case{-0.5, 0},
                      I2Case{-1.5, -2}, I2Case{-2.5, -2}, I2Case{0.49999999999999994, 0},
                      I2Case{2.5000000000000004, 3}, I2Case{-7.6, -8}, I2Case{32767.4, 32767},
                      I2Case{32767.5, 6, true}, I2Case{32768, 6, true}, I2Case{-32768.5, -32768},
                      I2Case{-32768.50000000001, 6, true}, I2Case{-32769, 6, true},
                      I2Case{1e300, 6, true}, I2Case{kNaN, 6, true}));

TEST(I2Var, ReadsEveryNumberType) {
    EXPECT_EQ(vbaI2Var(Variant::i2(-7)), -7);
    EXPECT_EQ(vbaI2Var(Variant::i2(9, kReservedI2)), 9);
    EXPECT_EQ(vbaI2Var(Variant::i4(-32768)), -32768);
    EXPECT_EQ(errorOf([] { vbaI2Var(Variant::i4(32768)); }), 6);
    EXPECT_EQ(vbaI2Var(Variant::boolean(true)), -1);
    EXPECT_EQ(vbaI2Var(empty()), 0);
    EXPECT_EQ(vbaI2Var(Variant::r4(2.5f)), 2);
    EXPECT_EQ(errorOf([] { vbaI2Var(Variant::r4(40000.f)); }), 6);
}

// ---- Products, differences, quotients

struct ArithmeticCase {
    Variant left, right;
    Outcome product, difference, quotient;
};

void PrintTo(const ArithmeticCase& k, std::ostream* out) {
    *out << describe(k.left) << ", " << describe(k.right);
}

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, MulSubDiv) {
    const ArithmeticCase& k = GetParam();
    expectOutcome(vbaVarMul, k.left, k.right, k.product);
    expectOutcome(vbaVarSub, k.left, k.right, k.difference);
    expectOutcome(vbaVarDiv, k.left, k.right, k.quotient);
}

INSTANTIATE_TEST_SUITE_P(
    Operands, Arithmetic,
    ::testing::Values(
        // A double operand makes a double, whatever the values.
        ArithmeticCase{Variant::r8(3), Variant::i2(2), is(VT_R8, 6), is(VT_R8, 1), is(VT_R8, 1.5)},
        ArithmeticCase{Variant::i2(7), Variant::r8(0.5), is(VT_R8, 3.5), is(VT_R8, 6.5),
                       is(VT_R8, 14)},
        ArithmeticCase{Variant::r8(-1.5), Variant::r8(2), is(VT_R8, -3), is(VT_R8, -3.5),
                       is(VT_R8, -0.75)},
        ArithmeticCase{Variant::r4(0.5f), Variant::i2(3), is(VT_R8, 1.5), is(VT_R8, -2.5),
                       is(VT_R8, 0.5 / 3)},
        // Integers give the exact result in the narrowest type that holds it.
        ArithmeticCase{Variant::i2(200), Variant::i2(100), is(VT_I2, 20000), is(VT_I2, 100),
                       is(VT_R8, 2)},
        ArithmeticCase{Variant::i2(200), Variant::i2(200), is(VT_I4, 40000), is(VT_I2, 0),
                       is(VT_R8, 1)},
        ArithmeticCase{Variant::i2(-32768), Variant::i2(1), is(VT_I2, -32768), is(VT_I4, -32769),
                       is(VT_R8, -32768)},
        ArithmeticCase{Variant::i4(65536), Variant::i4(65536), is(VT_R8, 4294967296.0),
                       is(VT_I2, 0), is(VT_R8, 1)},
        ArithmeticCase{Variant::i4(-2147483647 - 1), Variant::i4(1), is(VT_I4, -2147483648.0),
                       is(VT_R8, -2147483649.0), is(VT_R8, -2147483648.0)},
        ArithmeticCase{Variant::i4(3), Variant::i4(-4), is(VT_I2, -12), is(VT_I2, 7),
                       is(VT_R8, -0.75)},
        // Booleans, Empty and the reserved flag are plain numbers.
        ArithmeticCase{Variant::boolean(true), Variant::i2(5), is(VT_I2, -5), is(VT_I2, -6),
                       is(VT_R8, -0.2)},
        ArithmeticCase{empty(), Variant::r8(4), is(VT_R8, 0), is(VT_R8, -4), is(VT_R8, 0)},
        ArithmeticCase{Variant::i2(6, kReservedI2), Variant::i2(4), is(VT_I2, 24), is(VT_I2, 2),
                       is(VT_R8, 1.5)},
        // A zero divisor: 0 / 0 is an overflow, anything else over 0 a division by zero.
        ArithmeticCase{Variant::r8(0), Variant::r8(0), is(VT_R8, 0), is(VT_R8, 0), fails(6)},
        ArithmeticCase{Variant::r8(1), Variant::i2(0), is(VT_R8, 0), is(VT_R8, 1), fails(11)},
        ArithmeticCase{Variant::r8(-2.5), Variant::r8(-0.0), is(VT_R8, 0), is(VT_R8, -2.5),
                       fails(11)},
        ArithmeticCase{Variant::i2(0), empty(), is(VT_I2, 0), is(VT_I2, 0), fails(6)},
        // Results beyond the double range are overflows, never infinities.
        ArithmeticCase{Variant::r8(1e200), Variant::r8(-1e200), fails(6), is(VT_R8, 2e200),
                       is(VT_R8, -1)},
        ArithmeticCase{Variant::r8(kMax), Variant::r8(-kMax), fails(6), fails(6), is(VT_R8, -1)},
        ArithmeticCase{Variant::r8(1e300), Variant::r8(1e-300), is(VT_R8, 1e300 * 1e-300),
                       is(VT_R8, 1e300), fails(6)},
        // A NaN operand never yields a NaN.
        ArithmeticCase{Variant::r8(kNaN), Variant::r8(1), fails(6), fails(6), fails(6)}));

// ---- Remainder

struct ModCase {
    Variant left, right;
    Outcome remainder;
};

void PrintTo(const ModCase& k, std::ostream* out) {
    *out << describe(k.left) << " Mod " << describe(k.right);
}

class Mod : public ::testing::TestWithParam<ModCase> {};

TEST_P(Mod, RoundsOperandsAndKeepsTheDividendsSign) {
    const ModCase& k = GetParam();
    expectOutcome(vbaVarMod, k.left, k.right, k.remainder);
}

INSTANTIATE_TEST_SUITE_P(
    Operands, Mod,
    ::testing::Values(ModCase{Variant::r8(-7), Variant::r8(3), is(VT_I4, -1)},
                      ModCase{Variant::r8(7), Variant::r8(-3), is(VT_I4, 1)},
                      ModCase{Variant::r8(-7), Variant::r8(-3), is(VT_I4, -1)},
                      ModCase{Variant::r8(5.5), Variant::r8(2), is(VT_I4, 0)},    // 6 Mod 2
                      ModCase{Variant::r8(4.5), Variant::r8(3), is(VT_I4, 1)},    // 4 Mod 3
                      ModCase{Variant::r8(-4.5), Variant::r8(3), is(VT_I4, -1)},  // -4 Mod 3
                      ModCase{Variant::r8(7), Variant::r8(2.5), is(VT_I4, 1)},    // 7 Mod 2
                      ModCase{Variant::r8(7), Variant::r8(1.5), is(VT_I4, 1)},    // 7 Mod 2
                      ModCase{Variant::r8(-2147483648.0), Variant::r8(-1), is(VT_I4, 0)},
                      ModCase{Variant::i4(-2147483647 - 1), Variant::i2(-1), is(VT_I4, 0)},
                      ModCase{Variant::r8(-2147483648.5), Variant::r8(3), is(VT_I4, -2)},
                      ModCase{Variant::r8(2147483647.4), Variant::r8(10), is(VT_I4, 7)},
                      // Out of the 32-bit range after rounding.
                      ModCase{Variant::r8(2147483647.5), Variant::r8(2), fails(6)},
                      ModCase{Variant::r8(1), Variant::r8(-2147483649.0), fails(6)},
                      ModCase{Variant::r8(kNaN), Variant::r8(2), fails(6)},
                      // Divisors that round to 0.
                      ModCase{Variant::r8(7), Variant::r8(0.5), fails(11)},
                      ModCase{Variant::r8(7), Variant::r8(-0.4), fails(11)},
                      ModCase{Variant::r8(0), Variant::r8(0), fails(11)},
                      ModCase{Variant::i2(3), empty(), fails(11)},
                      // 16-bit operands give a 16-bit remainder, any other a 32-bit one.
                      ModCase{Variant::i2(-7), Variant::i2(3, kReservedI2), is(VT_I2, -1)},
                      ModCase{Variant::boolean(true), Variant::i2(2), is(VT_I2, -1)},
                      ModCase{Variant::i2(7), Variant::i4(4), is(VT_I4, 3)},
                      ModCase{Variant::i2(7), Variant::r8(4), is(VT_I4, 3)}));

// ---- Comparison and logic

TEST(CmpEq, ComparesNumbersAcrossTypes) {
    const Variant zero = Variant::i2(0, kReservedI2);
    const struct {
        Variant left, right;
        bool equal;
    } cases[] = {
        {Variant::i4(0), zero, true},
        {Variant::i4(1), zero, false},
        {Variant::r8(0), zero, true},
        {Variant::r8(-0.0), Variant::r8(0), true},
        {Variant::r8(0.5), zero, false},
        {Variant::r8(kNaN), Variant::r8(kNaN), false},
        {Variant::i4(70000), Variant::r8(70000), true},
        {Variant::boolean(true), Variant::i2(-1), true},
        {empty(), zero, true},
    };
    for (const auto& k : cases) {
        const Variant got = vbaVarCmpEq(k.left, k.right);
        EXPECT_EQ(got.vt, VT_BOOL);
        EXPECT_EQ(got.boolVal, k.equal ? VARIANT_TRUE : VARIANT_FALSE)
            << numericValue(k.left) << " = " << numericValue(k.right);
    }
}

TEST(AndAndBoolVarNull, CombineTruthValues) {
    const Variant t = Variant::boolean(true), f = Variant::boolean(false);
    const Variant tt = vbaVarAnd(t, t), tf = vbaVarAnd(t, f), ft = vbaVarAnd(f, t);
    EXPECT_EQ(tt.vt, VT_BOOL);
    EXPECT_EQ(tt.boolVal, VARIANT_TRUE);
    EXPECT_EQ(tf.boolVal, VARIANT_FALSE);
    EXPECT_EQ(ft.boolVal, VARIANT_FALSE);
    EXPECT_TRUE(vbaBoolVarNull(tt));
    EXPECT_FALSE(vbaBoolVarNull(tf));
    // Any non-zero truth value is true.
    Variant odd = Variant::boolean(true);
    odd.boolVal = 1;
    EXPECT_TRUE(vbaBoolVarNull(odd));
    EXPECT_FALSE(vbaBoolVarNull(empty()));
    EXPECT_TRUE(vbaBoolVarNull(Variant::r8(0.25)));
    // Numbers combine bit by bit.
    const Variant bits = vbaVarAnd(Variant::i2(6), Variant::i2(3));
    EXPECT_EQ(bits.vt, VT_I2);
    EXPECT_EQ(bits.iVal, 2);
}

// ---- For loops

struct Loop {
    std::vector<double> values;  // the counter in every pass
    std::uint16_t counterType = VT_EMPTY;
    int error = 0;
};

Loop runLoop(const Variant& start, const Variant& end, const Variant& step, int maxPasses = 100) {
    Loop loop;
    Variant counter, endTemp, stepTemp;
    loop.error = errorOf([&] {
        for (bool more = vbaVarForInit(counter, endTemp, stepTemp, start, end, step);
             more && static_cast<int>(loop.values.size()) < maxPasses;
             more = vbaVarForNext(counter, endTemp, stepTemp)) {
            loop.values.push_back(numericValue(counter));
            loop.counterType = counter.vt;
        }
    });
    return loop;
}

struct LoopCase {
    Variant start, end, step;
    std::vector<double> values;
    std::uint16_t counterType;
};

void PrintTo(const LoopCase& k, std::ostream* out) {
    *out << describe(k.start) << " To " << describe(k.end) << " Step " << describe(k.step);
}

class ForLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ForLoop, VisitsTheseValues) {
    const LoopCase& k = GetParam();
    const Loop loop = runLoop(k.start, k.end, k.step);
    EXPECT_EQ(loop.error, 0);
    EXPECT_EQ(loop.values, k.values);
    if (!k.values.empty()) {
        EXPECT_EQ(loop.counterType, k.counterType);
    }
}

const Variant kOne = Variant::i2(1);

INSTANTIATE_TEST_SUITE_P(
    Ranges, ForLoop,
    ::testing::Values(
        // triquest's loops: double bounds, a 16-bit step.
        LoopCase{Variant::r8(-1), Variant::r8(2), kOne, {-1, 0, 1, 2}, VT_R8},
        LoopCase{Variant::r8(0.5), Variant::r8(3), kOne, {0.5, 1.5, 2.5}, VT_R8},
        LoopCase{Variant::r8(2), Variant::r8(2), kOne, {2}, VT_R8},
        LoopCase{Variant::r8(3), Variant::r8(1), kOne, {}, VT_R8},
        LoopCase{Variant::r8(0), Variant::r8(1), Variant::r8(0.25), {0, 0.25, 0.5, 0.75, 1}, VT_R8},
        // A negative step counts down to the end; the range the other way runs none.
        LoopCase{Variant::i2(3), Variant::i2(1), Variant::i2(-1), {3, 2, 1}, VT_I2},
        LoopCase{Variant::i2(1), Variant::i2(3), Variant::i2(-1), {}, VT_I2},
        LoopCase{Variant::r8(1), Variant::r8(-0.5), Variant::r8(-0.75), {1, 0.25, -0.5}, VT_R8},
        // The counter takes the widest type of the three.
        LoopCase{Variant::i2(1), Variant::i4(3), kOne, {1, 2, 3}, VT_I4},
        LoopCase{Variant::i2(1), Variant::i2(2), Variant::r8(1), {1, 2}, VT_R8},
        // Reaching the end of the counter's type ends the loop cleanly.
        LoopCase{Variant::i2(32766), Variant::i2(32767), kOne, {32766, 32767}, VT_I2},
        LoopCase{Variant::i4(-2147483647),
                 Variant::i4(-2147483647 - 1),
                 Variant::i2(-1),
                 {-2147483647, -2147483648.0},
                 VT_I4}));

TEST(ForLoopEnd, IsCapturedAtInit) {
    Variant counter, endTemp, stepTemp;
    Variant end = Variant::r8(2);
    ASSERT_TRUE(vbaVarForInit(counter, endTemp, stepTemp, Variant::r8(1), end, kOne));
    end = Variant::r8(100);
    EXPECT_TRUE(vbaVarForNext(counter, endTemp, stepTemp));
    EXPECT_FALSE(vbaVarForNext(counter, endTemp, stepTemp));
    EXPECT_EQ(counter.dblVal, 3);
}

TEST(ForLoopEnd, StallingCounterIsAnOverflowNotAnEndlessLoop) {
    const double big = 9007199254740992.0;  // 2^53: adding 1 no longer changes it
    const Loop loop = runLoop(Variant::r8(big - 2), Variant::r8(big + 100), kOne);
    EXPECT_EQ(loop.error, 6);
    EXPECT_EQ(loop.values, (std::vector<double>{big - 2, big - 1, big}));

    EXPECT_EQ(runLoop(Variant::r8(-big), Variant::r8(-big - 100), Variant::i2(-1)).error, 6);
    EXPECT_EQ(runLoop(Variant::r8(1), Variant::r8(2), Variant::r8(0)).error, 6);
    EXPECT_EQ(runLoop(Variant::i2(1), Variant::i2(2), Variant::i2(0)).error, 6);
    EXPECT_EQ(runLoop(Variant::r8(0), Variant::r8(kMax), Variant::r8(kMax)).error, 6);
}

TEST(ForLoopStop, EndsTheLoopAtItsNextStep) {
    Variant counter, endTemp, stepTemp;
    ASSERT_TRUE(vbaVarForInit(counter, endTemp, stepTemp, Variant::r8(0), Variant::r8(10), kOne));
    requestStop();
    EXPECT_TRUE(stopRequested());
    EXPECT_THROW(vbaVarForNext(counter, endTemp, stepTemp), Stopped);
    EXPECT_EQ(counter.dblVal, 0);
    // The same for a counter off the double fast path.
    ASSERT_TRUE(vbaVarForInit(counter, endTemp, stepTemp, kOne, Variant::i2(5), kOne));
    EXPECT_THROW(vbaVarForNext(counter, endTemp, stepTemp), Stopped);
    clearStopRequest();
    EXPECT_FALSE(stopRequested());
    EXPECT_TRUE(vbaVarForNext(counter, endTemp, stepTemp));
    EXPECT_EQ(counter.iVal, 2);
}

}  // namespace
