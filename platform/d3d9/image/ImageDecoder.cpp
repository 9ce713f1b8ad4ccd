/*
 * Chooses a reader by the first bytes of the data and hands the work to it. decodeImage does
 * everything in one call and knows every format, while readImageHeader followed by decodeImageInto
 * serves PNG and JPEG only, writing into the caller's rows. The header from the first step carries
 * the file format that picks the decoder in the second.
 */
#include <cstring>
#include <string>
#include <strings.h>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
    // The size is tested first, so memcmp never reads past short data.
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool endsWithTga(const char* name) {
    size_t length = name != nullptr ? std::strlen(name) : 0;
    return length >= 4 && strcasecmp(name + length - 4, ".tga") == 0;
}

}  // namespace

std::string describeFault(ImageFault fault) {
    switch (fault) {
        case ImageFault::CutShort: return "its data end before its image does (the file is cut short)";
        case ImageFault::TooLarge:
            // Shifting by 20 turns the limits into 64 M pixels and 1024 MiB.
            return "its image is larger than one decode may take (" + std::to_string(kMaxImageSide) +
                   " pixels on a side, " + std::to_string(kMaxImagePixels >> 20) + " M pixels, " +
                   std::to_string(kDecodeBudgetBytes >> 20) + " MiB)";
        default: return "";
    }
}

bool readImageHeader(const uint8_t* data, size_t size, DecodedImage& header) {
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        return readPngHeader(data, size, header);
    }
    // Without a matching signature the header is left untouched, so the caller should pass a fresh
    // one for its fault to mean anything.
    return startsWith(data, size, "\xff\xd8\xff", 3) && readJpegHeader(data, size, header);
}

ImageFault decodeImageInto(const uint8_t* data, size_t size, const DecodedImage& header, uint8_t* rows, size_t pitch,
                           const RowsDone& rowsDone) {
    if (pitch < size_t(header.width) * 4) {
        return ImageFault::Damaged;
    }
    switch (header.fileFormat) {
        case D3DXIFF_PNG: {
            const ImageFault fault = decodePngInto(data, size, rows, pitch);
            if (fault == ImageFault::None && rowsDone) {
                // decodePngInto takes no callback, so all rows are announced here, and only on
                // success.
                rowsDone(header.height);
            }
            return fault;
        }
        case D3DXIFF_JPG: return decodeJpegInto(data, size, rows, pitch, rowsDone);
        default: return ImageFault::Damaged;
    }
}

bool decodeImage(const uint8_t* data, size_t size, const char* fileName, DecodedImage& image) {
    bool decoded = false;
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        decoded = decodePng(data, size, image);
    } else if (startsWith(data, size, "\xff\xd8\xff", 3)) {
        decoded = decodeJpeg(data, size, image);
    } else if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6)) {
        decoded = decodeGif(data, size, image);
    } else if (startsWith(data, size, "BM", 2)) {
        decoded = readBmp(data, size, image);
    }
    if (!decoded && endsWithTga(fileName)) {
        // This also runs after a recognised reader has failed; the reset clears that reader's
        // fault and pixels.
        image = DecodedImage{};
        decoded = readTga(data, size, image);
    }
    return decoded;
}

}  // namespace platform::d3d9
