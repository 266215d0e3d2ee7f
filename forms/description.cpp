// The stored window description: a header, the window record with the window's own
// properties, the control records, and the closing byte. The reader checks every length,
// count and separator and never reads past the bytes it is given; the writer makes the same
// bytes from a Description, choosing the short position form wherever the values fit.
#include "description.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

namespace forms {

DescriptionError::DescriptionError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), offset_(offset) {}

namespace {

// ---- Layout constants ------------------------------------------------------------------

// {33AD4F3A-6699-11CF-B70C-00AA0060D393}, the class of a Form, in its stored byte order.
constexpr std::array<std::uint8_t, 16> kFormClassId = {
    0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11, 0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};
constexpr std::uint16_t kHeaderCount = 49;  // the control count and the three identifiers
constexpr std::size_t kHeaderZeros = 36;
constexpr std::size_t kHeaderSize = 2 + 2 + 1 + 3 * 16 + kHeaderZeros;
static_assert(kHeaderSize == 89);

constexpr std::uint8_t kEndOfProperties = 0xFF;
constexpr std::uint8_t kOpenControls = 0x01;
constexpr std::uint8_t kNextControl = 0x03;
constexpr std::uint8_t kLastControl = 0x02;
constexpr std::uint8_t kEndOfDescription = 0x04;
constexpr std::uint16_t kLongPositionMarker = 0x8000;
constexpr std::size_t kPictureHeaderSize = 8;  // "lt", two zero bytes, the data count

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
constexpr PropertyEntry kProperties[] = {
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

const PropertyEntry* findProperty(Kind kind, std::uint8_t number) {
    for (const PropertyEntry& e : kProperties)
        if (e.kind == kind && e.number == number) return &e;
    return nullptr;
}

const PropertyEntry* findProperty(Kind kind, Prop prop) {
    for (const PropertyEntry& e : kProperties)
        if (e.kind == kind && e.prop == prop) return &e;
    return nullptr;
}

bool isKnownKind(std::uint8_t code) {
    switch (static_cast<Kind>(code)) {
        case Kind::Label:
        case Kind::TextBox:
        case Kind::CommandButton:
        case Kind::Form:
        case Kind::Image:
            return true;
    }
    return false;
}

std::string hex8(std::uint8_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
    return buffer;
}

// ---- Code page 1251 --------------------------------------------------------------------

// The characters of the bytes 0x80..0xFF; 0 marks 0x98, which the code page leaves undefined.
constexpr char16_t kUpperHalf[128] = {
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
int cp1251Byte(char16_t c) {
    if (c < 0x80) return c;
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == c) return 0x80 + i;
    return -1;
}

// ---- Reader ----------------------------------------------------------------------------

// A cursor over the description that reads only up to its current limit: the end of the
// part being read (a record, the window's own part, the whole). Every failed read names what
// it was reading, whose it was, and where.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes), limit_(bytes.size()), limitName_("the description") {}

    std::size_t pos() const { return pos_; }
    std::size_t limit() const { return limit_; }
    const std::string& limitName() const { return limitName_; }
    std::uint8_t at(std::size_t offset) const { return bytes_[offset]; }

    // Confines reading to [pos, end); `name` says what ends there, `owner` whose values follow.
    void limitTo(std::size_t end, std::string name) {
        limit_ = end;
        limitName_ = std::move(name);
    }
    void setOwner(std::string owner) { owner_ = std::move(owner); }
    const std::string& owner() const { return owner_; }

    [[noreturn]] void fail(const std::string& message, std::size_t offset) const {
        throw DescriptionError(message, offset);
    }

    void need(std::size_t n, const char* what) const {
        if (pos_ <= limit_ && limit_ - pos_ >= n) return;
        std::string message = std::string(what);
        if (!owner_.empty()) message += " of " + owner_;
        message += " needs " + std::to_string(n) + (n == 1 ? " byte" : " bytes") + " but " +
                   limitName_ + " ends at byte " + std::to_string(limit_);
        if (limit_ == bytes_.size()) message += " (truncated)";
        fail(message, pos_);
    }

    std::uint8_t u8(const char* what) {
        need(1, what);
        return bytes_[pos_++];
    }
    std::uint16_t u16(const char* what) {
        need(2, what);
        const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32(const char* what) {
        need(4, what);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return v;
    }
    std::int16_t i16(const char* what) { return static_cast<std::int16_t>(u16(what)); }
    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
    std::span<const std::uint8_t> take(std::size_t n, const char* what) {
        need(n, what);
        const auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    template <std::size_t N>
    std::array<std::uint8_t, N> array(const char* what) {
        const auto part = take(N, what);
        std::array<std::uint8_t, N> a{};
        std::copy(part.begin(), part.end(), a.begin());
        return a;
    }

    // A text: its count, its bytes in code page 1251, a zero byte the count leaves out.
    std::u16string text(const char* what) {
        const std::uint16_t n = u16(what);
        const std::size_t start = pos_;
        const auto raw = take(n, what);
        std::u16string decoded(n, u'\0');
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = raw[i];
            if (b < 0x80) {
                decoded[i] = b;
            } else if (kUpperHalf[b - 0x80] != 0) {
                decoded[i] = kUpperHalf[b - 0x80];
            } else {
                fail(std::string(what) + " of " + owner_ + " holds the byte " + hex8(b) +
                         ", which code page 1251 does not define",
                     start + i);
            }
        }
        const std::size_t zeroAt = pos_;
        if (u8(what) != 0)
            fail(std::string(what) + " of " + owner_ + " (count " + std::to_string(n) +
                     ") is not followed by a zero byte",
                 zeroAt);
        return decoded;
    }

    // Four signed 16-bit values, or the marker 0x8000 and four signed 32-bit values.
    Rect position(const char* what) {
        const std::uint16_t first = u16(what);
        if (first == kLongPositionMarker) return {i32(what), i32(what), i32(what), i32(what)};
        const auto left = static_cast<std::int16_t>(first);
        const std::int16_t top = i16(what);
        const std::int16_t width = i16(what);
        const std::int16_t height = i16(what);
        return {left, top, width, height};
    }

    // A count m, then "lt", two zero bytes, the data count m - 8 and the JPEG data.
    std::vector<std::uint8_t> picture() {
        const std::size_t countAt = pos_;
        const std::uint32_t m = u32("Picture count");
        if (m > limit_ - pos_)
            fail("Picture count " + std::to_string(m) + " of " + owner_ + " runs past " +
                     limitName_ + ", which ends at byte " + std::to_string(limit_),
                 countAt);
        const std::size_t headerAt = pos_;
        if (m < kPictureHeaderSize)
            fail("Picture count " + std::to_string(m) + " of " + owner_ +
                     " is too small for its 8-byte header",
                 countAt);
        const auto header = take(4, "Picture header");
        if (header[0] != 'l' || header[1] != 't' || header[2] != 0 || header[3] != 0)
            fail("Picture of " + owner_ + " does not start with \"lt\" and two zero bytes",
                 headerAt);
        const std::size_t dataCountAt = pos_;
        const std::uint32_t k = u32("Picture data count");
        if (k != m - kPictureHeaderSize)
            fail("Picture data count " + std::to_string(k) + " of " + owner_ +
                     " disagrees with its picture count " + std::to_string(m) +
                     " (they differ by 8)",
                 dataCountAt);
        const std::size_t dataAt = pos_;
        const auto data = take(k, "Picture data");
        if (k < 4 || data[0] != 0xFF || data[1] != 0xD8)
            fail("Picture data of " + owner_ + " does not start with a JPEG start-of-image marker",
                 dataAt);
        if (data[k - 2] != 0xFF || data[k - 1] != 0xD9)
            fail("Picture data of " + owner_ + " does not end with a JPEG end-of-image marker",
                 dataAt + k - 2);
        return {data.begin(), data.end()};
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::size_t limit_;
    std::string limitName_;
    std::string owner_;
};

std::string utf8(const std::u16string& text) { return String(text).toUtf8(); }

// A name: a text, kept as UTF-8.
std::string readName(Reader& r, const char* what) { return utf8(r.text(what)); }

// Properties of `kind` up to the closing FF, into the window or the control.
void readProperties(Reader& r, Kind kind, WindowProperties* window, Control* control) {
    int previous = -1;
    for (;;) {
        const std::size_t numberAt = r.pos();
        if (numberAt >= r.limit())
            r.fail(r.limitName() + " ends at byte " + std::to_string(r.limit()) +
                       " before the FF that closes the properties of " + r.owner(),
                   numberAt);
        const std::uint8_t number = r.u8("property number");
        if (number == kEndOfProperties) return;
        const PropertyEntry* entry = findProperty(kind, number);
        if (entry == nullptr)
            r.fail("property number " + hex8(number) + " of " + r.owner() +
                       " is not a property of a " + kindName(kind),
                   numberAt);
        if (number <= previous)
            r.fail(std::string(entry->name) + " (" + hex8(number) + ") of " + r.owner() +
                       " follows property " + hex8(static_cast<std::uint8_t>(previous)) +
                       ": property numbers must ascend",
                   numberAt);
        previous = number;
        const char* what = entry->name;
        switch (entry->prop) {
            case Prop::Caption:
                (window ? window->caption : control->caption) = String(r.text(what));
                break;
            case Prop::BackColor:
                window->backColor = r.u32(what);
                break;
            case Prop::Prop19:
                window->prop19 = r.array<4>(what);
                break;
            case Prop::Prop23:
                window->prop23 = r.array<4>(what);
                break;
            case Prop::Prop24:
                window->prop24 = String(r.text(what));
                break;
            case Prop::ClientArea:
                window->clientArea = Rect{r.i32(what), r.i32(what), r.i32(what), r.i32(what)};
                break;
            case Prop::StartUpPosition:
                window->startUpPosition = r.u8(what);
                break;
            case Prop::Position:
                control->position = r.position(what);
                break;
            case Prop::Text:
                control->text = String(r.text(what));
                break;
            case Prop::TabIndex:
                control->tabIndex = r.i16(what);
                break;
            case Prop::MultiLine:
                control->multiLine = r.u8(what);
                break;
            case Prop::Picture:
                control->picture = r.picture();
                break;
        }
    }
}

void readHeader(Reader& r, Description& d, std::size_t& controlCount) {
    if (r.u8("header") != 0xFF || r.u8("header") != 0xCC)
        r.fail("header does not start with the bytes FF CC", 0);
    const std::uint16_t count = r.u16("header count");
    if (count != kHeaderCount)
        r.fail("header count is " + std::to_string(count) + ", not " + std::to_string(kHeaderCount),
               2);
    controlCount = r.u8("control count");
    if (controlCount == 0) r.fail("header declares no controls", 4);
    d.windowId1 = r.array<16>("window identifier");
    d.windowId2 = r.array<16>("window identifier");
    const std::size_t classAt = r.pos();
    if (r.array<16>("class identifier") != kFormClassId)
        r.fail("header class identifier is not that of a Form", classAt);
    for (std::size_t i = 0; i < kHeaderZeros; ++i) {
        const std::size_t at = r.pos();
        const std::uint8_t b = r.u8("header zero bytes");
        if (b != 0) r.fail("header byte " + std::to_string(at) + " is " + hex8(b) + ", not 0", at);
    }
}

}  // namespace

Description readDescription(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    Description d;
    std::size_t controlCount = 0;
    readHeader(r, d, controlCount);

    // The window record: its length runs to the last byte of the description.
    const std::size_t recordAt = r.pos();
    const std::uint32_t total = r.u32("window record length");
    if (total != bytes.size() - recordAt)
        r.fail("window record length " + std::to_string(total) + " ends at byte " +
                   std::to_string(recordAt + total) + ", but the description ends at byte " +
                   std::to_string(bytes.size()) +
                   (recordAt + total > bytes.size() ? " (truncated)" : ""),
               recordAt);
    if (total < 9)
        r.fail("window record length " + std::to_string(total) +
                   " is too short for its two lengths, its number and the closing 04",
               recordAt);
    const std::size_t closeAt = bytes.size() - 1;  // the closing 04
    r.limitTo(closeAt, "the window record");
    r.setOwner("the window");

    const std::size_t ownAt = r.pos();
    const std::uint32_t ownLength = r.u32("window's own length");
    if (ownLength < 4 || ownLength > closeAt - ownAt)
        r.fail("window's own length " + std::to_string(ownLength) +
                   (ownLength < 4 ? " is shorter than its own field"
                                  : " runs past the window record, which ends at byte " +
                                        std::to_string(closeAt)),
               ownAt);
    const std::size_t ownEnd = ownAt + ownLength;
    r.limitTo(ownEnd, "the window's own part");
    const std::size_t numberAt = r.pos();
    const std::uint8_t windowNumber = r.u8("window's control number");
    if (windowNumber != 0)
        r.fail("window's control number is " + std::to_string(windowNumber) + ", not 0", numberAt);
    d.window.name = readName(r, "window's name");
    r.setOwner("the window " + d.window.name);
    const std::size_t kindAt = r.pos();
    const std::uint8_t windowKind = r.u8("window's kind code");
    if (windowKind != static_cast<std::uint8_t>(Kind::Form))
        r.fail("window's kind code is " + hex8(windowKind) + ", not 0x0D (Form)", kindAt);
    readProperties(r, Kind::Form, &d.window, nullptr);
    if (r.pos() != ownEnd)
        r.fail("window's own length " + std::to_string(ownLength) + " ends at byte " +
                   std::to_string(ownEnd) + ", but its properties close at byte " +
                   std::to_string(r.pos() - 1),
               ownAt);
    r.limitTo(closeAt, "the window record");
    const std::size_t openAt = r.pos();
    const std::uint8_t open = r.u8("control list");
    if (open != kOpenControls)
        r.fail("the control list opens with " + hex8(open) + ", not 01", openAt);

    // The control records, each closed by FF and followed by 03 (another) or 02 (the last).
    std::array<std::size_t, 256> recordOfNumber{};  // 1-based record index, 0: not seen
    for (std::size_t index = 1;; ++index) {
        const std::string record = "control record " + std::to_string(index);
        r.setOwner(record);
        const std::size_t at = r.pos();
        const std::uint32_t length = r.u32("record length");
        if (length < 4 || length > closeAt - at)
            r.fail(record + " length " + std::to_string(length) +
                       (length < 4 ? " is shorter than its own field"
                                   : " runs past the window record, which ends at byte " +
                                         std::to_string(closeAt)),
                   at);
        const std::size_t end = at + length;
        r.limitTo(end, record + "'s length");

        Control c;
        const std::size_t controlNumberAt = r.pos();
        c.number = r.u8("control number");
        if (c.number < 1 || c.number > controlCount)
            r.fail(record + " has the control number " + std::to_string(c.number) +
                       ", outside 1.." + std::to_string(controlCount),
                   controlNumberAt);
        if (recordOfNumber[c.number] != 0)
            r.fail(record + " has the control number " + std::to_string(c.number) +
                       ", already given to control record " +
                       std::to_string(recordOfNumber[c.number]),
                   controlNumberAt);
        recordOfNumber[c.number] = index;
        c.name = readName(r, "control name");
        r.setOwner(record + " (" + c.name + ")");
        for (const Control& other : d.controls)
            if (other.name == c.name)
                r.fail(record + " has the name " + c.name + ", already given to control " +
                           std::to_string(other.number),
                       controlNumberAt + 1);
        const std::size_t controlKindAt = r.pos();
        const std::uint8_t kind = r.u8("kind code");
        if (!isKnownKind(kind) || kind == static_cast<std::uint8_t>(Kind::Form))
            r.fail(r.owner() + " has the kind code " + hex8(kind) +
                       (kind == static_cast<std::uint8_t>(Kind::Form)
                            ? ", which only the window has"
                            : ", which is no kind of control"),
                   controlKindAt);
        c.kind = static_cast<Kind>(kind);
        readProperties(r, c.kind, nullptr, &c);
        if (r.pos() != end)
            r.fail(record + " length " + std::to_string(length) + " ends at byte " +
                       std::to_string(end) + ", but its properties close at byte " +
                       std::to_string(r.pos() - 1),
                   at);
        d.controls.push_back(std::move(c));

        r.limitTo(closeAt, "the window record");
        r.setOwner(record);
        const std::size_t separatorAt = r.pos();
        const std::uint8_t separator = r.u8("separator after the record");
        if (separator == kNextControl) {
            if (index == controlCount)
                r.fail("another control record follows record " + std::to_string(index) +
                           ", but the header declares " + std::to_string(controlCount) +
                           " controls",
                       separatorAt);
        } else if (separator == kLastControl) {
            if (index != controlCount)
                r.fail("the control list ends after record " + std::to_string(index) +
                           ", but the header declares " + std::to_string(controlCount) +
                           " controls",
                       separatorAt);
            break;
        } else {
            r.fail("the byte after " + record + " is " + hex8(separator) + ", not 03 or 02",
                   separatorAt);
        }
    }

    if (r.pos() != closeAt)
        r.fail("the control list ends at byte " + std::to_string(r.pos() - 1) +
                   ", but the window record's length puts the closing 04 at byte " +
                   std::to_string(closeAt),
               r.pos());
    if (r.at(closeAt) != kEndOfDescription)
        r.fail("the description closes with " + hex8(r.at(closeAt)) + ", not 04", closeAt);
    return d;
}

// ---- Writer ----------------------------------------------------------------------------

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
