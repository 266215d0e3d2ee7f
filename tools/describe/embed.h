// The C++ source that embeds a stored description in its program.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace describe {

// A translation unit defining `std::span<const std::uint8_t> ns::storedDescription()` over
// `bytes`, as declared in `header` (an include path such as "pairquest/stored_description.h").
// The bytes are one string literal written in short lines, which compilers read quickly.
std::string embedSource(std::span<const std::uint8_t> bytes, const std::string& ns,
                        const std::string& header, const std::string& origin);

}  // namespace describe
