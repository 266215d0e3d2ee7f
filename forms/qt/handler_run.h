// One run of a Click handler on its own thread, so that the window stays responsive.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace forms::qt {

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
