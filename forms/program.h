// What a program hands to a host: its name, its stored window description and the Click
// handlers of its window object. Each host (Qt, Win32) implements runProgram.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "form.h"

namespace forms {

// Click handlers by control name.
using ClickHandlers = std::map<std::string, std::function<void()>, std::less<>>;

struct Program {
    const char* name;  // the error box's title
    std::span<const std::uint8_t> description;
    // Creates the program's window object over the live Form and returns its handlers; the
    // handlers keep the window object alive.
    std::function<ClickHandlers(Form&)> bind;
};

// Reads the description, builds the window, runs the event loop; returns the exit code.
int runProgram(int argc, char** argv, const Program& program);

}  // namespace forms
