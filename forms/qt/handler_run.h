// One run of a Click handler on its own thread, so that the window stays responsive.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace forms::qt {

// Runs `handler` and says what an error box must show for what left it: the run-time error's
// number and message, another failure's description, or nothing when it ended normally or was
// stopped because the window closes.
std::optional<std::string> runReportingErrors(const std::function<void()>& handler);

class HandlerRun {
  public:
    // Starts `handler` on a new thread; `done` is called on that thread with the error text.
    HandlerRun(std::function<void()> handler, std::function<void(std::optional<std::string>)> done);
    // Waits for the thread.
    ~HandlerRun();

    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;

    void join();

  private:
    std::thread thread_;
};

}  // namespace forms::qt
