// GIF through giflib: the first image of the file on its logical screen.
// Records are read one by one, so the image's size is checked before any
// pixel memory is taken and later frames are never decoded.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool ranOut;  // a read wanted bytes past the end
};

int readFrom(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t wanted = size_t(length < 0 ? 0 : length);
    size_t count = std::min(wanted, source->size - source->at);
    source->ranOut |= count < wanted;
    std::memcpy(buffer, source->data + source->at, count);
    source->at += count;
    return int(count);
}

// What a failed giflib call meant: where giflib asked for more than the data
// hold, the file is cut short.
ImageFault faultOf(const Source& source) { return source.ranOut ? ImageFault::CutShort : ImageFault::Damaged; }

// Closes the file on every way out of decodeGif once it has been opened.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Reads the first frame's indices into the frame rectangle, de-interlacing.
bool readFrame(GifFileType* gif, std::vector<GifPixelType>& indices) {
    const GifImageDesc& desc = gif->Image;
    indices.assign(size_t(desc.Width) * desc.Height, 0);
    if (!desc.Interlace) {
        for (int y = 0; y < desc.Height; ++y) {
            if (DGifGetLine(gif, &indices[size_t(y) * desc.Width], desc.Width) != GIF_OK) {
                return false;
            }
        }
        return true;
    }
    // Interlaced lines arrive in four passes. With 10 rows they are 0, 8, then 4, then 2, 6, then
    // 1, 3, 5, 7, 9; each line is stored directly at its final row.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
            if (DGifGetLine(gif, &indices[size_t(y) * desc.Width], desc.Width) != GIF_OK) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool decodeGif(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    Source source{data, size, 0, false};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readFrom, &error);
    if (gif == nullptr) {
        return image.refuse(faultOf(source));
    }
    GifCloser closer{gif};
    const uint64_t screenWidth = uint64_t(std::max(gif->SWidth, 0));
    const uint64_t screenHeight = uint64_t(std::max(gif->SHeight, 0));
    if (!DecodedImage::fits(screenWidth, screenHeight)) {
        return image.refuse(screenWidth == 0 || screenHeight == 0 ? ImageFault::Damaged : ImageFault::TooLarge);
    }
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            return image.refuse(faultOf(source));
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return image.refuse(ImageFault::Damaged);  // no image in the file
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                return image.refuse(faultOf(source));
            }
            while (block != nullptr) {
                GraphicsControlBlock control;
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4 && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    transparent = control.TransparentColor;
                }
                code = 0;  // only the first sub-block is the control block
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    return image.refuse(faultOf(source));
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            return image.refuse(ImageFault::Damaged);
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            return image.refuse(faultOf(source));
        }
        break;
    }
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) {
        return image.refuse(ImageFault::Damaged);
    }
    // The frame's indices and the screen's pixels, one decode's memory.
    const uint64_t frame = uint64_t(desc.Width) * uint64_t(desc.Height);
    if (frame > kMaxImagePixels || !withinDecodeBudget(frame + screenWidth * screenHeight * 4)) {
        return image.refuse(ImageFault::TooLarge);
    }
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
        return image.refuse(ImageFault::Damaged);
    }
    // The screen is allocated only once the frame has decoded.
    std::vector<GifPixelType> indices;
    if (!readFrame(gif, indices)) {
        return image.refuse(faultOf(source));
    }
    if (!image.allocate(screenWidth, screenHeight)) {
        return false;
    }
    // Outside the frame: transparent when the image has transparency, else
    // the background colour.
    uint8_t fill[4] = {0, 0, 0, 0};
    if (transparent == NO_TRANSPARENT_COLOR) {
        fill[3] = 255;
        if (gif->SColorMap != nullptr && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
            const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
            fill[0] = c.Blue, fill[1] = c.Green, fill[2] = c.Red;
        }
    }
    for (size_t i = 0; i < image.bgra.size(); i += 4) {
        std::memcpy(&image.bgra[i], fill, 4);
    }
    for (int y = 0; y < desc.Height; ++y) {
        int64_t canvasY = int64_t(desc.Top) + y;
        if (canvasY < 0 || canvasY >= int64_t(image.height)) {
            continue;
        }
        for (int x = 0; x < desc.Width; ++x) {
            int64_t canvasX = int64_t(desc.Left) + x;
            if (canvasX < 0 || canvasX >= int64_t(image.width)) {
                continue;
            }
            int index = indices[size_t(y) * desc.Width + x];
            uint8_t* out = &image.bgra[(size_t(canvasY) * image.width + size_t(canvasX)) * 4];
            if (index == transparent) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else if (index < map->ColorCount) {
                const GifColorType& c = map->Colors[index];
                out[0] = c.Blue, out[1] = c.Green, out[2] = c.Red, out[3] = 255;
            }
        }
    }
    image.hasAlpha = transparent != NO_TRANSPARENT_COLOR;
    image.fileFormat = D3DXIFF_GIF;
    image.sourceFormat = image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_P8;
    return true;
}

}  // namespace platform::d3d9
