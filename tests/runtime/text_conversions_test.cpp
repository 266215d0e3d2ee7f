// Text to number and number to text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "forms/error.h"
#include "forms/text.h"

namespace {

using namespace forms;

// ---- Text to number

struct ValCase {
    const char16_t* text;
    double value;
    int error = 0;
};

// Test names show the text, with anything outside printable ASCII as \uXXXX.
void PrintTo(const ValCase& k, std::ostream* out) {
    *out << '[';
    for (const char16_t* p = k.text; *p; ++p) {
        if (*p > 0x20 && *p < 0x7F) {
            *out << static_cast<char>(*p);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(*p));
            *out << escaped;
        }
    }
    *out << ']';
}

class Val : public ::testing::TestWithParam<ValCase> {};

TEST_P(Val, ReadsTheLongestNumericPrefix) {
    const ValCase& k = GetParam();
    SCOPED_TRACE(String(k.text).toUtf8());
    double got = -12345;
    int error = 0;
    try {
        got = rtcR8ValFromBstr(String(k.text));
    } catch (const RuntimeError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, k.error);
    if (k.error == 0) {
        EXPECT_EQ(got, k.value);
        if (got == 0) {
            EXPECT_FALSE(std::signbit(got));  // a zero result is +0
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, Val,
    ::testing::Values(
        ValCase{u" 2 45 7", 2457}, ValCase{u"24 and 57", 24}, ValCase{u"1.5e3.2", 1500},
        ValCase{u"1d2", 100}, ValCase{u"1D+2", 100}, ValCase{u"3,7", 3}, ValCase{u"0.5", 0.5},
        ValCase{u".5", 0.5}, ValCase{u"5.", 5}, ValCase{u"+7", 7}, ValCase{u"\t1\n2", 12},
        ValCase{u"1 . 2 5 e - 1", 0.125}, ValCase{u"007", 7},
        // Only blanks, tabs and line feeds are taken out.
        ValCase{u"1\r2", 1}, ValCase{u"1\u00A02", 1}, ValCase{u"1\v2", 1}, ValCase{u"\uFF11", 0},
        // An exponent marker without digits ends the number before it.
        ValCase{u"1e", 1}, ValCase{u"1e+", 1}, ValCase{u"1E-x", 1}, ValCase{u"2D", 2},
        ValCase{u"2ee5", 2}, ValCase{u"3e+-1", 3},
        // No numeric prefix.
        ValCase{u"", 0}, ValCase{u"abc", 0}, ValCase{u"-", 0}, ValCase{u".", 0}, ValCase{u"--1", 0},
        ValCase{u"+-1", 0}, ValCase{u",5", 0}, ValCase{u"e5", 0}, ValCase{u"   ", 0},
        // Zero is +0; below the smallest double is 0; beyond the largest is an overflow.
        ValCase{u"-0", 0}, ValCase{u"-0.0e5", 0}, ValCase{u"1e-400", 0}, ValCase{u"-1e-400", 0},
        ValCase{u"0e999999999999999999", 0}, ValCase{u"4.9e-324", 4.9406564584124654e-324},
        ValCase{u"1.7976931348623157e308", std::numeric_limits<double>::max()},
        ValCase{u"1e400", 0, 6}, ValCase{u"-1e400", 0, 6}, ValCase{u"1.8e308", 0, 6},
        ValCase{u"1e99999999999999999999", 0, 6},
        ValCase{u"0.000000000000000000000000000000000000001e39", 1},
        ValCase{u"1000000000000000000000000000000000000000e-39", 1},
        // Nearest double of a long digit string.
        ValCase{u"9007199254740993", 9007199254740992.0},
        ValCase{u"9007199254740993.0000000000000000001", 9007199254740994.0}));

INSTANTIATE_TEST_SUITE_P(
    HexAndOctal, Val,
    ::testing::Values(ValCase{u"&HFFFF", -1}, ValCase{u"&H8000", -32768}, ValCase{u"&H7FFF", 32767},
                      ValCase{u"&hff", 255}, ValCase{u"&HFFFFFFFF", -1}, ValCase{u"&H10000", 65536},
                      ValCase{u"&H80000000", -2147483648.0}, ValCase{u"&H0000FFFF", -1},
                      ValCase{u"&H000000000010", 16}, ValCase{u"&H100000000", 0, 6},
                      ValCase{u"&HFFFFFFFFFFFFFFFFFFFF", 0, 6}, ValCase{u"& H 1 F", 31},
                      ValCase{u"&H1G", 1}, ValCase{u"&H", 0}, ValCase{u"&HG", 0},
                      ValCase{u"&O177777", -1}, ValCase{u"&O100000", -32768},
                      ValCase{u"&O77777", 32767}, ValCase{u"&O200000", 65536},
                      ValCase{u"&O37777777777", -1}, ValCase{u"&O20000000000", -2147483648.0},
                      ValCase{u"&O40000000000", 0, 6}, ValCase{u"&o17", 15}, ValCase{u"&O8", 0},
                      ValCase{u"&O78", 7}, ValCase{u"&", 0}, ValCase{u"&X1", 0},
                      ValCase{u"-&H1", 0}));

TEST(Val, NegativeNumbers) {
    EXPECT_EQ(rtcR8ValFromBstr(String(u"-.5")), -0.5);
    EXPECT_EQ(rtcR8ValFromBstr(String(u"- 1 2")), -12);
    EXPECT_EQ(rtcR8ValFromBstr(String(u"-2.5E-3x")), -0.0025);
}

// ---- Number to text

class NumberText : public ::testing::Test {
  protected:
    void TearDown() override { setDecimalSeparator(u'.'); }

    static std::string text(double v) { return vbaStrVarVal(Variant::r8(v)).toUtf8(); }
};

TEST_F(NumberText, DoublesUnderACommaSeparator) {
    setDecimalSeparator(u',');
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2,5"},
        {-0.25, "-0,25"},
        {0.00001, "0,00001"},
        {0.000001, "1E-06"},
        {-0.0000015, "-1,5E-06"},
        {33554433, "33554433"},
        {123456789012345, "123456789012345"},
        {-999999999999999, "-999999999999999"},
        {1234567890123456, "1,23456789012346E+15"},
        {999999999999999.5, "1E+15"},  // rounding carries into the exponent
        {1e15, "1E+15"},
        {1e300, "1E+300"},
        {1.5e-300, "1,5E-300"},
        {4.9406564584124654e-324, "4,94065645841247E-324"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {-2.0 / 3, "-0,666666666666667"},
        {100, "100"},
        {-32768, "-32768"},
        {16777217, "16777217"},
        {0.0, "0"},
        {-0.0, "0"},
    };
    for (const auto& k : cases) EXPECT_EQ(text(k.value), k.text) << k.value;
}

TEST_F(NumberText, DoublesUnderAPointSeparator) {
    EXPECT_EQ(decimalSeparator(), u'.');
    EXPECT_EQ(text(2.5), "2.5");
    EXPECT_EQ(text(-0.00001), "-0.00001");
    EXPECT_EQ(text(1234567890123456), "1.23456789012346E+15");
    EXPECT_EQ(text(123.456), "123.456");
}

TEST_F(NumberText, IntegersAndOtherTypes) {
    setDecimalSeparator(u',');
    EXPECT_EQ(vbaStrI2(-32768).toUtf8(), "-32768");
    EXPECT_EQ(vbaStrI2(32767).toUtf8(), "32767");
    EXPECT_EQ(vbaStrI2(0).toUtf8(), "0");
    EXPECT_EQ(vbaStrVarVal(Variant::i2(-5)).toUtf8(), "-5");
    EXPECT_EQ(vbaStrVarVal(Variant::i2(42, VT_I2 | VT_RESERVED)).toUtf8(), "42");
    EXPECT_EQ(vbaStrVarVal(Variant::i4(-2147483647 - 1)).toUtf8(), "-2147483648");
    EXPECT_EQ(vbaStrVarVal(Variant::boolean(true)).toUtf8(), "-1");
    EXPECT_EQ(vbaStrVarVal(Variant::boolean(false)).toUtf8(), "0");
    EXPECT_EQ(vbaStrVarVal(Variant()).toUtf8(), "");
    // Singles keep 7 significant digits.
    EXPECT_EQ(vbaStrVarVal(Variant::r4(0.1f)).toUtf8(), "0,1");
    EXPECT_EQ(vbaStrVarVal(Variant::r4(2.5f)).toUtf8(), "2,5");
    EXPECT_EQ(vbaStrVarVal(Variant::r4(9999999.f)).toUtf8(), "9999999");
    EXPECT_EQ(vbaStrVarVal(Variant::r4(1e7f)).toUtf8(), "1E+07");
    EXPECT_EQ(vbaStrVarVal(Variant::r4(16777216.f)).toUtf8(), "1,677722E+07");
}

TEST_F(NumberText, TextReadsBackAsTheSameNumber) {
    for (double v : {2457.0, -0.5, 1e-7, 123456789012345.0, 1.5e300, -32768.0}) {
        const String t = vbaStrVarVal(Variant::r8(v));
        EXPECT_EQ(rtcR8ValFromBstr(t), v) << t.toUtf8();
    }
}

}  // namespace
