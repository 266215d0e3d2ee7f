#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/pictures/canvas.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/random.h"

namespace pictures {
namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1600;
constexpr std::size_t kSize = 686730;
constexpr int kDotsPerInch = 1;
constexpr int kQuality = 92;
constexpr std::uint64_t kSeed = 0x5EED'F0A1'2002ull;
constexpr double kPi = 3.14159265358979323846;

// The wash from top (0) to bottom (1).
Colour wash(double t) {
    struct Stop {
        double at;
        Colour colour;
    };
    static constexpr Stop stops[] = {
        {0.00, {22, 70, 205}},   // blue
        {0.32, {88, 62, 210}},   // violet
        {0.58, {118, 36, 158}},  // purple
        {0.82, {112, 18, 70}},   // wine
        {1.00, {80, 8, 24}},     // dark red
    };
    t = std::clamp(t, 0.0, 1.0);
    for (std::size_t i = 1; i < std::size(stops); ++i) {
        if (t <= stops[i].at) {
            double u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            u = u * u * (3 - 2 * u);
            return mix(stops[i - 1].colour, stops[i].colour, static_cast<float>(u));
        }
    }
    return stops[std::size(stops) - 1].colour;
}

// The smooth gradient, bent by slow waves so that the bands are not straight.
void draw_wash(Canvas& canvas) {
    for (int y = 0; y < kHeight; ++y) {
        double v = static_cast<double>(y) / (kHeight - 1);
        for (int x = 0; x < kWidth; ++x) {
            double u = static_cast<double>(x) / (kWidth - 1);
            double bend = 0.07 * std::sin(2 * kPi * (0.7 * u + 0.15)) * std::cos(kPi * v * 1.2) +
                          0.035 * std::sin(2 * kPi * (1.9 * u + 0.6 * v + 0.3));
            canvas.at(x, y) = wash(v + bend);
        }
    }
}

// Large soft clouds of colour over the wash, each a Gaussian cut off at three widths.
void draw_clouds(Canvas& canvas, Random& random) {
    static constexpr Colour tints[] = {
        {40, 110, 235}, {120, 80, 230}, {150, 40, 170}, {140, 20, 60}, {60, 150, 220}};
    for (int i = 0; i < 16; ++i) {
        double cx = random.uniform(-0.1, 1.1) * kWidth;
        double cy = random.uniform(-0.1, 1.1) * kHeight;
        double sigma = random.uniform(160, 520);
        float strength = static_cast<float>(random.uniform(0.15, 0.4));
        // The tint follows the height: blue clouds high, red ones low.
        int band = std::clamp(static_cast<int>(cy / kHeight * 4 + random.uniform(-0.6, 0.6)), 0, 3);
        Colour tint = random.uniform() < 0.2 ? tints[4] : tints[band];
        int x0 = std::max(0, static_cast<int>(cx - 3 * sigma));
        int x1 = std::min(kWidth - 1, static_cast<int>(cx + 3 * sigma));
        int y0 = std::max(0, static_cast<int>(cy - 3 * sigma));
        int y1 = std::min(kHeight - 1, static_cast<int>(cy + 3 * sigma));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                float g = static_cast<float>(std::exp(-d2 / (2 * sigma * sigma)));
                canvas.blend(x, y, tint, strength * g);
            }
        }
    }
}

