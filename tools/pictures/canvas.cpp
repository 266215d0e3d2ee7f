#include "tools/pictures/canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/pictures/random.h"

namespace pictures {

Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

std::vector<unsigned char> Canvas::to_rgb8(float grain, std::uint64_t seed) const {
    std::vector<unsigned char> out(pixels_.size() * 3);
    auto channel = [](float v) {
        return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float offset = 0;
            if (grain != 0) {
                // Triangular noise in (-1, 1): the sum of two uniform values from one hash.
                std::uint64_t h = Random::mix(seed ^ (static_cast<std::uint64_t>(y) << 32 | x));
                float u1 = static_cast<float>(h & 0xFFFFFF) / 0x1000000;
                float u2 = static_cast<float>((h >> 24) & 0xFFFFFF) / 0x1000000;
                offset = (u1 + u2 - 1) * grain;
            }
            const Colour& p = at(x, y);
            std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
            out[i] = channel(p.r + offset);
            out[i + 1] = channel(p.g + offset);
            out[i + 2] = channel(p.b + offset);
        }
    }
    return out;
}

}  // namespace pictures
