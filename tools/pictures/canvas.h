#pragma once

#include <cstdint>
#include <vector>

namespace pictures {

// A colour in 8-bit channel units, kept as floats while drawing.
struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour operator*(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour mix(Colour a, Colour b, float t) { return a * (1 - t) + b * t; }

// An RGB drawing surface, row by row from the top.
class Canvas {
  public:
    Canvas(int width, int height, Colour fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Colour& at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }

    // Paints colour over the pixel with the given opacity (0..1).
    void blend(int x, int y, Colour c, float alpha) {
        Colour& p = at(x, y);
        p = mix(p, c, alpha);
    }

    // 8-bit RGB rows, each channel rounded and clamped. A non-zero grain adds the same small
    // pseudo-random offset (at most grain either way) to the three channels of each pixel; it
    // hides banding in smooth washes and depends only on the position and the seed.
    std::vector<unsigned char> to_rgb8(float grain = 0, std::uint64_t seed = 0) const;

  private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

}  // namespace pictures
