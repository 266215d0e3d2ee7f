// The window object of formpair2: its form-level variables and its two Click handlers.
#pragma once

#include <cstdint>

#include "forms/form.h"
#include "forms/program.h"
#include "forms/variant.h"

namespace pairquest {

class Formpair2 {
public:
    explicit Formpair2(forms::Form& form) : form_(form) {}

    // "Решить!": every x of the range whose y = (c - a*x) / b is a positive whole number
    // with (c - a*x) Mod b = 0 appends "(x,y)  " to r.
    void rezyltClick();
    // "Очистить экран": empties r.
    void command1Click();

    // Form-level variables; every search sets each before reading it.
    forms::Variant a, b, c, rangeMin, rangeMax;
    std::int16_t x = 0;
    double y = 0.0;

private:
    forms::Form& form_;
};

// The handlers of a new window object over form, by control name.
forms::ClickHandlers bind(forms::Form& form);

}  // namespace pairquest
