#pragma once
// JPEG files written in memory with libjpeg, for the image loader's tests.
#include <cstdio>  // before jpeglib.h

#include <jpeglib.h>

#include <cstdlib>
#include <vector>

namespace qvimagetest {

// A JPEG of the size whose rows, top first, come from `row(y)` in the input
// colour space with that many components.  `settings` adjusts the
// compression after libjpeg's defaults are set (colour space, quality,
// progression, markers).
template <class Settings, class Row>
std::vector<unsigned char> WriteJpeg(JDIMENSION width, JDIMENSION height, int components, J_COLOR_SPACE space,
                                     Settings settings, Row row) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    settings(info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row(info.next_scanline);
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace qvimagetest
