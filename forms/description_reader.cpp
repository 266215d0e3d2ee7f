// Reading the stored window description: a header, the window record with the window's own
// properties, the control records, and the closing byte. The reader checks every length,
// count and separator and never reads past the bytes it is given.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "description.h"
#include "description_format.h"

namespace forms {

using namespace description_format;

DescriptionError::DescriptionError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), offset_(offset) {}

namespace {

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

}  // namespace forms