// Faint vertical lines of light that fade in and out along their length.
void draw_streaks(Canvas& canvas, Random& random) {
    const Colour light{175, 205, 255};
    for (int i = 0; i < 46; ++i) {
        double cx = random.uniform(0, kWidth);
        bool wide = random.uniform() < 0.3;
        double sigma = wide ? random.uniform(6, 18) : random.uniform(0.8, 2.5);
        double strength = wide ? random.uniform(8, 18) : random.uniform(14, 38);
        double top = random.uniform(-0.4, 0.5) * kHeight;
        double length = random.uniform(0.4, 1.1) * kHeight;
        double ripple = random.uniform(0.004, 0.02);
        double phase = random.uniform(0, 2 * kPi);
        int x0 = std::max(0, static_cast<int>(cx - 4 * sigma));
        int x1 = std::min(kWidth - 1, static_cast<int>(cx + 4 * sigma) + 1);
        int y0 = std::max(0, static_cast<int>(top));
        int y1 = std::min(kHeight - 1, static_cast<int>(top + length));
        for (int y = y0; y <= y1; ++y) {
            double along = (y - top) / length;
            double envelope = std::pow(std::max(0.0, std::sin(kPi * along)), 1.5) *
                              (0.75 + 0.25 * std::sin(y * ripple + phase));
            for (int x = x0; x <= x1; ++x) {
                double dx = x + 0.5 - cx;
                double across = std::exp(-dx * dx / (2 * sigma * sigma));
                Colour& p = canvas.at(x, y);
                p = p + light * static_cast<float>(strength * envelope * across / 255);
            }
        }
    }
}

// Small glowing dots: a bright core with a soft halo, white or turquoise.
void draw_dots(Canvas& canvas, Random& random) {
    const Colour white_halo{220, 230, 255}, white_core{255, 255, 255};
    const Colour turquoise_halo{40, 225, 210}, turquoise_core{190, 255, 245};
    for (int i = 0; i < 900; ++i) {
        double cx = random.uniform(0, kWidth);
        double cy = random.uniform(0, kHeight);
        bool turquoise = random.uniform() < 0.45;
        double size = random.uniform();
        double core = 0.6 + 3.4 * size * size;
        double sigma = core * random.uniform(2.2, 4.5) + 1.5;
        double glow = random.uniform(40, 150);
        double shine = random.uniform(0.5, 1.0);
        const Colour& halo = turquoise ? turquoise_halo : white_halo;
        const Colour& centre = turquoise ? turquoise_core : white_core;
        int reach = static_cast<int>(4 * sigma) + 2;
        int x0 = std::max(0, static_cast<int>(cx) - reach);
        int x1 = std::min(kWidth - 1, static_cast<int>(cx) + reach);
        int y0 = std::max(0, static_cast<int>(cy) - reach);
        int y1 = std::min(kHeight - 1, static_cast<int>(cy) + reach);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                double r = std::sqrt(dx * dx + dy * dy);
                float halo_part =
                    static_cast<float>(glow * std::exp(-r * r / (2 * sigma * sigma)) / 255);
                float core_part = static_cast<float>(shine * std::clamp(core + 0.5 - r, 0.0, 1.0));
                Colour& p = canvas.at(x, y);
                p = p + halo * halo_part;
                p = mix(p, centre, core_part);
            }
        }
    }
}

Canvas draw() {
    Random random(kSeed);
    Canvas canvas(kWidth, kHeight);
    draw_wash(canvas);
    draw_clouds(canvas, random);
    draw_streaks(canvas, random);
    draw_dots(canvas, random);
    return canvas;
}

}  // namespace

Picture make_backdrop() {
    Canvas canvas = draw();
    JpegSettings settings;
    settings.quality = kQuality;
    settings.full_chroma = true;
    settings.dots_per_inch = kDotsPerInch;

    // The grain sets the size: more grain, more bytes. Bisect for a grain whose file only just
    // fits, so that few fill bytes are left to add.
    auto encode = [&](float grain) {
        return encode_jpeg(canvas.to_rgb8(grain, kSeed), kWidth, kHeight, settings);
    };
    float lo = 0, hi = 16;
    Bytes best = encode(lo);
    if (best.size() > kSize) throw std::runtime_error("backdrop too large even without grain");
    for (int step = 0; step < 24; ++step) {
        float mid = (lo + hi) / 2;
        Bytes trial = encode(mid);
        if (trial.size() <= kSize) {
            lo = mid;
            best = std::move(trial);
        } else {
            hi = mid;
        }
    }
    std::size_t fill = kSize - best.size();
    pad_to_size(best, kSize);
    return {std::move(best),
            {kSize, kWidth, kHeight, kDotsPerInch, ""},
            "quality " + std::to_string(kQuality) + ", grain " + std::to_string(lo) + ", " +
                std::to_string(fill) + " fill bytes"};
}

}  // namespace pictures
