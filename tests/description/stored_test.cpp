// The two stored descriptions the build wrote, read back: their raw layout, the window's own
// values, every control's values, the picture, and the same bytes embedded in the programs.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "forms/description.h"
#include "pairquest/stored_description.h"
#include "description_bytes.h"
#include "triquest/stored_description.h"

namespace {

using forms::Description;
using forms::Kind;
using forms::Rect;
using namespace description_test;

constexpr int kNone = -1;

// One control as the window's table gives it; "" for a caption or text that is not stored.
struct ControlRow {
    int number;
    const char* name;
    Kind kind;
    Rect position;
    int tabIndex;
    std::u16string caption;
    std::u16string text;
    bool multiLine;
};

struct WindowCase {
    const char* name;
    std::size_t length;
    std::u16string caption;
    Rect clientArea;
    std::size_t pictureLength;
    int pictureWidth, pictureHeight;
    bool longImagePosition;
    std::vector<ControlRow> controls;
    std::span<const std::uint8_t> (*embedded)();
};

const std::u16string kClear = u"Очистить экран";
const std::u16string kSolve = u"Решить!";

const WindowCase kFormpair2 = {
    "formpair2",
    687612,
    u"Диофантово уравнение с двумя неизвестными",
    {225, 570, 10305, 7125},
    686730,
    2560,
    1600,
    true,
    {
        {1, "ty", Kind::TextBox, {720, 8280, 1455, 735}, 10, u"", u"Text1", false},
        {2, "tx", Kind::TextBox, {720, 7320, 1455, 735}, 9, u"", u"Text1", false},
        {3, "Command1", Kind::CommandButton, {600, 5280, 1815, 1815}, 8, kClear, u"", false},
        {4, "r", Kind::TextBox, {3000, 2640, 7095, 8295}, 7, u"", u"", true},
        {5, "tx2", Kind::TextBox, {720, 4200, 1575, 855}, 6, u"", u"", false},
        {6, "tx1", Kind::TextBox, {720, 2880, 1575, 855}, 5, u"", u"", false},
        {7, "rezylt", Kind::CommandButton, {6480, 1440, 2895, 615}, 4, kSolve, u"", false},
        {8, "tc", Kind::TextBox, {4080, 1320, 1815, 735}, 3, u"", u"", false},
        {9, "tb", Kind::TextBox, {2160, 1320, 1455, 735}, 2, u"", u"", false},
        {10, "ta", Kind::TextBox, {600, 1320, 1095, 735}, 1, u"", u"", false},
        {12, "Label5", Kind::Label, {1080, 2520, 855, 255}, 14, u"  Minimum", u"", false},
        {11, "Label6", Kind::Label, {1080, 3840, 855, 255}, 15, u" Maximum", u"", false},
        {13, "Label4", Kind::Label, {4800, 960, 255, 255}, 13, u" c", u"", false},
        {14, "Label3", Kind::Label, {2760, 960, 255, 255}, 12, u" b", u"", false},
        {15, "Label2", Kind::Label, {960, 960, 255, 255}, 11, u" \u0430", u"", false},
        {16,
         "Label1",
         Kind::Label,
         {1200, 240, 7815, 375},
         0,
         std::u16string(42, u' ') + u"Диофантово уравнение с двумя неизвестными. Ввыедите данные",
         u"",
         false},
        {17, "Image1", Kind::Image, {0, 0, 38640, 26280}, kNone, u"", u"", false},
    },
    pairquest::storedDescription,
};

const WindowCase kForm1 = {
    "Form1",
    116295,
    u"Диофантово уравнение (3 неизветных)",
    {225, 570, 10410, 7170},
    115334,
    1366,
    768,
    false,
    {
        {1, "tz", Kind::TextBox, {2400, 7320, 495, 285}, 18, u"", u"Text1", false},
        {2, "td", Kind::TextBox, {6000, 1320, 1095, 735}, 16, u"", u"", false},
        {3, "ty", Kind::TextBox, {1560, 7320, 615, 285}, 10, u"", u"Text1", false},
        {4, "tx", Kind::TextBox, {720, 7320, 615, 285}, 9, u"", u"Text1", false},
        {5, "Command1", Kind::CommandButton, {600, 5400, 1815, 1815}, 8, kClear, u"", false},
        {6, "r", Kind::TextBox, {3000, 2400, 7095, 5415}, 7, u"", u"", true},
        {7, "tx2", Kind::TextBox, {720, 4200, 1575, 855}, 6, u"", u"", false},
        {8, "tx1", Kind::TextBox, {720, 2880, 1575, 855}, 5, u"", u"", false},
        {9, "rezylt", Kind::CommandButton, {7320, 1320, 2895, 735}, 4, kSolve, u"", false},
        {10, "tc", Kind::TextBox, {4080, 1320, 1455, 735}, 3, u"", u"", false},
        {11, "tb", Kind::TextBox, {2160, 1320, 1455, 735}, 2, u"", u"", false},
        {12, "ta", Kind::TextBox, {600, 1320, 1095, 735}, 1, u"", u"", false},
        {13, "Label7", Kind::Label, {6360, 960, 255, 255}, 17, u"\"d\"", u"", false},
        {14, "Label6", Kind::Label, {960, 3840, 1215, 255}, 15, u"Макс.диапозон", u"", false},
        {15, "Label5", Kind::Label, {960, 2400, 1215, 255}, 14, u"Мин.диапозон", u"", false},
        {16, "Label4", Kind::Label, {4680, 960, 375, 255}, 13, u" \"c\"", u"", false},
        {17, "Label3", Kind::Label, {2760, 960, 375, 255}, 12, u" \"b\"", u"", false},
        {18, "Label2", Kind::Label, {960, 960, 375, 255}, 11, u" \"a\"", u"", false},
        {19,
         "Label1",
         Kind::Label,
         {1440, 480, 7935, 255},
         0,
         u" Программа, решающая линейное диофантово уравнение методом перебора (с тремя "
         u"неизвестными)",
         u"",
         false},
        {20, "Image1", Kind::Image, {0, 0, 20490, 11520}, kNone, u"", u"", false},
    },
    triquest::storedDescription,
};

struct JpegHeader {
    int width = 0, height = 0, components = 0;
};

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The size and components of a JPEG from its header, or nullopt when libjpeg refuses it.
std::optional<JpegHeader> readJpegHeader(const std::vector<std::uint8_t>& data) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
    };
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const JpegHeader header{static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                            info.num_components};
    jpeg_destroy_decompress(&info);
    return header;
}

