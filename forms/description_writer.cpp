// Writing the stored window description: the same bytes the reader takes, made from a
// Description, choosing the short position form wherever the values fit.
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "description.h"
#include "description_format.h"

namespace forms {

using namespace description_format;

namespace {

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

class Writer {
  public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void append(std::span<const std::uint8_t> part) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }

    // Reserves a 32-bit length; `close` fills it with the count from there to the current end.
    std::size_t openLength() {
        const std::size_t at = bytes.size();
        u32(0);
        return at;
    }
    void close(std::size_t at, const std::string& what) {
        const std::size_t length = bytes.size() - at;
        if (length > std::numeric_limits<std::uint32_t>::max())
            refuse(what + " is longer than a 32-bit length can say");
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }

    void text(std::u16string_view value, const std::string& what) {
        if (value.size() > std::numeric_limits<std::uint16_t>::max())
            refuse(what + " has " + std::to_string(value.size()) +
                   " characters, more than a text count can say");
        u16(static_cast<std::uint16_t>(value.size()));
        for (const char16_t c : value) {
            const int b = cp1251Byte(c);
            if (b < 0) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                refuse(what + " holds " + code + ", which code page 1251 cannot store");
            }
            u8(static_cast<std::uint8_t>(b));
        }
        u8(0);
    }

    void position(const Rect& p) {
        const auto fits = [](std::int32_t v) {
            return v >= std::numeric_limits<std::int16_t>::min() &&
                   v <= std::numeric_limits<std::int16_t>::max();
        };
        // A left of -32768 would read as the long form's marker, so it takes the long form.
        const bool shortForm = fits(p.left) && fits(p.top) && fits(p.width) && fits(p.height) &&
                               static_cast<std::uint16_t>(p.left) != kLongPositionMarker;
        if (shortForm) {
            for (const std::int32_t v : {p.left, p.top, p.width, p.height})
                i16(static_cast<std::int16_t>(v));
        } else {
            u16(kLongPositionMarker);
            for (const std::int32_t v : {p.left, p.top, p.width, p.height}) i32(v);
        }
    }

    void picture(const std::vector<std::uint8_t>& data, const std::string& what) {
        const std::size_t k = data.size();
        if (k < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[k - 2] != 0xFF ||
            data[k - 1] != 0xD9)
            refuse(what + " is not a JPEG file from its start-of-image to its end-of-image marker");
        if (k > std::numeric_limits<std::uint32_t>::max() - kPictureHeaderSize)
            refuse(what + " is larger than a 32-bit count can say");
        u32(static_cast<std::uint32_t>(k + kPictureHeaderSize));
        append(std::array<std::uint8_t, 4>{'l', 't', 0, 0});
        u32(static_cast<std::uint32_t>(k));
        append(data);
    }
};

std::u16string nameText(const std::string& name) { return String::fromUtf8(name).str(); }

// Whether the control stores a value for `prop`.
bool stores(const Control& c, Prop prop) {
    switch (prop) {
        case Prop::Caption:
            return c.caption.has_value();
        case Prop::Position:
            return c.position.has_value();
        case Prop::Text:
            return c.text.has_value();
        case Prop::TabIndex:
            return c.tabIndex.has_value();
        case Prop::MultiLine:
            return c.multiLine.has_value();
        case Prop::Picture:
            return c.picture.has_value();
        default:
            return false;  // the window's own properties
    }
}

void writeWindowProperties(Writer& w, const WindowProperties& p) {
    const std::string owner = "the window " + p.name;
    for (const PropertyEntry& e : kProperties) {
        if (e.kind != Kind::Form) continue;
        const std::string what = std::string(e.name) + " of " + owner;
        switch (e.prop) {
            case Prop::Caption:
                if (!p.caption) continue;
                w.u8(e.number);
                w.text(p.caption->view(), what);
                break;
            case Prop::BackColor:
                if (!p.backColor) continue;
                w.u8(e.number);
                w.u32(*p.backColor);
                break;
            case Prop::Prop19:
                if (!p.prop19) continue;
                w.u8(e.number);
                w.append(*p.prop19);
                break;
            case Prop::Prop23:
                if (!p.prop23) continue;
                w.u8(e.number);
                w.append(*p.prop23);
                break;
            case Prop::Prop24:
                if (!p.prop24) continue;
                w.u8(e.number);
                w.text(p.prop24->view(), what);
                break;
            case Prop::ClientArea:
                if (!p.clientArea) continue;
                w.u8(e.number);
                for (const std::int32_t v : {p.clientArea->left, p.clientArea->top,
                                             p.clientArea->width, p.clientArea->height})
                    w.i32(v);
                break;
            case Prop::StartUpPosition:
                if (!p.startUpPosition) continue;
                w.u8(e.number);
                w.u8(*p.startUpPosition);
                break;
            default:
                break;
        }
    }
}

