// The runtime's UTF-16 texts as the Windows API's wide strings.
#pragma once

#include <string>
#include <string_view>

#include "forms/text.h"

namespace forms::win32 {

inline std::wstring wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::wstring wideFromUtf8(const std::string& utf8) {
    return wide(String::fromUtf8(utf8).view());
}

}  // namespace forms::win32
