#include "tools/pictures/jpeg_file.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace pictures {
namespace {

// libjpeg reports fatal errors through a callback that must not return. Only a fault of this
// generator can reach it (the inputs are its own), so it prints libjpeg's message and stops.
[[noreturn]] void fail(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::exit(2);
}

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kSof0 = 0xC0, kCom = 0xFE, kApp0 = 0xE0;

// A marker segment of the header: its marker byte, where its marker starts and its length field.
struct Segment {
    int marker;
    std::size_t offset;
    std::size_t length;
};

// The segments from the first one after SOI up to and including SOS; skips fill bytes.
std::vector<Segment> header_segments(const Bytes& jpeg) {
    std::vector<Segment> segments;
    std::size_t i = 2;
    while (true) {
        if (i >= jpeg.size() || jpeg[i] != 0xFF)
            throw std::runtime_error("no marker where a header segment should start");
        while (i < jpeg.size() && jpeg[i] == 0xFF) ++i;
        if (i + 2 >= jpeg.size()) throw std::runtime_error("header ends inside a marker");
        int marker = jpeg[i];
        if (marker == kEoi) throw std::runtime_error("end of image before any scan");
        std::size_t length = static_cast<std::size_t>(jpeg[i + 1]) << 8 | jpeg[i + 2];
        if (length < 2) throw std::runtime_error("segment length below 2");
        // Fill bytes belong to the marker they precede; the segment starts at the marker itself.
        segments.push_back({marker, i - 1, length});
        i += 1 + length;
        if (marker == kSos) return segments;
    }
}

}  // namespace

Bytes encode_jpeg(const Bytes& rgb, int width, int height, const JpegSettings& settings) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = fail;
    jpeg_create_compress(&info);

    unsigned char* buffer = nullptr;
    unsigned long buffer_size = 0;
    jpeg_mem_dest(&info, &buffer, &buffer_size);

    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // YCbCr, JFIF header, Huffman coding, sequential
    jpeg_set_quality(&info, settings.quality, TRUE);
    info.dct_method = JDCT_ISLOW;  // integer transform: the same bytes on every machine
    info.optimize_coding = TRUE;   // tables fitted to the picture; still a baseline frame
    info.write_JFIF_header = TRUE;
    info.write_Adobe_marker = FALSE;
    info.density_unit = 1;  // dots per inch
    info.X_density = static_cast<UINT16>(settings.dots_per_inch);
    info.Y_density = static_cast<UINT16>(settings.dots_per_inch);
    int luma_sampling = settings.full_chroma ? 1 : 2;
    info.comp_info[0].h_samp_factor = luma_sampling;
    info.comp_info[0].v_samp_factor = luma_sampling;

    jpeg_start_compress(&info, TRUE);
    if (!settings.comment.empty()) {
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(settings.comment.data()),
                          static_cast<unsigned>(settings.comment.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            rgb.data() + static_cast<std::size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    Bytes out(buffer, buffer + buffer_size);
    std::free(buffer);
    return out;
}

void pad_to_size(Bytes& jpeg, std::size_t size) {
    if (jpeg.size() > size)
        throw std::runtime_error("picture is already longer than " + std::to_string(size));
    for (const Segment& s : header_segments(jpeg)) {
        if (s.marker == kSos) {
            jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(s.offset), size - jpeg.size(),
                        0xFF);
            return;
        }
    }
    throw std::runtime_error("no start-of-scan marker");
}

std::string check_jpeg(const Bytes& jpeg, const JpegExpectation& expected) {
    if (jpeg.size() != expected.size)
        return "size " + std::to_string(jpeg.size()) + ", expected " +
               std::to_string(expected.size);
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != kSoi)
        return "does not start with the start-of-image marker";
    if (jpeg[jpeg.size() - 2] != 0xFF || jpeg.back() != kEoi)
        return "does not end with the end-of-image marker";

    std::vector<Segment> segments;
    try {
        segments = header_segments(jpeg);
    } catch (const std::exception& e) {
        return e.what();
    }
    int jfif = 0, frames = 0, comments = 0;
    for (const Segment& s : segments) {
        const unsigned char* body = jpeg.data() + s.offset + 4;
        std::size_t body_length = s.length - 2;
        if (s.marker == kApp0 && body_length >= 5 &&
            std::string(body, body + 5) == std::string("JFIF\0", 5)) {
            ++jfif;
        } else if (s.marker >= 0xE0 && s.marker <= 0xEF) {
            return "carries an application segment other than JFIF";
        } else if (s.marker == kCom) {
            ++comments;
            if (std::string(body, body + body_length) != expected.comment)
                return "comment is \"" + std::string(body, body + body_length) + "\"";
        } else if (s.marker >= 0xC1 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 &&
                   s.marker != 0xCC) {
            return "frame is not baseline";
        } else if (s.marker == kSof0) {
            ++frames;
        }
    }
    if (jfif != 1) return "needs exactly one JFIF header";
    if (frames != 1) return "needs exactly one baseline frame";
    if (comments != (expected.comment.empty() ? 0 : 1)) return "wrong number of comments";

    // After the one scan only entropy-coded data follows: every 0xFF there is stuffed (0x00),
    // a restart marker, or the final EOI.
    const Segment& scan = segments.back();
    for (std::size_t i = scan.offset + 2 + scan.length; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF) continue;
        int next = jpeg[i + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) continue;
        if (next == kEoi && i + 2 == jpeg.size()) break;
        return "a marker follows the scan before the end of image";
    }

    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = fail;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    std::string problem;
    if (static_cast<int>(info.image_width) != expected.width ||
        static_cast<int>(info.image_height) != expected.height)
        problem = "dimensions " + std::to_string(info.image_width) + " x " +
                  std::to_string(info.image_height);
    else if (info.num_components != 3 || info.jpeg_color_space != JCS_YCbCr)
        problem = "not three YCbCr components";
    else if (info.data_precision != 8)
        problem = "not 8 bits a sample";
    else if (info.progressive_mode || info.arith_code)
        problem = "progressive or arithmetic coding";
    else if (!info.saw_JFIF_marker || info.density_unit != 1 ||
             info.X_density != expected.dots_per_inch || info.Y_density != expected.dots_per_inch)
        problem = "JFIF density differs";
    jpeg_start_decompress(&info);
    Bytes row(static_cast<std::size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    if (problem.empty() && errors.num_warnings != 0) problem = "libjpeg warns while decoding";
    jpeg_destroy_decompress(&info);
    return problem;
}

}  // namespace pictures
