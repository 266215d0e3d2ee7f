#include "stored_form.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "forms/description.h"

namespace testing_forms {

std::unique_ptr<forms::Form> loadStoredForm(const std::string& name) {
    const std::string path = std::string(FORMS_DESCRIPTIONS_DIR) + "/" + name + ".bin";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return std::make_unique<forms::Form>(forms::readDescription(bytes));
}

void type(forms::Form& form, std::initializer_list<std::pair<const char*, const char*>> texts) {
    for (const auto& [name, value] : texts) form.setText(name, forms::String::fromUtf8(value));
}

std::string text(const forms::Form& form, const char* name) { return form.text(name).toUtf8(); }

}  // namespace testing_forms
