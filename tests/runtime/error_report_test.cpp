// What the host reports for whatever leaves a handler: run-time errors by number and message,
// other failures by their description, and nothing for a normal end or a stop on closing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "forms/error.h"

namespace {

struct Case {
    const char* what;
    std::function<void()> handler;
    std::optional<std::string> report;
};

class HandlerErrors : public ::testing::TestWithParam<Case> {};

TEST_P(HandlerErrors, AreReportedAsTheErrorBoxShowsThem) {
    EXPECT_EQ(forms::runReportingErrors(GetParam().handler), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerErrors,
    ::testing::Values(
        Case{"NormalEnd", [] {}, std::nullopt},
        Case{"Overflow", [] { throw forms::RuntimeError::overflow(); }, "Ошибка 6: Переполнение"},
        Case{"DivisionByZero", [] { throw forms::RuntimeError::divisionByZero(); },
             "Ошибка 11: Деление на ноль"},
        Case{"StoppedOnClosing", [] { throw forms::Stopped(); }, std::nullopt},
        Case{"OtherException", [] { throw std::length_error("слишком длинный текст"); },
             "Ошибка: слишком длинный текст"},
        Case{"NotAnException", [] { throw 42; }, "Ошибка: неизвестный сбой"}),
    [](const auto& c) { return std::string(c.param.what); });

}  // namespace
