// The writer on small windows: the two position forms, code page 1251 texts, and the values
// it refuses to store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/description.h"
#include "description_bytes.h"

namespace {

using forms::Control;
using forms::Description;
using forms::Kind;
using forms::Rect;
using Bytes = std::vector<std::uint8_t>;

// A window "w" holding a Label "a" (number 2) and a TextBox "b" (number 1).
Description smallWindow() {
    Description d;
    d.window.name = "w";
    d.window.caption = forms::String(u"caption");
    Control label;
    label.number = 2;
    label.name = "a";
    label.kind = Kind::Label;
    label.position = Rect{1, 2, 3, 4};
    label.tabIndex = 1;
    Control box;
    box.number = 1;
    box.name = "b";
    box.kind = Kind::TextBox;
    box.tabIndex = 0;
    box.multiLine = 0xFF;
    d.controls = {label, box};
    return d;
}

TEST(DescriptionWriter, SmallWindowReadsBackAsWritten) {
    Description d = smallWindow();
    d.windowId1[0] = 0x11;
    d.windowId2[15] = 0x22;
    const Description back = forms::readDescription(forms::writeDescription(d));
    EXPECT_EQ(back.windowId1, d.windowId1);
    EXPECT_EQ(back.windowId2, d.windowId2);
    EXPECT_EQ(back.window.name, "w");
    EXPECT_EQ(back.window.caption->view(), u"caption");
    EXPECT_FALSE(back.window.backColor);
    ASSERT_EQ(back.controls.size(), 2u);
    EXPECT_EQ(back.controls[0].number, 2);
    EXPECT_EQ(back.controls[0].position, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(back.controls[1].name, "b");
    EXPECT_FALSE(back.controls[1].position);  // nothing stored but the tab index, MultiLine
    EXPECT_EQ(back.controls[1].tabIndex, 0);
    EXPECT_TRUE(back.controls[1].isMultiLine());
}

// Four 16-bit values when all four fit and the first is not the marker 0x8000, else the
// marker and four 32-bit values.
struct PositionCase {
    Rect position;
    bool longForm;
};

class DescriptionWriterPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(DescriptionWriterPosition, TakesTheFormItsValuesNeed) {
    const PositionCase& p = GetParam();
    Description d = smallWindow();
    const std::size_t shortSize = forms::writeDescription(d).size();
    d.controls[0].position = p.position;
    const Bytes bytes = forms::writeDescription(d);
    EXPECT_EQ(bytes.size(), shortSize + (p.longForm ? 10 : 0));
    EXPECT_EQ(forms::readDescription(bytes).controls[0].position, p.position);
}

constexpr std::int32_t kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kMax16 = std::numeric_limits<std::int16_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Forms, DescriptionWriterPosition,
    ::testing::Values(PositionCase{{0, 0, kMax16, kMax16}, false},
                      PositionCase{{-1, kMin16, kMin16, kMin16}, false},
                      PositionCase{{kMin16, 0, 0, 0}, true},  // would read as the marker
                      PositionCase{{0, 0, 38640, 26280}, true},
                      PositionCase{{0, 0, 255, kMax16 + 1}, true},
                      PositionCase{{std::numeric_limits<std::int32_t>::min(), 0, 0,
                                    std::numeric_limits<std::int32_t>::max()},
                                   true}));

TEST(DescriptionWriter, TextsAreStoredInCodePage1251) {
    // Every character below 0x80 but the zero byte, then letters and signs of the upper half.
    std::u16string text;
    Bytes expected;
    for (int b = 1; b < 0x80; ++b) {
        text += static_cast<char16_t>(b);
        expected.push_back(static_cast<std::uint8_t>(b));
    }
    text += u"Ђ€‰ЁЇ№ёАЯаяҐґ\u00A0\u00AD";
    for (const std::uint8_t b :
         {0x80, 0x88, 0x89, 0xA8, 0xAF, 0xB9, 0xB8, 0xC0, 0xDF, 0xE0, 0xFF, 0xA5, 0xB4, 0xA0, 0xAD})
        expected.push_back(b);
    Description d = smallWindow();
    d.controls[0].caption = forms::String(text);
    const Bytes bytes = forms::writeDescription(d);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()),
              bytes.end());
    EXPECT_EQ(forms::readDescription(bytes).controls[0].caption->view(), text);
}

TEST(DescriptionWriter, RefusesWhatTheFormatCannotHold) {
    const std::vector<std::pair<const char*, std::function<void(Description&)>>> cases = {
        {"a character outside code page 1251",
         [](Description& d) { d.controls[0].caption = forms::String(u"\u20AD"); }},
        {"a name outside code page 1251", [](Description& d) { d.controls[0].name = "名"; }},
        {"a text longer than its 16-bit count",
         [](Description& d) { d.window.caption = forms::String(std::u16string(65536, u'x')); }},
        {"no controls", [](Description& d) { d.controls.clear(); }},
        {"a number outside 1..count", [](Description& d) { d.controls[0].number = 3; }},
        {"a number given twice", [](Description& d) { d.controls[0].number = 1; }},
        {"a name given twice", [](Description& d) { d.controls[0].name = "b"; }},
        {"a control of kind Form", [](Description& d) { d.controls[0].kind = Kind::Form; }},
        {"a Text in a Label", [](Description& d) { d.controls[0].text = forms::String(u"x"); }},
        {"a picture that is no JPEG",
         [](Description& d) {
             d.controls[0].kind = Kind::Image;
             d.controls[0].tabIndex.reset();
             d.controls[0].picture = Bytes{1, 2, 3, 4};
         }},
    };
    for (const auto& [what, damage] : cases) {
        Description d = smallWindow();
        damage(d);
        EXPECT_THROW(forms::writeDescription(d), std::invalid_argument) << what;
    }
}

}  // namespace
