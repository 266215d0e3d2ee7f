#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<unsigned char>;

// How a picture is encoded: always baseline sequential, YCbCr from RGB, with a JFIF header and
// no other application segment.
struct JpegSettings {
    int quality = 85;
    bool full_chroma = false;  // 4:4:4 when set, else chroma halved both ways (4:2:0)
    int dots_per_inch = 72;    // the JFIF density, the same across and down
    std::string comment;       // one comment segment when not empty
};

// Encodes 8-bit RGB rows (width * height * 3 bytes) with libjpeg.
Bytes encode_jpeg(const Bytes& rgb, int width, int height, const JpegSettings& settings);

// Grows a JPEG file to exactly `size` bytes with fill bytes (0xFF) set straight before its
// start-of-scan marker, where the format allows any number of them. Throws std::runtime_error
// when the file is already longer or has no start-of-scan marker.
void pad_to_size(Bytes& jpeg, std::size_t size);

// What a finished picture must be.
struct JpegExpectation {
    std::size_t size = 0;
    int width = 0;
    int height = 0;
    int dots_per_inch = 0;
    std::string comment;  // the one comment segment, or none when empty
};

// Checks a finished file: its exact size and marker layout (SOI first, one JFIF APP0, the
// expected comment segments and no other APPn, a baseline frame, one scan, EOI last with nothing
// after it), then decodes it with libjpeg, which must report no warning. Returns an empty text
// when everything holds, else what disagrees.
std::string check_jpeg(const Bytes& jpeg, const JpegExpectation& expected);

}  // namespace pictures
