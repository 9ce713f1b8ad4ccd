// Image files written and read back: PNG by libpng, BMP and TGA by their
// headers and first pixels.
#include <gtest/gtest.h>

#include <png.h>

#include "d3dx9/texture/ImageWriter.h"

namespace {

using namespace platform::d3dx9;

BgraImage pattern(bool alpha) {
    BgraImage image;
    image.width = 5, image.height = 3, image.alpha = alpha;
    for (uint32_t i = 0; i < 15; ++i) {
        image.bgra.insert(image.bgra.end(), {uint8_t(i * 10), uint8_t(i * 5), uint8_t(255 - i), uint8_t(alpha ? i * 17 : 255)});
    }
    return image;
}

TEST(ImageWriter, PngReadsBackEqual) {
    for (bool alpha : {true, false}) {
        const BgraImage image = pattern(alpha);
        std::vector<uint8_t> file;
        ASSERT_TRUE(writePng(image, file));
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&png, file.data(), file.size()));
        EXPECT_EQ((png.format & PNG_FORMAT_FLAG_ALPHA) != 0, alpha);
        png.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> back(PNG_IMAGE_SIZE(png));
        ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
        EXPECT_EQ(back, image.bgra);
    }
}

TEST(ImageWriter, BmpAndTgaLayouts) {
    const BgraImage image = pattern(false);
    std::vector<uint8_t> bmp, tga;
    ASSERT_TRUE(writeBmp(image, bmp));
    ASSERT_TRUE(writeTga(image, tga));
    // BMP: 24-bit rows padded to 16 bytes, bottom-up: the file's first pixel is the last row's first.
    EXPECT_EQ(bmp.size(), 54u + 16 * 3);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[54], image.bgra[10 * 4]);
    // TGA: top-down 24-bit.
    EXPECT_EQ(tga.size(), 18u + 15 * 3);
    EXPECT_EQ(tga[17], 0x20);
    EXPECT_EQ(tga[18 + 3], image.bgra[4]);
    BgraImage empty;
    EXPECT_FALSE(writePng(empty, bmp));
}

}  // namespace
