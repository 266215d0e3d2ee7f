// The readable source of a window description: a line-based UTF-8 text holding every stored
// value of the window and its controls, which the description compiler turns into bytes.
//
//   # a comment runs to the end of its line
//   window formpair2
//       Identifier1 {8C2D5A61-3F0B-4E77-9A1C-52E0B4D7F310}
//       Caption "Диофантово уравнение"
//       BackColor 0x8000000A
//       ClientArea 225 570 10305 7125
//   control 4 r TextBox
//       Position 3000 2640 7095 8295
//       TabIndex 7
//       MultiLine true
//   control 17 Image1 Image
//       Picture                      # the picture handed to the compiler
//
// Window keys: Identifier1, Identifier2, Caption, BackColor, Property19, Property23 (four
// bytes in hex), Property24, ClientArea, StartUpPosition. Control keys: Position, TabIndex,
// Text, Caption, MultiLine (true or false), Picture. Texts are in double quotes, with \" and
// \\ for a quotation mark and a backslash. Numbers are decimal or 0x hexadecimal. Controls
// keep their order in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form.h"

namespace describe {

// A line of the source that cannot be read, with its line number.
class SourceError : public std::runtime_error {
  public:
    SourceError(std::size_t line, const std::string& message);
    std::size_t line() const { return line_; }

  private:
    std::size_t line_;
};

// `picture` is what a control's bare `Picture` line stores; a source that uses it without
// one, or is given one it never uses, is refused.
forms::Description parseWindowSource(std::string_view source,
                                     const std::optional<std::vector<std::uint8_t>>& picture);

}  // namespace describe
