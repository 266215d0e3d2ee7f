// String: UTF-8 conversion, concatenation, and appending in place onto a shared buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "forms/text.h"

namespace {

using forms::String;
using forms::vbaStrCat;

TEST(StringUtf8, RoundTripsEveryPlane) {
    const std::string text = "Решить! (x,y)  \xF0\x9F\x98\x80 \xE2\x82\xAC";
    const String s = String::fromUtf8(text);
    EXPECT_EQ(s.view(), u"Решить! (x,y)  \U0001F600 €");
    EXPECT_EQ(s.size(), 19u);  // the emoji takes two UTF-16 units
    EXPECT_EQ(s.toUtf8(), text);
    EXPECT_TRUE(String::fromUtf8("").empty());
}

TEST(StringUtf8, MalformedInputBecomesReplacementCharacters) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},  // cut short at the end
        {"\xE2\x82"
         "A",
         u"\uFFFD"
         "A"},                                              // cut short before another character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\x80z", u"\uFFFDz"},                              // a stray continuation byte
        {"\xF0\x9F\x98", u"\uFFFD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& k : cases) EXPECT_EQ(String::fromUtf8(k.utf8).view(), k.utf16);
    // Lone surrogates go out as U+FFFD.
    EXPECT_EQ(String(u"\xD800x").toUtf8(), "\xEF\xBF\xBDx");
    EXPECT_EQ(String(u"x\xDC00").toUtf8(), "x\xEF\xBF\xBD");
}

TEST(StringCat, JoinsAndTreatsEmptySidesAsNothing) {
    const String ab(u"ab");
    EXPECT_EQ(vbaStrCat(ab, u"cd").view(), u"abcd");
    EXPECT_EQ(vbaStrCat(String(), ab).view().data(), ab.view().data());
    EXPECT_EQ(vbaStrCat(ab, String()).view().data(), ab.view().data());
    EXPECT_TRUE(vbaStrCat(String(), String()).empty());
    String doubled = vbaStrCat(ab, u"c");
    doubled = vbaStrCat(doubled, doubled);
    EXPECT_EQ(doubled.view(), u"abcabc");
    EXPECT_EQ(ab.view(), u"ab");
}

TEST(StringCat, AppendsInPlaceOntoTheEndOfItsBuffer) {
    // The first concatenation copies (a String made from text has no room to spare); the
    // result has room, and appending onto it keeps the same characters.
    String s = vbaStrCat(String(u"(1,2)"), u"  ");
    const char16_t* data = s.view().data();
    std::vector<String> earlier;
    for (int i = 0; i < 5; ++i) {
        earlier.push_back(s);
        s = vbaStrCat(s, u"x");
        EXPECT_EQ(s.view().data(), data);
    }
    EXPECT_EQ(s.view(), u"(1,2)  xxxxx");
    for (std::size_t i = 0; i < earlier.size(); ++i)
        EXPECT_EQ(earlier[i].view(), std::u16string(u"(1,2)  ") + std::u16string(i, u'x'));

    // Past the capacity it moves to a new buffer, and keeps appending in place there.
    for (int i = 0; i < 1000; ++i) s = vbaStrCat(s, u"y");
    EXPECT_EQ(s.size(), 12u + 1000u);
    const char16_t* moved = s.view().data();
    s = vbaStrCat(s, u"z");
    EXPECT_EQ(s.view().data(), moved);
    EXPECT_EQ(s.view().substr(0, 12), u"(1,2)  xxxxx");
    EXPECT_EQ(s.view().back(), u'z');
}

TEST(StringCat, TwoAppendsOntoOnePrefixKeepTheirOwnText) {
    const String prefix = vbaStrCat(String(u"ab"), u"cd");
    const String first = vbaStrCat(prefix, u"XY");
    const String second = vbaStrCat(prefix, u"12");
    EXPECT_EQ(prefix.view(), u"abcd");
    EXPECT_EQ(first.view(), u"abcdXY");
    EXPECT_EQ(second.view(), u"abcd12");
    EXPECT_EQ(first.view().data(), prefix.view().data());  // the first took the room
    EXPECT_NE(second.view().data(), prefix.view().data());
    // And onward from each, including the one whose room was taken.
    EXPECT_EQ(vbaStrCat(first, u"!").view(), u"abcdXY!");
    EXPECT_EQ(vbaStrCat(second, u"?").view(), u"abcd12?");
    EXPECT_EQ(vbaStrCat(prefix, u"-").view(), u"abcd-");
    EXPECT_EQ(first.view(), u"abcdXY");
}

