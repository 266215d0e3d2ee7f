// The layout of the stored window description, shared by its reader and its writer: the
// constants that mark its parts, the properties each kind stores under which numbers, and the
// code page 1251 its texts are stored in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "form.h"

namespace forms::description_format {

// ---- Layout constants ------------------------------------------------------------------

// {33AD4F3A-6699-11CF-B70C-00AA0060D393}, the class of a Form, in its stored byte order.
inline constexpr std::array<std::uint8_t, 16> kFormClassId = {
    0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11, 0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};
inline constexpr std::uint16_t kHeaderCount = 49;  // the control count and the three identifiers
inline constexpr std::size_t kHeaderZeros = 36;
inline constexpr std::size_t kHeaderSize = 2 + 2 + 1 + 3 * 16 + kHeaderZeros;
static_assert(kHeaderSize == 89);

inline constexpr std::uint8_t kEndOfProperties = 0xFF;
inline constexpr std::uint8_t kOpenControls = 0x01;
inline constexpr std::uint8_t kNextControl = 0x03;
inline constexpr std::uint8_t kLastControl = 0x02;
inline constexpr std::uint8_t kEndOfDescription = 0x04;
inline constexpr std::uint16_t kLongPositionMarker = 0x8000;
inline constexpr std::size_t kPictureHeaderSize = 8;  // "lt", two zero bytes, the data count

// ---- Properties by kind ----------------------------------------------------------------

enum class Prop : std::uint8_t {
    Caption,
    BackColor,
    Prop19,
    Prop23,
    Prop24,
    ClientArea,
    StartUpPosition,
    Position,
    Text,
    TabIndex,
    MultiLine,
    Picture,
};

struct PropertyEntry {
    Kind kind;
    std::uint8_t number;
    Prop prop;
    const char* name;
};

// Grouped by kind, each kind's numbers ascending: the order the writer stores them in.
inline constexpr PropertyEntry kProperties[] = {
    {Kind::Form, 0x01, Prop::Caption, "Caption"},
    {Kind::Form, 0x03, Prop::BackColor, "BackColor"},
    {Kind::Form, 0x19, Prop::Prop19, "property 0x19"},
    {Kind::Form, 0x23, Prop::Prop23, "property 0x23"},
    {Kind::Form, 0x24, Prop::Prop24, "property 0x24"},
    {Kind::Form, 0x35, Prop::ClientArea, "client area"},
    {Kind::Form, 0x46, Prop::StartUpPosition, "StartUpPosition"},
    {Kind::TextBox, 0x04, Prop::Position, "position"},
    {Kind::TextBox, 0x0B, Prop::Text, "Text"},
    {Kind::TextBox, 0x12, Prop::TabIndex, "tab index"},
    {Kind::TextBox, 0x17, Prop::MultiLine, "MultiLine"},
    {Kind::CommandButton, 0x01, Prop::Caption, "Caption"},
    {Kind::CommandButton, 0x04, Prop::Position, "position"},
    {Kind::CommandButton, 0x11, Prop::TabIndex, "tab index"},
    {Kind::Label, 0x01, Prop::Caption, "Caption"},
    {Kind::Label, 0x05, Prop::Position, "position"},
    {Kind::Label, 0x12, Prop::TabIndex, "tab index"},
    {Kind::Image, 0x02, Prop::Picture, "Picture"},
    {Kind::Image, 0x03, Prop::Position, "position"},
};

// The entry for a property of `kind`, by its stored number or by what it holds; nullptr when
// the kind has no such property.
const PropertyEntry* findProperty(Kind kind, std::uint8_t number);
const PropertyEntry* findProperty(Kind kind, Prop prop);

// Whether `code` is the stored code of a kind (the window's or a control's).
bool isKnownKind(std::uint8_t code);

// A byte as 0xNN, for messages.
std::string hex8(std::uint8_t value);

// ---- Code page 1251 --------------------------------------------------------------------

// The characters of the bytes 0x80..0xFF; 0 marks 0x98, which the code page leaves undefined.
inline constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// The byte of a character, or -1 when code page 1251 has none for it.
int cp1251Byte(char16_t c);

}  // namespace forms::description_format
