// The stored window description: reading its bytes into a Description (and a Form), and the
// writer the build uses to make those bytes from a window's source values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "form.h"

namespace forms {

// A malformed description: what disagrees, and the byte offset where it was found.
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(const std::string& what, std::size_t offset);
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Throws DescriptionError; never returns a half-read description.
Description readDescription(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> writeDescription(const Description& description);

}  // namespace forms
