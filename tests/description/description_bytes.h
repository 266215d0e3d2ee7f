// The stored descriptions the build wrote, and little-endian reads over raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace description_test {

// The bytes of descriptions/<name>.bin ("formpair2", "Form1").
inline std::vector<std::uint8_t> storedBytes(const std::string& name) {
    const std::string path = std::string(FORMS_DESCRIPTIONS_DIR) + "/" + name + ".bin";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(u16At(b, at) | static_cast<std::uint32_t>(u16At(b, at + 2))
                                                         << 16);
}

inline void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace description_test
