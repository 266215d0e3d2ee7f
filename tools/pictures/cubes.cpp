#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/pictures/canvas.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/random.h"

namespace pictures {
namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr std::size_t kSize = 115334;
constexpr int kDotsPerInch = 72;
constexpr std::uint64_t kSeed = 0x5EED'C0BE'2003ull;
// The size is fitted by how many of the cubes are drawn and the quality; these bound both.
constexpr int kMostCubes = 200;
constexpr int kFewestCubes = 130;
constexpr int kLowestQuality = 72;
constexpr int kHighestQuality = 88;

struct Vec3 {
    double x, y, z;
};

Vec3 rotate(const std::array<double, 9>& m, Vec3 v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// A rotation drawn evenly from all rotations (a uniform random unit quaternion).
std::array<double, 9> random_rotation(Random& random) {
    constexpr double kPi = 3.14159265358979323846;
    double u1 = random.uniform(), u2 = random.uniform(), u3 = random.uniform();
    double a = std::sqrt(1 - u1), b = std::sqrt(u1);
    double w = a * std::sin(2 * kPi * u2), x = a * std::cos(2 * kPi * u2);
    double y = b * std::sin(2 * kPi * u3), z = b * std::cos(2 * kPi * u3);
    return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
            2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
            2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
}

struct Cube {
    double x, y, depth, edge;
    std::array<double, 9> rotation;
    Colour colour;
};

// The cubes from back to front, so that drawing them in order paints nearer ones over farther.
std::vector<Cube> make_cube_list() {
    static constexpr Colour palette[] = {
        {38, 92, 225},    // blue
        {122, 70, 215},   // violet
        {44, 212, 220},   // turquoise
        {238, 112, 190},  // pink
    };
    Random random(kSeed);
    std::vector<Cube> cubes;
    for (int i = 0; i < kMostCubes; ++i) {
        Cube c;
        c.x = random.uniform(-60, kWidth + 60);
        c.y = random.uniform(-60, kHeight + 60);
        c.depth = random.uniform();
        double s = random.uniform();
        c.edge = 22 + 150 * s * s;
        c.rotation = random_rotation(random);
        Colour base = palette[random.below(4)];
        float shade = static_cast<float>(random.uniform(0.78, 1.08));
        c.colour = base * shade;
        cubes.push_back(c);
    }
    std::stable_sort(cubes.begin(), cubes.end(),
                     [](const Cube& a, const Cube& b) { return a.depth < b.depth; });
    return cubes;
}

struct Point {
    double x, y;
};

// Fills a convex polygon, each pixel covered in proportion to its 4 x 4 samples inside.
void fill_convex(Canvas& canvas, const std::array<Point, 4>& quad, Colour colour) {
    double area2 = 0;
    for (int i = 0; i < 4; ++i) {
        const Point &p = quad[i], &q = quad[(i + 1) % 4];
        area2 += p.x * q.y - q.x * p.y;
    }
    if (std::abs(area2) < 1e-9) return;
    double sign = area2 > 0 ? 1 : -1;
    double min_x = quad[0].x, max_x = quad[0].x, min_y = quad[0].y, max_y = quad[0].y;
    for (const Point& p : quad) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(min_x)));
    int x1 = std::min(canvas.width() - 1, static_cast<int>(std::floor(max_x)));
    int y0 = std::max(0, static_cast<int>(std::floor(min_y)));
    int y1 = std::min(canvas.height() - 1, static_cast<int>(std::floor(max_y)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
                    bool in = true;
                    for (int i = 0; i < 4 && in; ++i) {
                        const Point &p = quad[i], &q = quad[(i + 1) % 4];
                        in = sign * ((q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x)) >= 0;
                    }
                    inside += in;
                }
            }
            if (inside) canvas.blend(x, y, colour, inside / 16.0f);
        }
    }
}

// Strokes a line with round ends, its edge smoothed over one pixel.
void stroke(Canvas& canvas, Point a, Point b, double half_width, Colour colour) {
    double reach = half_width + 1;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - reach)));
    int x1 = std::min(canvas.width() - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach)));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - reach)));
    int y1 = std::min(canvas.height() - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach)));
    double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
            double ex = px - t * dx, ey = py - t * dy;
            double coverage = std::clamp(half_width + 0.5 - std::sqrt(ex * ex + ey * ey), 0.0, 1.0);
            if (coverage > 0) canvas.blend(x, y, colour, static_cast<float>(coverage));
        }
    }
}

