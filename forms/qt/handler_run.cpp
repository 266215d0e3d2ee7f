#include "forms/qt/handler_run.h"

#include <utility>

#include "forms/error.h"

namespace forms::qt {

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
