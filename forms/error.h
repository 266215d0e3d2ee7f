// RuntimeError: a run-time error number and its message.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace forms {

inline constexpr int kErrOverflow = 6;
inline constexpr int kErrDivisionByZero = 11;

class RuntimeError : public std::runtime_error {
  public:
    // message is UTF-8.
    RuntimeError(int number, const std::string& message);

    int number() const { return number_; }
    // The message alone, UTF-8 ("Переполнение").
    std::string message() const { return what(); }

    static RuntimeError overflow();        // 6
    static RuntimeError divisionByZero();  // 11

  private:
    int number_;
};

// The text an error box shows: "Ошибка 6: Переполнение" (UTF-8).
std::string errorBoxText(const RuntimeError& e);

// Runs a Click handler and says what an error box must show for what left it: the run-time
// error's number and message, another failure's description, or nothing when it ended normally
// or was stopped because the window closes. Called with a handler that rethrows, it describes
// the exception being handled.
std::optional<std::string> runReportingErrors(const std::function<void()>& handler);

// Raised by the loop operations once the host has asked the running handler to stop
// (the window is closing). Not a run-time error: hosts never report it.
class Stopped : public std::exception {
  public:
    const char* what() const noexcept override { return "search stopped"; }
};

// Process-wide stop request, set by a host when its window closes during a search.
void requestStop() noexcept;
void clearStopRequest() noexcept;

namespace detail {
// The flag behind the stop request; read inline, since the loop operations test it every step.
inline std::atomic<bool> stopFlag{false};
}  // namespace detail

inline bool stopRequested() noexcept { return detail::stopFlag.load(std::memory_order_relaxed); }

}  // namespace forms
