#include "error.h"

namespace forms {

RuntimeError::RuntimeError(int number, const std::string& message)
    : std::runtime_error(message), number_(number) {}

RuntimeError RuntimeError::overflow() { return RuntimeError(kErrOverflow, "Переполнение"); }

RuntimeError RuntimeError::divisionByZero() {
    return RuntimeError(kErrDivisionByZero, "Деление на ноль");
}

std::string errorBoxText(const RuntimeError& e) {
    return "Ошибка " + std::to_string(e.number()) + ": " + e.message();
}

void requestStop() noexcept { detail::stopFlag.store(true, std::memory_order_relaxed); }

void clearStopRequest() noexcept { detail::stopFlag.store(false, std::memory_order_relaxed); }

}  // namespace forms
