#include "forms/qt/handler_run.h"

#include <exception>
#include <utility>

#include "forms/error.h"

namespace forms::qt {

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

HandlerRun::HandlerRun(std::function<void()> handler,
                       std::function<void(std::optional<std::string>)> done)
    : thread_([handler = std::move(handler), done = std::move(done)] {
          done(runReportingErrors(handler));
      }) {}

HandlerRun::~HandlerRun() { join(); }

void HandlerRun::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace forms::qt
