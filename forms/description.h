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

// Throws std::invalid_argument for values the format cannot hold: a text outside code page
// 1251 or longer than 65535 characters, control numbers that are not 1..count each once, a
// name given twice, a value for a property the control's kind does not have.
std::vector<std::uint8_t> writeDescription(const Description& description);

}  // namespace forms