void writeControlProperties(Writer& w, const Control& c, const std::string& owner) {
    for (const PropertyEntry& e : kProperties) {
        if (e.kind != c.kind || !stores(c, e.prop)) continue;
        const std::string what = std::string(e.name) + " of " + owner;
        w.u8(e.number);
        switch (e.prop) {
            case Prop::Caption:
                w.text(c.caption->view(), what);
                break;
            case Prop::Position:
                w.position(*c.position);
                break;
            case Prop::Text:
                w.text(c.text->view(), what);
                break;
            case Prop::TabIndex:
                w.i16(*c.tabIndex);
                break;
            case Prop::MultiLine:
                w.u8(*c.multiLine);
                break;
            case Prop::Picture:
                w.picture(*c.picture, what);
                break;
            default:
                break;
        }
    }
}

// Refuses what the format cannot hold: a control count outside 1..255, numbers that are not
// 1..count each once, a name given twice, a kind that is no kind of control, a value for a
// property the kind does not have.
void checkControls(const Description& d) {
    const std::size_t count = d.controls.size();
    if (count == 0 || count > 255)
        refuse("a window holds 1 to 255 controls, not " + std::to_string(count));
    std::array<bool, 256> seen{};
    for (std::size_t i = 0; i < count; ++i) {
        const Control& c = d.controls[i];
        const std::string owner = "control " + c.name;
        if (c.number < 1 || c.number > count)
            refuse(owner + " has the number " + std::to_string(c.number) + ", outside 1.." +
                   std::to_string(count));
        if (seen[c.number])
            refuse(owner + " has the number " + std::to_string(c.number) + " twice");
        seen[c.number] = true;
        for (std::size_t j = 0; j < i; ++j)
            if (d.controls[j].name == c.name) refuse("the name " + c.name + " is given twice");
        const auto kind = static_cast<std::uint8_t>(c.kind);
        if (!isKnownKind(kind) || c.kind == Kind::Form)
            refuse(owner + " has the kind code " + hex8(kind) + ", which is no kind of control");
        for (const Prop prop : {Prop::Caption, Prop::Position, Prop::Text, Prop::TabIndex,
                                Prop::MultiLine, Prop::Picture})
            if (stores(c, prop) && findProperty(c.kind, prop) == nullptr)
                refuse(owner + " stores a value that a " + std::string(kindName(c.kind)) +
                       " has no property for");
    }
}

}  // namespace

std::vector<std::uint8_t> writeDescription(const Description& d) {
    checkControls(d);
    Writer w;
    w.u8(0xFF);
    w.u8(0xCC);
    w.u16(kHeaderCount);
    w.u8(static_cast<std::uint8_t>(d.controls.size()));
    w.append(d.windowId1);
    w.append(d.windowId2);
    w.append(kFormClassId);
    for (std::size_t i = 0; i < kHeaderZeros; ++i) w.u8(0);

    const std::size_t total = w.openLength();
    const std::size_t own = w.openLength();
    w.u8(0);
    w.text(nameText(d.window.name), "the window's name");
    w.u8(static_cast<std::uint8_t>(Kind::Form));
    writeWindowProperties(w, d.window);
    w.u8(kEndOfProperties);
    w.close(own, "the window's own part");
    w.u8(kOpenControls);

    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        const Control& c = d.controls[i];
        const std::string owner = "control " + c.name;
        const std::size_t record = w.openLength();
        w.u8(c.number);
        w.text(nameText(c.name), "the name of " + owner);
        w.u8(static_cast<std::uint8_t>(c.kind));
        writeControlProperties(w, c, owner);
        w.u8(kEndOfProperties);
        w.close(record, "the record of " + owner);
        w.u8(i + 1 < d.controls.size() ? kNextControl : kLastControl);
    }
    w.u8(kEndOfDescription);
    w.close(total, "the window record");
    return std::move(w.bytes);
}

}  // namespace forms
