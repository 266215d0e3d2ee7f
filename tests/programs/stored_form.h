// Live Forms read from the stored descriptions the build wrote, and helpers to drive them.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "forms/form.h"

namespace testing_forms {

// The window named `name` ("formpair2", "Form1") read from the build's description file.
std::unique_ptr<forms::Form> loadStoredForm(const std::string& name);

// Sets the Text of each named box (UTF-8 values).
void type(forms::Form& form,
          std::initializer_list<std::pair<const char*, const char*>> texts);

// The Text of a box as UTF-8.
std::string text(const forms::Form& form, const char* name);

}  // namespace testing_forms