TEST(StringCat, AGivenUpLeftSideHandsItsBufferOnAndLeavesOtherHoldersAlone) {
    String s = vbaStrCat(String(u"ab"), u"cd");
    const String kept = s;
    const char16_t* data = s.view().data();
    s = vbaStrCat(std::move(s), u"ef");  // in place
    EXPECT_EQ(s.view(), u"abcdef");
    EXPECT_EQ(s.view().data(), data);
    EXPECT_EQ(kept.view(), u"abcd");
    // kept no longer ends at the used end: giving it up copies, as for any other left side.
    String copy = kept;
    const String grown = vbaStrCat(std::move(copy), String(u"XY"));
    EXPECT_EQ(grown.view(), u"abcdXY");
    EXPECT_NE(grown.view().data(), data);
    EXPECT_EQ(s.view(), u"abcdef");
    // An empty right side gives the left side back.
    EXPECT_EQ(vbaStrCat(std::move(s), u"").view(), u"abcdef");
}

TEST(StringCat, NumberTextsEitherSideOfTheInlineLengthJoinLikeAnyText) {
    using forms::Variant;
    const struct {
        String number;
        std::u16string text;
    } cases[] = {
        {forms::vbaStrI2(-32768), u"-32768"},
        {forms::vbaStrVarVal(Variant::i4(12345678)), u"12345678"},
        {forms::vbaStrVarVal(Variant::i4(-1234567)), u"-1234567"},
        {forms::vbaStrVarVal(Variant::i4(-12345678)), u"-12345678"},
        {forms::vbaStrVarVal(Variant::r8(-123456789012345.0)), u"-123456789012345"},
        {forms::vbaStrVarVal(Variant::r8(0.25)), u"0.25"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.number.view(), k.text);
        const String copy = k.number;
        const String x = vbaStrCat(k.number, u"x");
        const String y = vbaStrCat(k.number, u"y");
        EXPECT_EQ(x.view(), k.text + u"x");
        EXPECT_EQ(y.view(), k.text + u"y");
        EXPECT_EQ(vbaStrCat(vbaStrCat(String(u"(1,"), copy), u")").view(), u"(1," + k.text + u")");
        EXPECT_EQ(k.number.view(), k.text);
        EXPECT_EQ(copy.view(), k.text);
    }
}

TEST(StringCat, TextsMadeFromLiteralsAreNeverWrittenThrough) {
    const String literal(u"r=");
    const String a = vbaStrCat(literal, u"1");
    const String b = vbaStrCat(literal, u"2");
    const String c = vbaStrCat(vbaStrCat(literal, literal), literal);
    EXPECT_EQ(literal.view(), u"r=");
    EXPECT_EQ(a.view(), u"r=1");
    EXPECT_EQ(b.view(), u"r=2");
    EXPECT_EQ(c.view(), u"r=r=r=");
    EXPECT_TRUE(a == String(u"r=1"));
    EXPECT_FALSE(a == b);
}

// The character at position i of the growing text, so any prefix can be checked alone.
char16_t charAt(std::size_t i) { return static_cast<char16_t>(u'a' + i % 26); }

bool isPrefixText(const String& s) {
    const std::u16string_view v = s.view();
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != charAt(i)) return false;
    return true;
}

TEST(StringThreads, ReadersOfOlderTextsSeeThemUnchangedWhileAWriterAppends) {
    std::mutex mutex;
    String published;  // like a text box: put by the writer, got by the reader
    std::atomic<bool> done{false};

    std::thread writer([&] {
        String s;
        for (std::size_t i = 0; i < 20000; ++i) {
            s = vbaStrCat(s, String(std::u16string(1, charAt(i))));
            std::lock_guard lock(mutex);
            published = s;
        }
        done = true;
    });
    std::size_t checks = 0, bad = 0, longest = 0;
    std::vector<String> kept;
    while (!done) {
        String got;
        {
            std::lock_guard lock(mutex);
            got = published;
        }
        if (kept.size() < 64) kept.push_back(got);
        for (const String& old : kept) bad += !isPrefixText(old);
        bad += !isPrefixText(got);
        longest = std::max(longest, got.size());
        ++checks;
    }
    writer.join();
    EXPECT_EQ(bad, 0u) << "after " << checks << " checks";
    EXPECT_EQ(published.size(), 20000u);
    EXPECT_TRUE(isPrefixText(published));
    for (const String& old : kept) EXPECT_TRUE(isPrefixText(old));
}

TEST(StringThreads, ConcurrentAppendsOntoOnePrefixAllKeepTheirText) {
    const String prefix = vbaStrCat(String(u"abc"), u"d");  // has room to spare
    constexpr int kThreads = 4, kRounds = 2000;
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::u16string own(3, static_cast<char16_t>(u'0' + t));
            const String ownText(own);
            for (int i = 0; i < kRounds; ++i) {
                const String mine = vbaStrCat(prefix, ownText);
                const String more = vbaStrCat(mine, ownText);
                if (mine.view() != u"abcd" + own || more.view() != u"abcd" + own + own) ++bad;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(prefix.view(), u"abcd");
}

}  // namespace
