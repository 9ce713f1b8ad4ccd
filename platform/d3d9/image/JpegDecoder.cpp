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

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    jpeg_decompress_struct info{};
    ErrorHandler error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = fail;
    error.manager.output_message = quiet;  // warnings about damaged data are not fatal
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        image.bgra.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !image.allocate(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(image.width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[4];
        for (int i = 0; i < 4; ++i) {
            size_t row = std::min<size_t>(info.output_scanline + i, info.output_height - 1);
            rows[i] = image.bgra.data() + row * stride;
        }
        jpeg_read_scanlines(&info, rows, 4);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.fileFormat = D3DXIFF_JPG;
    image.sourceFormat = grey ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    return true;
}

}  // namespace platform::d3d9
