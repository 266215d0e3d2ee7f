#pragma once

#include <string>

#include "tools/pictures/jpeg_file.h"

namespace pictures {

// A finished picture: the file, what it must be, and how it was fitted to its exact size.
struct Picture {
    Bytes jpeg;
    JpegExpectation expected;
    std::string fitting;
};

// The background of formpair2: a soft wash from blue through violet and purple to dark red,
// dotted with glowing white and turquoise lights and crossed by faint vertical streaks.
Picture make_backdrop();

// The background of Form1: overlapping flat-shaded cubes with black outlines on a dark ground.
Picture make_cubes();

}  // namespace pictures
