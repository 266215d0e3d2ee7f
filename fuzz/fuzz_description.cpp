// Any bytes are either read into a Description or refused with a DescriptionError. What is
// read can be written, and the written bytes read and write back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "forms/description.h"
#include "forms/form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forms::Description description;
    try {
        description = forms::readDescription({data, size});
    } catch (const forms::DescriptionError&) {
        return 0;
    }
    const std::vector<std::uint8_t> written = forms::writeDescription(description);
    if (forms::writeDescription(forms::readDescription(written)) != written) std::abort();
    const forms::Form form(std::move(description));
    for (const forms::Control& c : form.controls())
        if (form.find(c.number) == nullptr || form.find(c.name) == nullptr) std::abort();
    return 0;
}
