// Draws the programs' icon and writes it as an .ico file with three images: 32 x 32 in
// 2 colours, 32 x 32 in 16 colours and 16 x 16 in 16 colours, each an uncompressed
// device-independent bitmap with its 1-bit mask. The drawing: a white window with a black
// outline, an aqua title bar and a silver line beneath it, slanted, with a grey shadow at its
// lower right. Around it the 16-colour images are transparent and the 2-colour one inverts
// the screen. Deterministic: the same bytes every run.
//
//   make_icon <out.ico>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// The standard Windows 16-colour palette, as RGB.
constexpr std::uint32_t kPalette16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

enum Ink : std::uint8_t { Outside, Black, Aqua, Silver, Grey, White };

// Palette index of each ink in the 16-colour images.
constexpr std::uint8_t kIndex16[] = {0, 0, 14, 7, 8, 15};
// In two colours the title bar turns black, the silver line white and the grey shadow a
// black-and-white checkerboard.
constexpr std::uint8_t kIndex2[] = {0, 0, 0, 1, 0, 1};

// The slanted window: a parallelogram whose horizontal edges stay level and whose sides lean
// right going up.
struct Shape {
    double left;   // x of the bottom-left corner
    double top;    // y of the top edge
    double width;  // along the level edges
    double height;
    double slant;   // horizontal shift per row going up
    double title;   // rows of outline plus title bar
    double shadow;  // offset of the shadow, right and down
};

Ink inkAt(const Shape& s, int px, int py) {
    const double x = px + 0.5;
    const double y = py + 0.5;
    const double bottom = s.top + s.height;
    auto local = [&](double dx, double dy, double& u, double& v) {
        u = (x - dx) - (s.left + s.slant * (bottom - (y - dy)));
        v = (y - dy) - s.top;
        return u >= 0 && u < s.width && v >= 0 && v < s.height;
    };
    double u = 0, v = 0;
    if (local(0, 0, u, v)) {
        if (u < 1 || u >= s.width - 1 || v < 1 || v >= s.height - 1) return Black;
        if (v < s.title) return Aqua;
        if (v < s.title + 1) return Silver;
        return White;
    }
    if (local(s.shadow, s.shadow, u, v)) return Grey;
    return Outside;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

struct Image {
    int size;
    int bits;  // 1 or 4
    std::vector<std::uint8_t> dib;
};

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette, the colour bits and
// the AND mask, both bottom-up with rows padded to 32 bits.
Image drawImage(const Shape& shape, int size, int bits) {
    const int colours = 1 << bits;
    const int xorRow = (size * bits + 31) / 32 * 4;
    const int andRow = (size + 31) / 32 * 4;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>((xorRow + andRow) * size);

    Image image{size, bits, {}};
    std::vector<std::uint8_t>& d = image.dib;
    put32(d, 40);
    put32(d, static_cast<std::uint32_t>(size));
    put32(d, static_cast<std::uint32_t>(size * 2));
    put16(d, 1);
    put16(d, static_cast<unsigned>(bits));
    put32(d, 0);  // BI_RGB
    put32(d, imageBytes);
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t rgb = bits == 1 ? (i ? 0xFFFFFF : 0x000000) : kPalette16[i];
        d.push_back(static_cast<std::uint8_t>(rgb));
        d.push_back(static_cast<std::uint8_t>(rgb >> 8));
        d.push_back(static_cast<std::uint8_t>(rgb >> 16));
        d.push_back(0);
    }

    std::vector<std::uint8_t> colour(static_cast<std::size_t>(xorRow * size), 0);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(andRow * size), 0);
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;  // bottom-up
        for (int x = 0; x < size; ++x) {
            const Ink ink = inkAt(shape, x, y);
            std::uint8_t index = bits == 1 ? kIndex2[ink] : kIndex16[ink];
            if (bits == 1 && ink == Grey) index = (x + y) % 2;
            if (ink == Outside) {
                mask[row * andRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                // Mask 1 with colour 0 keeps the screen; with colour 1 it inverts it.
                index = bits == 1 ? 1 : 0;
            }
            if (bits == 1) {
                if (index)
                    colour[row * xorRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else {
                colour[row * xorRow + x / 2] |=
                    static_cast<std::uint8_t>(x % 2 ? index : index << 4);
            }
        }
    }
    d.insert(d.end(), colour.begin(), colour.end());
    d.insert(d.end(), mask.begin(), mask.end());
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_icon <out.ico>\n";
        return 2;
    }
    const Shape large{2, 3, 21, 23, 0.25, 6, 2};
    const Shape small{1, 1, 10, 12, 0.25, 3, 1};
    const std::vector<Image> images = {
        drawImage(large, 32, 1),
        drawImage(large, 32, 4),
        drawImage(small, 16, 4),
    };

    std::vector<std::uint8_t> ico;
    put16(ico, 0);
    put16(ico, 1);  // icon
    put16(ico, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& im : images) {
        ico.push_back(static_cast<std::uint8_t>(im.size));
        ico.push_back(static_cast<std::uint8_t>(im.size));
        ico.push_back(static_cast<std::uint8_t>(1 << im.bits));  // colour count
        ico.push_back(0);
        put16(ico, 1);  // planes
        put16(ico, static_cast<unsigned>(im.bits));
        put32(ico, static_cast<std::uint32_t>(im.dib.size()));
        put32(ico, offset);
        offset += static_cast<std::uint32_t>(im.dib.size());
    }
    for (const Image& im : images) ico.insert(ico.end(), im.dib.begin(), im.dib.end());

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    if (!out) {
        std::cerr << "make_icon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
