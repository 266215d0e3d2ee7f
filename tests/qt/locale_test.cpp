// The host takes the decimal separator from the user's locale. Run once per locale, with the
// separator that locale must give in FORMS_EXPECTED_SEPARATOR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "forms/qt/locale_separator.h"

TEST(LocaleDecimalSeparator, FollowsTheEnvironmentsLocale) {
    const char* expected = std::getenv("FORMS_EXPECTED_SEPARATOR");
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(std::string(expected).size(), 1u);
    EXPECT_EQ(forms::qt::localeDecimalSeparator(), static_cast<char16_t>(expected[0]));
}