class StoredDescription : public ::testing::TestWithParam<const WindowCase*> {
  protected:
    const WindowCase& w = *GetParam();
    const std::vector<std::uint8_t> bytes = storedBytes(w.name);
};

TEST_P(StoredDescription, HeaderAndClosingBytes) {
    ASSERT_EQ(bytes.size(), w.length);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xCC);
    EXPECT_EQ(u16At(bytes, 2), 49);
    EXPECT_EQ(bytes[4], w.controls.size());
    const std::vector<std::uint8_t> formClass = {0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11,
                                                 0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};
    EXPECT_TRUE(std::equal(formClass.begin(), formClass.end(), bytes.begin() + 37));
    EXPECT_TRUE(std::all_of(bytes.begin() + 53, bytes.begin() + 89, [](auto b) { return b == 0; }));
    EXPECT_EQ(u32At(bytes, 89), w.length - 89);  // the window record runs to the last byte
    // The last record's FF, the 02 after the last record, the closing 04.
    EXPECT_EQ(bytes[w.length - 3], 0xFF);
    EXPECT_EQ(bytes[w.length - 2], 0x02);
    EXPECT_EQ(bytes[w.length - 1], 0x04);
}

TEST_P(StoredDescription, WindowProperties) {
    const Description d = forms::readDescription(bytes);
    const forms::WindowProperties& p = d.window;
    EXPECT_EQ(p.name, w.name);
    ASSERT_TRUE(p.caption);
    EXPECT_EQ(p.caption->view(), w.caption);
    EXPECT_EQ(p.backColor, 0x8000000Au);
    EXPECT_EQ(p.prop19, (std::array<std::uint8_t, 4>{0x01, 0x00, 0x42, 0x00}));
    EXPECT_EQ(p.prop23, (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(p.prop24);
    EXPECT_EQ(p.prop24->view(), u"Form1");
    EXPECT_EQ(p.clientArea, w.clientArea);
    EXPECT_EQ(p.startUpPosition, 3);
}

TEST_P(StoredDescription, EveryControlInStoredOrderFoundByNumberAndName) {
    const forms::Form form(forms::readDescription(bytes));
    ASSERT_EQ(form.controls().size(), w.controls.size());
    for (std::size_t i = 0; i < w.controls.size(); ++i) {
        const ControlRow& row = w.controls[i];
        const forms::Control& c = form.controls()[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(c.number, row.number);
        EXPECT_EQ(c.name, row.name);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.position, row.position);
        if (row.tabIndex == kNone)
            EXPECT_FALSE(c.tabIndex);
        else
            EXPECT_EQ(c.tabIndex, row.tabIndex);
        // Texts decode to exactly these characters; one not stored is absent.
        EXPECT_EQ(c.caption ? std::optional(c.caption->str()) : std::nullopt,
                  row.caption.empty() ? std::nullopt : std::optional(row.caption));
        EXPECT_EQ(c.text ? std::optional(c.text->str()) : std::nullopt,
                  row.text.empty() ? std::nullopt : std::optional(row.text));
        EXPECT_EQ(c.multiLine, row.multiLine ? std::optional<std::uint8_t>(0xFF) : std::nullopt);
        EXPECT_EQ(c.picture.has_value(), row.kind == Kind::Image);
        EXPECT_EQ(form.find(row.number), &c);
        EXPECT_EQ(form.find(row.name), &c);
    }
    EXPECT_EQ(form.find(0), nullptr);
    EXPECT_EQ(form.find(static_cast<int>(w.controls.size()) + 1), nullptr);
}

TEST_P(StoredDescription, PictureEndsWhereItsCountSaysAndThePositionFollows) {
    // Image1's record: its name, kind 0x18, then property 0x02 and the picture's count.
    const std::vector<std::uint8_t> start = {6, 0, 'I', 'm', 'a', 'g', 'e', '1', 0, 0x18, 0x02};
    const auto found = std::search(bytes.begin(), bytes.end(), start.begin(), start.end());
    ASSERT_NE(found, bytes.end());
    const std::size_t at = static_cast<std::size_t>(found - bytes.begin()) + start.size();
    EXPECT_EQ(u32At(bytes, at), w.pictureLength + 8);
    EXPECT_EQ(std::string(bytes.begin() + at + 4, bytes.begin() + at + 8),
              std::string("lt\0\0", 4));
    EXPECT_EQ(u32At(bytes, at + 8), w.pictureLength);
    const std::size_t end = at + 12 + w.pictureLength;
    EXPECT_EQ(bytes[end - 2], 0xFF);  // the end-of-image marker
    EXPECT_EQ(bytes[end - 1], 0xD9);

    // Position 0x03: the long form (marker and four 32-bit values) or the short one.
    EXPECT_EQ(bytes[end], 0x03);
    const Rect& p = w.controls.back().position;
    std::size_t close = 0;
    if (w.longImagePosition) {
        EXPECT_EQ(u16At(bytes, end + 1), 0x8000);
        EXPECT_EQ(u32At(bytes, end + 11), static_cast<std::uint32_t>(p.width));
        EXPECT_EQ(u32At(bytes, end + 15), static_cast<std::uint32_t>(p.height));
        close = end + 19;
    } else {
        EXPECT_EQ(u16At(bytes, end + 5), p.width);
        EXPECT_EQ(u16At(bytes, end + 7), p.height);
        close = end + 9;
    }
    EXPECT_EQ(close, bytes.size() - 3);  // then FF, 02, 04

    const Description d = forms::readDescription(bytes);
    const std::vector<std::uint8_t>& picture = *d.controls.back().picture;
    EXPECT_TRUE(
        std::equal(picture.begin(), picture.end(), bytes.begin() + at + 12, bytes.begin() + end));
    const auto header = readJpegHeader(picture);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, w.pictureWidth);
    EXPECT_EQ(header->height, w.pictureHeight);
    EXPECT_EQ(header->components, 3);
}

TEST_P(StoredDescription, WritingWhatWasReadGivesTheSameBytes) {
    EXPECT_EQ(forms::writeDescription(forms::readDescription(bytes)), bytes);
}

TEST_P(StoredDescription, ProgramEmbedsTheSameBytes) {
    const std::span<const std::uint8_t> embedded = w.embedded();
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), bytes.begin(), bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Windows, StoredDescription, ::testing::Values(&kFormpair2, &kForm1),
                         [](const auto& param) { return std::string(param.param->name); });

TEST(StoredDescriptionLayout, NameTextIsCountLetterAndUncountedZero) {
    // Control 4 of formpair2: number 04, name "r" as 01 00 'r' 00, kind 02.
    const std::vector<std::uint8_t> bytes = storedBytes("formpair2");
    const std::vector<std::uint8_t> record = {0x04, 0x01, 0x00, 'r', 0x00, 0x02};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), record.begin(), record.end()), bytes.end());
}

}  // namespace
