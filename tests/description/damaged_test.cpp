// Damaged copies of Form1's stored description: each is refused with a DescriptionError that
// names what disagrees and the byte where it was found, never read past its end.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "forms/description.h"
#include "description_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace description_test;

// Offsets in Form1's description, found by walking its lengths.
struct Layout {
    std::size_t ownLength = 93;  // the window's own length
    std::size_t windowNumber = 97;
    std::size_t windowKind = 106;
    std::size_t openList = 0;             // the 01 before the first record
    std::vector<std::size_t> records;     // each record's length field
    std::vector<std::size_t> separators;  // the byte after each record
    std::size_t picture = 0;              // Image1's picture count

    explicit Layout(const Bytes& b) {
        openList = ownLength + u32At(b, ownLength);
        std::size_t at = openList + 1;
        for (;;) {
            records.push_back(at);
            at += u32At(b, at);
            separators.push_back(at);
            if (b.at(at++) == 0x02) break;
        }
        // Image1, the last record: length, number, name "Image1" as a text, kind, 0x02.
        picture = records.back() + 4 + 1 + 9 + 1 + 1;
    }
};

const Bytes& form1() {
    static const Bytes bytes = storedBytes("Form1");
    return bytes;
}

const Layout& layout() {
    static const Layout l(form1());
    return l;
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::function<std::size_t()> offset;  // where the refusal must point
    const char* says;                     // a part of its message
};

// Record i's field at `field` bytes from its start (tz is record 0, td record 1).
std::size_t inRecord(std::size_t i, std::size_t field) { return layout().records[i] + field; }

