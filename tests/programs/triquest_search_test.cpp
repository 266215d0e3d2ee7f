// The three-unknown search and the clear action on Form1.
#include <gtest/gtest.h>

#include <string>

#include "forms/error.h"
#include "triquest/handlers.h"
#include "stored_form.h"

namespace {

using forms::RuntimeError;
using testing_forms::text;
using testing_forms::type;

class TriSearch : public ::testing::Test {
protected:
    void search(const char* a, const char* b, const char* c, const char* d, const char* lo,
                const char* hi) {
        type(*form, {{"ta", a}, {"tb", b}, {"tc", c}, {"td", d}, {"tx1", lo}, {"tx2", hi}});
        window.rezyltClick();
    }
    int searchError(const char* a, const char* b, const char* c, const char* d, const char* lo,
                    const char* hi) {
        try {
            search(a, b, c, d, lo, hi);
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    }
    std::string r() const { return text(*form, "r"); }

    std::unique_ptr<forms::Form> form = testing_forms::loadStoredForm("Form1");
    triquest::Form1 window{*form};
};

struct TriCase {
    const char *a, *b, *c, *d, *lo, *hi;
    const char* entries;
};

class TriRanges : public TriSearch, public ::testing::WithParamInterface<TriCase> {};

TEST_P(TriRanges, GiveExactlyTheseEntries) {
    const TriCase& k = GetParam();
    EXPECT_EQ(searchError(k.a, k.b, k.c, k.d, k.lo, k.hi), 0);
    EXPECT_EQ(r(), k.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriRanges,
    ::testing::Values(
        // z outer, y inner; entries read x, y, z.
        TriCase{"1", "1", "1", "3", "0", "1", "(3,0,0)  (2,1,0)  (2,0,1)  (1,1,1)  "},
        // x = 0 is not positive.
        TriCase{"1", "1", "1", "2", "1", "1", ""},
        // y and z may be zero or negative.
        TriCase{"1", "1", "1", "0", "-1", "0", "(2,-1,-1)  (1,0,-1)  (1,-1,0)  "},
        // b = c = 0: x is d / a for every pair.
        TriCase{"1", "0", "0", "5", "1", "2", "(5,1,1)  (5,2,1)  (5,1,2)  (5,2,2)  "},
        // Equal bounds: one pair.
        TriCase{"1", "0", "0", "5", "2", "2", "(5,2,2)  "},
        // Fractional bounds reach the loops unrounded: y and z are never whole.
        TriCase{"1", "0", "0", "5", "0.5", "2.5", ""},
        // d is the 16-bit value of its number: 4.5 -> 4.
        TriCase{"1", "0", "0", "4.5", "1", "1", "(4,1,1)  "},
        // A fractional a: the remainder takes a = 2.5 as 2 (halves to even).
        TriCase{"2.5", "0", "0", "10", "0", "0", "(4,0,0)  "},
        // x = 4 / 2.5 = 1.6 with 4 Mod 2 = 0: x is not whole.
        TriCase{"2.5", "0", "0", "4", "0", "0", ""},
        // Beyond 2^24 a single would round x; the double keeps it exact.
        TriCase{"1", "-1", "0", "1", "16777220", "16777220", "(16777221,16777220,16777220)  "},
        // Empty boxes read as 0.
        TriCase{"1", "", "", "", "", "", ""}));

TEST_F(TriSearch, ReversedRangeDividesNothing) {
    window.x = 7.0;
    EXPECT_EQ(searchError("0", "2", "3", "4", "1", "0"), 0);  // a = 0 is never used
    EXPECT_EQ(r(), "");
    EXPECT_EQ(window.x, 7.0);
    EXPECT_EQ(window.y.vt, forms::VT_EMPTY);
    EXPECT_EQ(text(*form, "tx"), "Text1");
    EXPECT_EQ(window.b.dblVal, 2.0);
    EXPECT_EQ(window.d, 4);
    EXPECT_EQ(window.rangeMax.dblVal, 0.0);
}

TEST_F(TriSearch, ZeroAWithARangeRaisesBeforeAnythingIsAppended) {
    window.x = 7.0;
    EXPECT_EQ(searchError("0", "1", "1", "3", "0", "1"), forms::kErrDivisionByZero);
    EXPECT_EQ(r(), "");
    EXPECT_EQ(window.x, 7.0);
    EXPECT_EQ(searchError("0", "0", "0", "0", "0", "1"), forms::kErrOverflow);  // 0 / 0
}

TEST_F(TriSearch, TheRemainderIsTakenAlsoWhereXIsNotPositive) {
    // x = -1 / 0.4 is negative, yet 0.4 rounds to 0 for the remainder and raises.
    EXPECT_EQ(searchError("0.4", "0", "0", "-1", "0", "0"), forms::kErrDivisionByZero);
    EXPECT_EQ(window.x, -2.5);
    EXPECT_EQ(r(), "");
}

TEST_F(TriSearch, DOutside16BitsKeepsThePreviousDAndBounds) {
    search("1", "1", "1", "3", "0", "1");
    const std::string before = r();
    EXPECT_EQ(searchError("2", "3", "4", "40000", "5", "6"), forms::kErrOverflow);
    EXPECT_EQ(window.a.dblVal, 2.0);
    EXPECT_EQ(window.b.dblVal, 3.0);
    EXPECT_EQ(window.c.dblVal, 4.0);
    EXPECT_EQ(window.d, 3);
    EXPECT_EQ(window.rangeMin.dblVal, 0.0);
    EXPECT_EQ(window.rangeMax.dblVal, 1.0);
    EXPECT_EQ(r(), before);
}

TEST_F(TriSearch, ARangeBeyondTwoToThe53EndsWithOverflowNotForever) {
    // At 2^53 a step of 1 no longer moves a double counter.
    EXPECT_EQ(searchError("1", "0", "0", "1", "9007199254740992", "9007199254740994"),
              forms::kErrOverflow);
    EXPECT_EQ(r(), "(1,9.00719925474099E+15,9.00719925474099E+15)  ");
}

TEST_F(TriSearch, StateAfterASearchThatRanToItsEnd) {
    search("1", "1", "1", "3", "0", "1");
    EXPECT_EQ(window.x, 1.0);  // the quotient of the last pair
    EXPECT_EQ(window.y.type(), forms::VT_R8);
    EXPECT_EQ(window.y.dblVal, 2.0);  // one step past the end
    EXPECT_EQ(text(*form, "tx"), "1");
    EXPECT_EQ(text(*form, "ty"), "1");
    EXPECT_EQ(text(*form, "tz"), "1");
}

TEST_F(TriSearch, EntriesAccumulateUntilCleared) {
    type(*form, {{"r", "typed "}});
    search("1", "0", "0", "5", "1", "1");
    search("1", "0", "0", "6", "2", "2");
    EXPECT_EQ(r(), "typed (5,1,1)  (6,2,2)  ");
    window.command1Click();
    EXPECT_EQ(r(), "");
    EXPECT_EQ(text(*form, "tz"), "2");
    search("1", "0", "0", "7", "3", "3");
    EXPECT_EQ(r(), "(7,3,3)  ");
}

}  // namespace
