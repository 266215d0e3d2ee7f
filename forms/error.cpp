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

std::optional<std::string> runReportingErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const RuntimeError& e) {
        return errorBoxText(e);
    } catch (const Stopped&) {
        // The window is closing: nothing to report.
    } catch (const std::exception& e) {
        return std::string("Ошибка: ") + e.what();
    } catch (...) {
        return std::string("Ошибка: неизвестный сбой");
    }
    return std::nullopt;
}

void requestStop() noexcept { detail::stopFlag.store(true, std::memory_order_relaxed); }

void clearStopRequest() noexcept { detail::stopFlag.store(false, std::memory_order_relaxed); }

}  // namespace forms