const Damage kDamages[] = {
    {"empty", [](Bytes& b) { b.clear(); }, [] { return 0; }, "truncated"},
    {"cut inside the header", [](Bytes& b) { b.resize(50); }, [] { return 37; }, "truncated"},
    {"one byte short", [](Bytes& b) { b.pop_back(); }, [] { return 89; }, "truncated"},
    {"a byte after the closing 04", [](Bytes& b) { b.push_back(0x04); }, [] { return 89; },
     "window record length"},
    {"header FF CD", [](Bytes& b) { b[1] = 0xCD; }, [] { return 0; }, "FF CC"},
    {"header count 48", [](Bytes& b) { b[2] = 48; }, [] { return 2; }, "header count is 48"},
    {"another class", [](Bytes& b) { b[40] ^= 1; }, [] { return 37; }, "class identifier"},
    {"a header zero byte set", [](Bytes& b) { b[60] = 7; }, [] { return 60; }, "not 0"},
    {"no controls declared", [](Bytes& b) { b[4] = 0; }, [] { return 4; }, "no controls"},
    {"one control fewer declared", [](Bytes& b) { b[4] = 19; },
     [] { return layout().separators[18]; }, "header declares 19"},
    {"one control more declared", [](Bytes& b) { b[4] = 21; },
     [] { return layout().separators[19]; }, "header declares 21"},
    {"window length one too long", [](Bytes& b) { putU32(b, 89, u32At(b, 89) + 1); },
     [] { return 89; }, "window record length"},
    {"window record too short for itself",
     [](Bytes& b) {
         b.resize(89 + 5);
         putU32(b, 89, 5);
     },
     [] { return 89; }, "too short"},
    {"window's own length one too long", [](Bytes& b) { putU32(b, 93, u32At(b, 93) + 1); },
     [] { return 93; }, "window's own length"},
    {"window's own length past the record", [](Bytes& b) { putU32(b, 93, 0x7FFFFFFF); },
     [] { return 93; }, "runs past"},
    {"window number 1", [](Bytes& b) { b[layout().windowNumber] = 1; },
     [] { return layout().windowNumber; }, "window's control number is 1"},
    {"window of kind Label", [](Bytes& b) { b[layout().windowKind] = 0x01; },
     [] { return layout().windowKind; }, "window's kind code"},
    {"control list not opened by 01", [](Bytes& b) { b[layout().openList] = 0x03; },
     [] { return layout().openList; }, "opens with 0x03"},
    {"record length one too long", [](Bytes& b) { putU32(b, inRecord(0, 0), 34); },
     [] { return inRecord(0, 0); }, "control record 1 length 34"},
    {"record length one too short", [](Bytes& b) { putU32(b, inRecord(0, 0), 32); },
     [] { return inRecord(0, 0) + 32; }, "length ends at byte"},
    {"record length past the window", [](Bytes& b) { putU32(b, inRecord(0, 0), 0xFFFFFFF0); },
     [] { return inRecord(0, 0); }, "runs past the window record"},
    {"record length below its field", [](Bytes& b) { putU32(b, inRecord(0, 0), 3); },
     [] { return inRecord(0, 0); }, "shorter than its own field"},
    {"separator 05", [](Bytes& b) { b[layout().separators[0]] = 0x05; },
     [] { return layout().separators[0]; }, "not 03 or 02"},
    {"list ends after the first record", [](Bytes& b) { b[layout().separators[0]] = 0x02; },
     [] { return layout().separators[0]; }, "ends after record 1"},
    {"closing byte 05", [](Bytes& b) { b.back() = 0x05; }, [] { return form1().size() - 1; },
     "closes with 0x05"},
    {"control number 0", [](Bytes& b) { b[inRecord(0, 4)] = 0; }, [] { return inRecord(0, 4); },
     "outside 1..20"},
    {"control number given twice", [](Bytes& b) { b[inRecord(1, 4)] = 1; },
     [] { return inRecord(1, 4); }, "already given to control record 1"},
    {"control name given twice", [](Bytes& b) { b[inRecord(1, 8)] = 'z'; },  // td -> tz
     [] { return inRecord(1, 5); }, "name tz"},
    {"unknown kind code", [](Bytes& b) { b[inRecord(0, 10)] = 0x07; },
     [] { return inRecord(0, 10); }, "no kind of control"},
    {"a control of kind Form", [](Bytes& b) { b[inRecord(0, 10)] = 0x0D; },
     [] { return inRecord(0, 10); }, "only the window has"},
    // tz: kind at +10, position 0x04 at +11, Text 0x0B at +20 ("Text1" at +23, its zero at
    // +28), tab index 0x12 at +29.
    {"Caption in a TextBox", [](Bytes& b) { b[inRecord(0, 20)] = 0x01; },
     [] { return inRecord(0, 20); }, "is not a property of a TextBox"},
    {"properties out of order", [](Bytes& b) { b[inRecord(0, 29)] = 0x04; },
     [] { return inRecord(0, 29); }, "must ascend"},
    {"text not closed by a zero byte", [](Bytes& b) { b[inRecord(0, 28)] = 'x'; },
     [] { return inRecord(0, 28); }, "zero byte"},
    {"a byte code page 1251 lacks", [](Bytes& b) { b[inRecord(0, 23)] = 0x98; },
     [] { return inRecord(0, 23); }, "code page 1251"},
    {"picture count past its record",
     [](Bytes& b) { putU32(b, layout().picture, u32At(b, layout().picture) + 100); },
     [] { return layout().picture; }, "runs past"},
    {"picture data count off by one",
     [](Bytes& b) { putU32(b, layout().picture + 8, u32At(b, layout().picture + 8) - 1); },
     [] { return layout().picture + 8; }, "disagrees with its picture count"},
    {"picture header not lt", [](Bytes& b) { b[layout().picture + 4] = 'L'; },
     [] { return layout().picture + 4; }, "\"lt\""},
    {"picture not a JPEG", [](Bytes& b) { b[layout().picture + 12] = 0; },
     [] { return layout().picture + 12; }, "start-of-image"},
};

class DamagedDescription : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDescription, IsRefusedNamingWhatAndWhere) {
    const Damage& d = GetParam();
    Bytes bytes = form1();
    d.damage(bytes);
    try {
        forms::readDescription(bytes);
        FAIL() << "read a description with " << d.what;
    } catch (const forms::DescriptionError& e) {
        EXPECT_EQ(e.offset(), d.offset()) << e.what();
        EXPECT_NE(std::string(e.what()).find(d.says), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("at byte " + std::to_string(e.offset())),
                  std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Form1, DamagedDescription, ::testing::ValuesIn(kDamages),
                         [](const auto& param) {
                             std::string name;
                             for (const char c : std::string(param.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Cut after any byte of the first records, with the window's length made to agree and the
// closing 04 put back: the inner lengths and counts still disagree, and are refused.
TEST(DamagedDescriptionCuts, EveryCutInsideTheRecordsIsRefused) {
    const Bytes& whole = form1();
    for (std::size_t n = 89 + 9; n < layout().records[3]; ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        cut.push_back(0x04);
        putU32(cut, 89, static_cast<std::uint32_t>(cut.size() - 89));
        EXPECT_THROW(forms::readDescription(cut), forms::DescriptionError) << "cut at " << n;
    }
}

}  // namespace
