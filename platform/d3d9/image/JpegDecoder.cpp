// JPEG through libjpeg-turbo, straight to BGRA. libjpeg reports fatal errors
// by a call that must not return: it jumps back here, and nothing between the
// jump and its target owns resources other than the decompressor. A file that
// ends early is only a warning to libjpeg (it fills the rest in grey): here
// it refuses the file, as does a Huffman-coded file with fewer bits than its
// blocks (each block's first coefficient takes one at the least).
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

struct ErrorHandler {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool pixelsDone = false;  // every row was read: what follows is only the closing marker
    bool cutShort = false;    // the data ended while pixels were still wanted
};

[[noreturn]] void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1); }

// Warnings about damaged data are not fatal and not printed; the end of the
// data before the pixels are done is noted.
void noteWarning(j_common_ptr info, int level) {
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    if (level < 0 && handler->manager.msg_code == JWRN_JPEG_EOF && !handler->pixelsDone) {
        handler->cutShort = true;
    }
}

// The blocks of all components: a Huffman-coded file needs a bit for each.
uint64_t blockCount(const jpeg_decompress_struct& info) {
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        blocks += uint64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    }
    return blocks;
}

// Reads the header into header; with rows, decodes the pixels into them as
// well, pitch bytes apart, telling rowsDone of each group of rows finished.
ImageFault readJpeg(const uint8_t* data, size_t size, DecodedImage& header, uint8_t* rows, size_t pitch,
                    const RowsDone& rowsDone) {
    jpeg_decompress_struct info{};
    ErrorHandler error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = fail;
    error.manager.emit_message = noteWarning;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return error.cutShort ? ImageFault::CutShort : ImageFault::Damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    ImageFault fault = ImageFault::None;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        fault = ImageFault::Damaged;
    } else if (!DecodedImage::fits(info.image_width, info.image_height)) {
        fault = ImageFault::TooLarge;
    } else if (error.cutShort || (!info.arith_code && uint64_t(size) * 8 < blockCount(info))) {
        fault = ImageFault::CutShort;
    }
    if (fault != ImageFault::None) {
        jpeg_destroy_decompress(&info);
        return fault;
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
        error.pixelsDone = true;
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return error.cutShort ? ImageFault::CutShort : ImageFault::None;
}

}  // namespace

bool readJpegHeader(const uint8_t* data, size_t size, DecodedImage& header) {
    header = DecodedImage{};
    const ImageFault fault = readJpeg(data, size, header, nullptr, 0, nullptr);
    return fault == ImageFault::None || header.refuse(fault);
}

ImageFault decodeJpegInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch, const RowsDone& rowsDone) {
    DecodedImage header;
    return readJpeg(data, size, header, rows, pitch, rowsDone);
}

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
    if (!readJpegHeader(data, size, image) || !image.allocate(image.width, image.height)) {
        return false;
    }
    const ImageFault fault = decodeJpegInto(data, size, image.bgra.data(), size_t(image.width) * 4);
    if (fault != ImageFault::None) {
        image = DecodedImage{};
        return image.refuse(fault);
    }
    return true;
}

}  // namespace platform::d3d9
