// The window object of Form1: its form-level variables and its two Click handlers.
#pragma once

#include <cstdint>

#include "forms/form.h"
#include "forms/program.h"
#include "forms/variant.h"

namespace triquest {

class Form1 {
public:
    explicit Form1(forms::Form& form) : form_(form) {}

    // "Решить!": every pair (z, y) of the square range, z outer and y inner, whose
    // x = (d - b*y - c*z) / a is positive with (d - b*y - c*z) Mod a = 0 and x, y, z whole
    // appends "(x,y,z)  " to r.
    void rezyltClick();
    // "Очистить экран": empties r.
    void command1Click();

    // Form-level variables; every search sets each before reading it (y only through the
    // inner loop).
    forms::Variant a, b, c, rangeMin, rangeMax, y;
    std::int16_t d = 0;
    double x = 0.0;

private:
    forms::Form& form_;
};

forms::ClickHandlers bind(forms::Form& form);

}  // namespace triquest
