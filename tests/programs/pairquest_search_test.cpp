// The two-unknown search and the clear action on formpair2.
#include <gtest/gtest.h>

#include <string>

#include "forms/error.h"
#include "pairquest/handlers.h"
#include "stored_form.h"

namespace {

using forms::RuntimeError;
using testing_forms::text;
using testing_forms::type;

class PairSearch : public ::testing::Test {
protected:
    void search(const char* a, const char* b, const char* c, const char* lo, const char* hi) {
        type(*form, {{"ta", a}, {"tb", b}, {"tc", c}, {"tx1", lo}, {"tx2", hi}});
        window.rezyltClick();
    }
    // Runs the search and returns the number of the run-time error it raised (0: none).
    int searchError(const char* a, const char* b, const char* c, const char* lo, const char* hi) {
        try {
            search(a, b, c, lo, hi);
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    }
    std::string r() const { return text(*form, "r"); }

    std::unique_ptr<forms::Form> form = testing_forms::loadStoredForm("formpair2");
    pairquest::Formpair2 window{*form};
};

TEST_F(PairSearch, AppendsEveryPositiveWholeYInAscendingX) {
    search("-1", "-1", "-3", "0", "5");
    EXPECT_EQ(r(), "(0,3)  (1,2)  (2,1)  ");
    EXPECT_EQ(text(*form, "tx"), "2");
    EXPECT_EQ(text(*form, "ty"), "1");
    EXPECT_EQ(window.x, 6);  // one past the limit
    EXPECT_EQ(window.y, -2.0);  // the quotient of the last x tried
}

struct RangeCase {
    const char *a, *b, *c, *lo, *hi;
    const char* entries;
};

class PairRanges : public PairSearch, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PairRanges, GiveExactlyTheseEntries) {
    const RangeCase& k = GetParam();
    EXPECT_EQ(searchError(k.a, k.b, k.c, k.lo, k.hi), 0);
    EXPECT_EQ(r(), k.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairRanges,
    ::testing::Values(
        // Equal 16-bit bounds run the body once, also when the typed bounds differ.
        RangeCase{"0", "1", "4", "2.5", "2.4", "(2,4)  "},
        // Fractional bounds: 1.5 -> 2 and 3.5 -> 4 (halves to even).
        RangeCase{"0", "1", "4", "1.5", "3.5", "(2,4)  (3,4)  (4,4)  "},
        // The range may end at the largest 16-bit value: its eight entries, no overflow.
        RangeCase{"0", "1", "1", "32760", "32767",
                  "(32760,1)  (32761,1)  (32762,1)  (32763,1)  (32764,1)  (32765,1)  "
                  "(32766,1)  (32767,1)  "},
        // y = 0 passes the remainder test but is not positive.
        RangeCase{"1", "1", "0", "0", "0", ""},
        // y = 2.5: the remainder is not 0.
        RangeCase{"0", "2", "5", "0", "3", ""},
        // y = 2.5 with a remainder of 0 (2.5 Mod 1 rounds to 2 Mod 1): y is not whole.
        RangeCase{"0", "1", "2.5", "0", "3", ""},
        RangeCase{"0.5", "1", "0", "-3", "-1", "(-2,1)  "},
        // Beyond 2^24 a single would round y; the double keeps it exact.
        RangeCase{"0", "1", "33554433", "0", "0", "(0,33554433)  "},
        // Empty boxes read as 0: 0*x + 1*y = 0 has no positive y.
        RangeCase{"", "1", "", "", "", ""},
        // Spaces and text after the number are the runtime's conversion, not a refusal.
        RangeCase{" 1 ", "1 and more", "&H3", "0", "1", "(0,3)  (1,2)  "}));

TEST_F(PairSearch, ReversedRangeDividesNothing) {
    type(*form, {{"r", "kept"}});
    window.y = 7.0;
    EXPECT_EQ(searchError("1", "0", "1", "5", "0"), 0);  // b = 0 is never used
    EXPECT_EQ(r(), "kept");
    EXPECT_EQ(text(*form, "tx"), "Text1");
    EXPECT_EQ(text(*form, "ty"), "Text1");
    EXPECT_EQ(window.x, 5);
    EXPECT_EQ(window.y, 7.0);
}

TEST_F(PairSearch, FullRangeFindsAll65536) {
    EXPECT_EQ(searchError("0", "1", "1", "-32768", "32767"), 0);
    const std::string all = r();
    EXPECT_EQ(all.substr(0, 18), "(-32768,1)  (-3276");
    EXPECT_EQ(all.substr(all.size() - 11), "(32767,1)  ");
    std::size_t entries = 0;
    for (char ch : all) entries += ch == '(';
    EXPECT_EQ(entries, 65536u);
    EXPECT_EQ(window.x, 32767);
}

TEST_F(PairSearch, ZeroDivisorRaisesBeforeAnythingIsAppended) {
    window.y = 7.0;
    EXPECT_EQ(searchError("1", "0", "5", "0", "3"), forms::kErrDivisionByZero);
    EXPECT_EQ(r(), "");
    EXPECT_EQ(window.y, 7.0);
    EXPECT_EQ(window.x, 0);
    // 0 / 0 is an overflow, not a division by zero.
    EXPECT_EQ(searchError("0", "0", "0", "0", "3"), forms::kErrOverflow);
}

TEST_F(PairSearch, RemainderByADivisorRoundingToZeroRaises) {
    // 1 / 0.4 divides, but 0.4 rounds to 0 for the remainder.
    EXPECT_EQ(searchError("0", "0.4", "1", "0", "0"), forms::kErrDivisionByZero);
    EXPECT_EQ(window.y, 2.5);  // y already holds the quotient of the current x
}

TEST_F(PairSearch, ErrorsLeaveEarlierEntriesAndVariablesAsTheFailureFoundThem) {
    search("-1", "-1", "-3", "0", "5");
    const std::string before = r();

    // Step 1: the conversion of tb overflows; a is new, b and the later ones are old.
    EXPECT_EQ(searchError("9", "1e400", "7", "8", "9"), forms::kErrOverflow);
    EXPECT_EQ(window.a.dblVal, 9.0);
    EXPECT_EQ(window.b.dblVal, -1.0);
    EXPECT_EQ(window.c.dblVal, -3.0);
    EXPECT_EQ(window.rangeMin.dblVal, 0.0);
    EXPECT_EQ(window.rangeMax.dblVal, 5.0);
    EXPECT_EQ(window.x, 6);

    // Step 2: the upper bound does not fit 16 bits; every input is new, x is unchanged.
    EXPECT_EQ(searchError("0", "1", "1", "0", "32768"), forms::kErrOverflow);
    EXPECT_EQ(window.rangeMax.dblVal, 32768.0);
    EXPECT_EQ(window.x, 6);
    // The lower bound is converted after the upper one.
    EXPECT_EQ(searchError("0", "1", "1", "-32769", "0"), forms::kErrOverflow);
    EXPECT_EQ(window.x, 6);

    EXPECT_EQ(r(), before);
    EXPECT_EQ(text(*form, "tx"), "2");
}

TEST_F(PairSearch, EntriesAccumulateUntilCleared) {
    type(*form, {{"r", "typed "}});
    search("0", "1", "1", "0", "0");
    search("0", "1", "2", "5", "5");
    EXPECT_EQ(r(), "typed (0,1)  (5,2)  ");

    window.command1Click();
    EXPECT_EQ(r(), "");
    EXPECT_EQ(text(*form, "tx"), "5");  // the clear action touches only r
    EXPECT_EQ(text(*form, "ty"), "2");
    window.command1Click();
    EXPECT_EQ(r(), "");

    search("0", "1", "3", "1", "1");
    EXPECT_EQ(r(), "(1,3)  ");
}

TEST_F(PairSearch, ClearBeforeAnySearchLeavesTheScratchBoxes) {
    window.command1Click();
    EXPECT_EQ(r(), "");
    EXPECT_EQ(text(*form, "tx"), "Text1");
    EXPECT_EQ(text(*form, "ty"), "Text1");
}

TEST_F(PairSearch, ADifferenceBeyond32BitsOverflowsInTheRemainder) {
    // y = 10^15 divides, but the remainder takes its operands as 32-bit integers.
    EXPECT_EQ(searchError("0", "1", "1e15", "0", "0"), forms::kErrOverflow);
    EXPECT_EQ(window.y, 1e15);
    EXPECT_EQ(r(), "");
}

}  // namespace
