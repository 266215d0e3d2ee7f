#include "stored_form.h"

#include "description/description_bytes.h"
#include "forms/description.h"

namespace testing_forms {

std::unique_ptr<forms::Form> loadStoredForm(const std::string& name) {
    return std::make_unique<forms::Form>(
        forms::readDescription(description_test::storedBytes(name)));
}

void type(forms::Form& form, std::initializer_list<std::pair<const char*, const char*>> texts) {
    for (const auto& [name, value] : texts) form.setText(name, forms::String::fromUtf8(value));
}

std::string text(const forms::Form& form, const char* name) { return form.text(name).toUtf8(); }

}  // namespace testing_forms