// Draws the faces of a cube that look at the viewer, flat-shaded by one light, then outlines
// their edges in black.
void draw_cube(Canvas& canvas, const Cube& cube) {
    const Vec3 light{-0.38, -0.52, 0.76};  // from the upper left, towards the viewer
    const Colour black{0, 0, 0};
    double h = cube.edge / 2;
    std::array<Point, 8> corners;
    for (int i = 0; i < 8; ++i) {
        Vec3 v = rotate(cube.rotation, {i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
        corners[i] = {cube.x + v.x, cube.y + v.y};
    }
    std::vector<std::pair<int, int>> edges;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vec3 normal{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
            if (side == 0) normal = {-normal.x, -normal.y, -normal.z};
            normal = rotate(cube.rotation, normal);
            if (normal.z <= 0) continue;
            // The face's corners in turn round it: the other two axes' bits 00, 10, 11, 01.
            int a = 1 << ((axis + 1) % 3), b = 1 << ((axis + 2) % 3), base = side << axis;
            std::array<int, 4> ids{base, base | a, base | a | b, base | b};
            double lit = normal.x * light.x + normal.y * light.y + normal.z * light.z;
            float brightness = static_cast<float>(0.28 + 0.72 * std::max(0.0, lit));
            fill_convex(canvas,
                        {corners[ids[0]], corners[ids[1]], corners[ids[2]], corners[ids[3]]},
                        cube.colour * brightness);
            for (int i = 0; i < 4; ++i) {
                std::pair<int, int> e = std::minmax(ids[i], ids[(i + 1) % 4]);
                if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
            }
        }
    }
    double half_width = std::clamp(cube.edge / 70, 0.9, 1.6);
    for (auto [i, j] : edges) stroke(canvas, corners[i], corners[j], half_width, black);
}

// The dark ground, a little lighter at the top.
Canvas draw_ground() {
    Canvas canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        float t = static_cast<float>(y) / (kHeight - 1);
        Colour c = mix(Colour{16, 14, 38}, Colour{6, 6, 18}, t);
        for (int x = 0; x < kWidth; ++x) canvas.at(x, y) = c;
    }
    return canvas;
}

std::string comment_for(int quality) {
    return "diophant picture generator, quality " + std::to_string(quality);
}

}  // namespace

Picture make_cubes() {
    std::vector<Cube> cubes = make_cube_list();
    Canvas canvas = draw_ground();

    // The picture grows by one cube at a time; from the fewest cubes on, every quality in the
    // range is tried, and the file that falls short of the size by the fewest bytes is kept.
    Bytes best;
    int best_cubes = 0, best_quality = 0;
    for (int count = 1; count <= kMostCubes; ++count) {
        draw_cube(canvas, cubes[count - 1]);
        if (count < kFewestCubes) continue;
        Bytes rgb = canvas.to_rgb8();
        for (int quality = kLowestQuality; quality <= kHighestQuality; ++quality) {
            JpegSettings settings;
            settings.quality = quality;
            settings.dots_per_inch = kDotsPerInch;
            settings.comment = comment_for(quality);
            Bytes jpeg = encode_jpeg(rgb, kWidth, kHeight, settings);
            if (jpeg.size() <= kSize && jpeg.size() > best.size()) {
                best = std::move(jpeg);
                best_cubes = count;
                best_quality = quality;
            }
        }
        if (best.size() == kSize) break;
    }
    if (best.empty()) throw std::runtime_error("every cube picture is too large");
    std::size_t fill = kSize - best.size();
    pad_to_size(best, kSize);
    return {std::move(best),
            {kSize, kWidth, kHeight, kDotsPerInch, comment_for(best_quality)},
            std::to_string(best_cubes) + " cubes, quality " + std::to_string(best_quality) + ", " +
                std::to_string(fill) + " fill bytes"};
}

}  // namespace pictures
