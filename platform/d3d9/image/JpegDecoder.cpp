// JPEG through libjpeg-turbo, straight to BGRA. libjpeg reports fatal errors
// by a call that must not return: it jumps back here, and nothing between the
// jump and its target owns resources other than the decompressor.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

struct ErrorHandler {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1); }
void quiet(j_common_ptr) {}

// Reads the header into header; with rows, decodes the pixels into them as
// well, pitch bytes apart, telling rowsDone of each group of rows finished.
bool readJpeg(const uint8_t* data, size_t size, DecodedImage& header, uint8_t* rows, size_t pitch,
              const RowsDone& rowsDone) {
    jpeg_decompress_struct info{};
    ErrorHandler error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = fail;
    error.manager.output_message = quiet;  // warnings about damaged data are not fatal
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !DecodedImage::fits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    header.width = info.image_width;
    header.height = info.image_height;
    header.fileFormat = D3DXIFF_JPG;
    header.sourceFormat = info.jpeg_color_space == JCS_GRAYSCALE ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    if (rows != nullptr) {
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW group[4];
            for (int i = 0; i < 4; ++i) {
                size_t row = std::min<size_t>(info.output_scanline + i, info.output_height - 1);
                group[i] = rows + row * pitch;
            }
            jpeg_read_scanlines(&info, group, 4);
            if (rowsDone) {
                rowsDone(info.output_scanline);
            }
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool readJpegHeader(const uint8_t* data, size_t size, DecodedImage& header) {
    header = DecodedImage{};
    return readJpeg(data, size, header, nullptr, 0, nullptr);
}

bool decodeJpegInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch, const RowsDone& rowsDone) {
    DecodedImage header;
    return readJpeg(data, size, header, rows, pitch, rowsDone);
}

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
    if (!readJpegHeader(data, size, image) || !image.allocate(image.width, image.height)) {
        return false;
    }
    if (!decodeJpegInto(data, size, image.bgra.data(), size_t(image.width) * 4)) {
        image = DecodedImage{};
        return false;
    }
    return true;
}

}  // namespace platform::d3d9
