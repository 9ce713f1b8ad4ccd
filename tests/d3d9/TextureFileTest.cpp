// Textures from image files through D3DXCreateTextureFromFileExA, called as
// the host calls it: each format's pixels on a drawn quad, the source format
// in the image record, and damaged files that fail cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "DeviceFixture.h"
#include "ImageFiles.h"
#include "d3dx9.h"

namespace d3d9test {

namespace {

// Default width, height and level count take the size from the file and ask for the full mip
// chain. D3DFMT_UNKNOWN takes the format from the file, and a colour key of 0 turns keying off. On
// success the caller owns one reference to the texture and must release it.
HRESULT loadAsTheHostDoes(IDirect3DDevice9* device, const std::string& path, D3DXIMAGE_INFO& info,
                          IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                        texture);
}

// One row of the format table. The bytes come from a function, so each file is built only when its
// row runs.
struct FormatCase {
    const char* name;  // file name: the extension matters only for TGA
    std::function<Bytes()> write;
    // Chooses both the expected texture format and which pattern the drawn pixels are compared
    // with.
    bool alpha;
    // What the image record must report. It can differ from the texture's own format: the P8 and
    // R8G8B8 rows still expect an X8R8G8B8 texture.
    D3DFORMAT sourceFormat;
    D3DXIMAGE_FILEFORMAT fileFormat;
};

}  // namespace

// The tests share one temporary folder, so a name used twice, such as rle.bmp, means the same
// path. Each test writes its own bytes there just before loading them.
class D3d9TextureFiles : public DeviceTest {
protected:
    // Runs once, after the last test of the suite, so a file written by one step can still be
    // opened by a later one.
    static void TearDownTestSuite() { std::filesystem::remove_all(temporaryFolder()); }

    // Returns the path by value. Where a call uses file(...).c_str() directly, the temporary
    // string lives until that whole call has returned, which is long enough for the loader.
    std::string file(const char* name, const Bytes& bytes) {
        std::string path = temporaryFolder() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
};

TEST_F(D3d9TextureFiles, EachFormatGivesItsPixelsOnAQuad) {
    const FormatCase cases[] = {
        {"true.tga", tga24BottomUp, false, D3DFMT_R8G8B8, D3DXIFF_TGA},
        {"rle.tga", tga32TopDownRunLength, true, D3DFMT_A8R8G8B8, D3DXIFF_TGA},
        {"mapped.tga", tgaColourMapped, false, D3DFMT_P8, D3DXIFF_TGA},
        {"true.bmp", bmp24BottomUp, false, D3DFMT_R8G8B8, D3DXIFF_BMP},
        {"alpha.bmp", bmp32TopDownWithAlpha, true, D3DFMT_A8R8G8B8, D3DXIFF_BMP},
        {"rle.bmp", bmp8RunLength, false, D3DFMT_P8, D3DXIFF_BMP},
        {"rgb.png", [] { return png(false); }, false, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
        {"rgba.png", [] { return png(true); }, true, D3DFMT_A8R8G8B8, D3DXIFF_PNG},
        {"key.gif", gifWithTransparency, true, D3DFMT_A8R8G8B8, D3DXIFF_GIF},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXIMAGE_INFO info{};
        IDirect3DTexture9* texture = nullptr;
        // A fatal check, because the lines below call through the texture. A failing row therefore
        // ends the test and the rows after it do not run.
        ASSERT_EQ(loadAsTheHostDoes(device, file(c.name, c.write()), info, &texture), D3D_OK);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(info.Width, 4u);
        EXPECT_EQ(info.Height, 2u);
        EXPECT_EQ(info.Format, c.sourceFormat);
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        EXPECT_EQ(texture->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        // Only the presence of alpha decides the texture's format. A palette file and a 24-bit
        // file both come out as X8R8G8B8.
        EXPECT_EQ(desc.Format, c.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);

        // Wipes what the previous row drew, so a pixel the quad misses cannot pass on an old
        // colour.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetTexture(0, texture);
        // The quad covers x 20 to 24 and y 10 to 12, exactly 4 x 2 pixels, so each texel lands on
        // one pixel and can be compared without tolerance.
        drawQuad(20, 10, 24, 12, 0xffffffff);
        // A bound texture is referenced by the device. Without this the Release below would not
        // return 0.
        device->SetTexture(0, nullptr);
        Image image = backBuffer();
        std::vector<uint32_t> expected = pattern(c.alpha);
        // A GIF pixel is either opaque or fully transparent, so index 5 (row 1, column 1) must
        // read 0 in all four channels and not the pattern's value.
        if (c.fileFormat == D3DXIFF_GIF) {
            expected[5] = 0;  // the transparent index
        }
        for (UINT y = 0; y < 2; ++y) {
            for (UINT x = 0; x < 4; ++x) {
                // The pattern is stored row by row from the top: x = 1, y = 1 is entry 5 and is
                // read at pixel (21, 11). A file decoded upside down would fail here.
                EXPECT_EQ(image.at(20 + x, 10 + y), expected[y * 4 + x]) << x << "," << y;
            }
        }
        // A count of 0 shows that the test held the last reference and the loader left none
        // behind.
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(D3d9TextureFiles, JpegDecodesNearTheOriginal) {
    // JPEG is lossy, so this test samples one pixel inside each half of the 16 x 8 image and
    // allows a small error, where the lossless formats are compared exactly.
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(loadAsTheHostDoes(device, file("blocks.jpg", jpegTwoBlocks()), info, &texture), D3D_OK);
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetTexture(0, texture);
    // 16 x 8 pixels for a 16 x 8 image, again one texel to a pixel: texel (2, 3) is drawn at (10,
    // 11).
    drawQuad(8, 8, 24, 16, 0xffffffff);
    device->SetTexture(0, nullptr);
    Image drawn = backBuffer();
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, which is why the surface has its own Release at the end.
    texture->GetSurfaceLevel(0, &surface);
    Image image = readSurface(surface);
    // True when all four channels, alpha included, differ by 8 at most: 0xf7 against 0xff passes,
    // 0xf6 does not.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 32; s += 8) {
            // The casts to int come before the subtraction, since an unsigned difference would
            // wrap round when b is the larger.
            if (std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)) > 8) {
                return false;
            }
        }
        return true;
    };
    // Column 2 lies in the left half, which is red, and column 13 in the right half, which is
    // blue. The same two points are checked in the texture itself and then as drawn.
    EXPECT_TRUE(near(image.at(2, 3), 0xffff0000));
    EXPECT_TRUE(near(image.at(13, 3), 0xff0000ff));
    EXPECT_TRUE(near(drawn.at(8 + 2, 8 + 3), 0xffff0000));
    EXPECT_TRUE(near(drawn.at(8 + 13, 8 + 3), 0xff0000ff));
    surface->Release();
    texture->Release();
}

// The smaller levels of a JPEG large enough for its chain to be made while it
// decodes are, byte for byte, what filtering its level 0 afterwards gives.
TEST_F(D3d9TextureFiles, LargeJpegLevelsAreTheBoxFilterOfItsTopLevel) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    // Calls the loader directly because the helper always asks for the default pool, and this
    // texture is managed.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file("large.jpg", jpegNoise(false, 512, 256)).c_str(), D3DX_DEFAULT,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    // The longer side sets the count: 512 halves nine times to reach 1, which gives ten levels.
    // The height reaches 1 at level 8 and stays there.
    ASSERT_EQ(texture->GetLevelCount(), 10u);
    // Copies the pixels of each level out of the texture, so a snapshot survives the filter call
    // that overwrites the levels in place.
    auto levels = [&] {
        std::vector<std::vector<uint32_t>> pixels;
        for (UINT i = 0; i < texture->GetLevelCount(); ++i) {
            IDirect3DSurface9* surface = nullptr;
            texture->GetSurfaceLevel(i, &surface);
            pixels.push_back(readSurface(surface).pixels);
            surface->Release();
        }
        return pixels;
    };
    const std::vector<std::vector<uint32_t>> loaded = levels();
    // Rebuilds levels 1 to 9 from level 0, so the first snapshot has to be taken before this call.
    // Level 0 is only read and should compare equal as well.
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
    const std::vector<std::vector<uint32_t>> filtered = levels();
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i], filtered[i]) << "level " << i;
    }
    texture->Release();
}

TEST_F(D3d9TextureFiles, BitmapVariantsDecodeTheirPixels) {
    std::vector<uint32_t> colours = pattern(false);
    std::vector<uint32_t> withBlack = colours;
    // The 565 file is expected to match the pattern except at row 1, column 1, which must decode
    // to opaque black.
    withBlack[5] = 0xff000000;
    // A checkerboard whose second row is the inverse of the first, so swapped rows or reversed
    // bits give a different picture.
    const std::vector<uint32_t> twoTone = {0xffffffff, 0xff000000, 0xffffffff, 0xff000000,
                                           0xff000000, 0xffffffff, 0xff000000, 0xffffffff};
    // Unlike FormatCase, the rows hold finished bytes and their own expected pixels. The 1-bit and
    // 4-bit palette files both report P8 as their source format.
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<uint32_t> expected;
        D3DFORMAT sourceFormat;
    } cases[] = {
        {"four.bmp", bmp4Palette(), colours, D3DFMT_P8},
        {"core.bmp", bmpCore24(), colours, D3DFMT_R8G8B8},
        {"one.bmp", bmp1Bit(), twoTone, D3DFMT_P8},
        {"565.bmp", bmp16Rgb565(), withBlack, D3DFMT_R5G6B5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXIMAGE_INFO info{};
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(loadAsTheHostDoes(device, file(c.name, c.bytes), info, &texture), D3D_OK);
        EXPECT_EQ(info.Format, c.sourceFormat);
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        // Compares the whole level as one vector, so a wrong pixel count fails just as a wrong
        // colour does.
        EXPECT_EQ(readSurface(surface).pixels, c.expected);
        surface->Release();
        texture->Release();
    }
}

// A file texture's smaller levels are 2 x 2 means of the level above.
TEST_F(D3d9TextureFiles, MipLevelsAreBoxFilteredFromTheFile) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(loadAsTheHostDoes(device, file("mips.bmp", bmp24BottomUp()), info, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // Returns a copy of one level's pixels, with the surface already released.
    auto level = [&](UINT index) {
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(index, &surface);
        Image image = readSurface(surface);
        surface->Release();
        return image.pixels;
    };
    // (red + green + black + grey) / 4 and (blue + white + yellow + cyan) / 4, rounded.
    EXPECT_EQ(level(1), (std::vector<uint32_t>{0xff606020, 0xff80bfbf}));
    // The mean of level 1's two texels: red (0x60 + 0x80) / 2 = 0x70, green (0x60 + 0xbf) / 2 =
    // 143.5, rounded up to 0x90, and blue (0x20 + 0xbf) / 2 = 111.5, rounded up to 0x70.
    EXPECT_EQ(level(2), (std::vector<uint32_t>{0xff709070}));
    texture->Release();
}

TEST_F(D3d9TextureFiles, ColourKeyMakesMatchingPixelsTransparent) {
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    // The helper has no colour key, so the loader is called directly with opaque green as the key
    // and a level count of 1. The key includes alpha; pixels from this 24-bit file count as 0xff
    // there.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file("key.bmp", bmp24BottomUp()).c_str(), D3DX_DEFAULT,
                                           D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0xff00ff00, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // The same file without a key gives X8R8G8B8. Keying needs somewhere to store transparency, so
    // the format gains alpha.
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    Image image = readSurface(surface);
    // A matching pixel becomes 0 in all channels, not just in alpha, while the red pixel beside it
    // keeps its value.
    EXPECT_EQ(image.at(1, 0), 0u);
    EXPECT_EQ(image.at(0, 0), 0xffff0000u);
    surface->Release();
    texture->Release();
}

// Whatever is wrong with a file, the call fails, leaves the output null and
// says why on its failure line: as a texture and as a cube map alike.
TEST_F(D3d9TextureFiles, DamagedOrMissingFilesFailCleanly) {
    // Works on its own copy of the bytes and overwrites them from offset at. It never grows the
    // copy, so the offset plus the number of values must fit inside the file.
    auto patched = [](Bytes bytes, size_t at, std::initializer_list<uint8_t> values) {
        for (uint8_t v : values) {
            bytes[at++] = v;
        }
        return bytes;
    };
    const std::string cutShort = "its data end before its image does";
    const std::string tooLarge = "its image is larger than one decode may take";
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;
        std::string reason;  // on the failure line ("" where the file is simply not an image)
    };
    // Patched numbers are little-endian: 0xa0, 0x0f is 0x0fa0, or 4000. In a TGA the type is at
    // byte 2 and width and height at 12 and 14, with the header ending at 18. In a BMP the data
    // offset is at 10, the header size at 14, width at 18, height at 22 and bit depth at 28. In a
    // PNG byte 16 starts the width, and changing it without its checksum breaks the header. The
    // TGA index case skips the header and a 24-byte map, then sets the fourth pixel to 8.
    const Case cases[] = {
        {"empty", "empty.png", {}, ""},
        {"text", "text.png", {'h', 'e', 'l', 'l', 'o'}, ""},
        {"TGA header only", "short.tga", cut(tga24BottomUp(), 18), cutShort},
        {"TGA pixels cut", "cut.tga", cut(tga24BottomUp(), 18 + 20), cutShort},
        {"TGA run cut", "runcut.tga", cut(tga32TopDownRunLength(), 30), cutShort},
        {"TGA index past the map", "index.tga", patched(tgaColourMapped(), 18 + 24 + 3, {8}), ""},
        {"TGA of 65535 x 65535", "huge.tga", patched(tga24BottomUp(), 12, {0xff, 0xff, 0xff, 0xff}), cutShort},
        {"TGA of width 0", "zero.tga", patched(tga24BottomUp(), 12, {0, 0}), ""},
        {"TGA of an unknown type", "type.tga", patched(tga24BottomUp(), 2, {7}), ""},
        {"BMP pixels cut", "cut.bmp", cut(bmp24BottomUp(), 60), cutShort},
        {"BMP data offset past the end", "offset.bmp", patched(bmp24BottomUp(), 10, {0xff, 0xff, 0xff, 0x7f}),
         cutShort},
        {"BMP header size past the end", "header.bmp", patched(bmp24BottomUp(), 14, {0xff, 0xff, 0xff, 0xff}), ""},
        {"BMP height of -2^31", "height.bmp", patched(bmp24BottomUp(), 22, {0, 0, 0, 0x80}), cutShort},
        {"BMP of 2^30 x 2", "wide.bmp", patched(bmp24BottomUp(), 18, {0, 0, 0, 0x40}), cutShort},
        {"BMP run length without its end", "rle.bmp", cut(bmp8RunLength(), bmp8RunLength().size() - 2), cutShort},
        {"BMP run length claiming 4000 x 4000", "claim.bmp",
         patched(bmp8RunLength(), 18, {0xa0, 0x0f, 0, 0, 0xa0, 0x0f, 0, 0}), cutShort},
        {"BMP run length claiming 16384 x 16384", "claimbig.bmp",
         patched(bmp8RunLength(), 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}), cutShort},
        {"TGA run length claiming 4000 x 4000", "claim.tga", patched(tga32TopDownRunLength(), 12, {0xa0, 0x0f, 0xa0, 0x0f}),
         cutShort},
        {"BMP of 7 bits", "bits.bmp", patched(bmp24BottomUp(), 28, {7}), ""},
        {"PNG cut", "cut.png", cut(png(true), 40), cutShort},
        // Its header reads, so the texture is made before the pixels fail.
        {"PNG cut inside its pixels", "cutpixels.png", cut(png(true), png(true).size() - 16), cutShort},
        {"PNG of noise cut in half", "half.png", cut(pngNoise(), pngNoise().size() / 2), cutShort},
        {"small PNG declaring 15083 x 4351", "declared.png", pngDeclaring(15083, 4351), cutShort},
        {"PNG declaring 16385 x 1", "side.png", pngDeclaring(16385, 1), tooLarge},
        {"PNG with a broken header", "crc.png", patched(png(true), 16, {0x7f, 0xff, 0xff, 0xff}), ""},
        {"JPEG header only", "cut.jpg", cut(jpegTwoBlocks(), 20), cutShort},
        {"JPEG of noise cut in half", "half.jpg", cut(jpegNoise(false), jpegNoise(false).size() / 2), cutShort},
        {"512 x 256 JPEG of noise cut in half, its chain made as it decodes", "halflarge.jpg",
         cut(jpegNoise(false, 512, 256), jpegNoise(false, 512, 256).size() / 2), cutShort},
        {"progressive JPEG cut after its first scans", "scans.jpg",
         cut(jpegNoise(true), jpegNoise(true).size() / 3), cutShort},
        {"small JPEG declaring 15083 x 4351", "declared.jpg", jpegDeclaring(15083, 4351), cutShort},
        {"GIF cut", "cut.gif", cut(gifWithTransparency(), 20), cutShort},
        {"GIF without an image", "noimage.gif", cut(gifWithTransparency(), 13), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = file(c.name, c.bytes);
        D3DXIMAGE_INFO info{};
        // A non-null marker that is never dereferenced. Finding null afterwards proves that the
        // failing call wrote the output itself.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        // Each call gets its own capture, so the text read back belongs to that call alone.
        testing::internal::CaptureStderr();
        // Failure codes have the top bit set and so are negative as an HRESULT. The exact code is
        // left open here.
        EXPECT_LT(loadAsTheHostDoes(device, path, info, &texture), 0);
        std::string line = testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture, nullptr);
        // A position of 0 means the output starts with this text. With an empty reason only the
        // function name and the path are checked.
        EXPECT_EQ(line.find("d3dx9: D3DXCreateTextureFromFileExA: " + path + ": " + c.reason), 0u) << line;
        IDirect3DCubeTexture9* cube = reinterpret_cast<IDirect3DCubeTexture9*>(1);
        testing::internal::CaptureStderr();
        EXPECT_LT(D3DXCreateCubeTextureFromFileA(device, path.c_str(), &cube), 0);
        line = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cube, nullptr);
        EXPECT_EQ(line.find("d3dx9: D3DXCreateCubeTextureFromFileA: " + path + ": " + c.reason), 0u) << line;
    }
    // The image information comes from the header alone, as the file says it.
    D3DXIMAGE_INFO header{};
    // Reads cutpixels.png as the loop above left it, so this must stay after the loop. The same
    // file that failed to load still gives its information.
    EXPECT_EQ(D3DXGetImageInfoFromFileA((temporaryFolder() + "/cutpixels.png").c_str(), &header), D3D_OK);
    EXPECT_EQ(header.ImageFileFormat, D3DXIFF_PNG);
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    D3DXIMAGE_INFO info{};
    EXPECT_LT(loadAsTheHostDoes(device, temporaryFolder() + "/missing.png", info, &texture), 0);
    EXPECT_EQ(texture, nullptr);
    texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_LT(D3DXCreateTextureFromFileA(device, temporaryFolder().c_str(), &texture), 0);  // a folder
    EXPECT_EQ(texture, nullptr);
    // A pipe fails at once instead of waiting at its open for a writer.
    std::string pipe = temporaryFolder() + "/pipe.png";
    // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
    // does here, so a loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_LT(D3DXCreateTextureFromFileA(device, pipe.c_str(), &texture), 0);
    EXPECT_EQ(texture, nullptr);
    // mkfifo fails on a path that exists, so the pipe is removed as soon as the check is over.
    unlink(pipe.c_str());
}

// A load is refused before anything is made when the texture it would make
// (every level of every face) and its working copies take more than the
// 1 GiB one load may take, however small the file; loads below it go on.
TEST_F(D3d9TextureFiles, LoadsBeyondTheMemoryBudgetAreRefusedBeforeAnythingIsMade) {
    // The cube's edge comes from the longer side, so this 8192 x 1 file asks for faces of 8192 x
    // 8192. At 4 bytes a pixel that is 256 MiB a face, 1536 MiB for six, and about a third more
    // with the smaller levels.
    const std::string wide = file("wide.png", pngBlack(8192, 1));
    const std::string small = file("small.png", png(false));
    // Only the end of the line is fixed here; the size printed before it is not compared.
    const std::string refused = " MiB, more than the 1024 MiB one load may take";
    // One capture spans all three refused loads, so their lines are later searched for anywhere in
    // the text.
    testing::internal::CaptureStderr();
    // Six faces of 8192 x 8192 and their chains: 2 GiB.
    IDirect3DCubeTexture9* cube = reinterpret_cast<IDirect3DCubeTexture9*>(1);
    EXPECT_EQ(D3DXCreateCubeTextureFromFileA(device, wide.c_str(), &cube), E_OUTOFMEMORY);
    EXPECT_EQ(cube, nullptr);
    // A small file asked to become 16384 x 16384: 1.3 GiB with its chain.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device, small.c_str(), 16384, 16384, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              E_OUTOFMEMORY);
    EXPECT_EQ(texture, nullptr);
    IDirect3DVolumeTexture9* volume = reinterpret_cast<IDirect3DVolumeTexture9*>(1);
    // 1024 x 1024 x 512 at 4 bytes a pixel is 2 GiB with a single level, so the volume is over the
    // limit even without a chain.
    EXPECT_EQ(D3DXCreateVolumeTextureFromFileExA(device, small.c_str(), 1024, 1024, 512, 1, 0, D3DFMT_UNKNOWN,
                                                 D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 &volume),
              E_OUTOFMEMORY);
    EXPECT_EQ(volume, nullptr);
    const std::string lines = testing::internal::GetCapturedStderr();
    for (const std::string& start :
         {"d3dx9: D3DXCreateCubeTextureFromFileA: " + wide + ": loading it as a 8192 x 8192 cube texture of format 22",
          "d3dx9: D3DXCreateTextureFromFileExA: " + small + ": loading it as a 16384 x 16384 texture of format 22",
          "d3dx9: D3DXCreateVolumeTextureFromFileExA: " + small + ": loading it as a 1024 x 1024 x 512 texture"}) {
        const size_t at = lines.find(start);
        // Fatal, because substr with npos as its start would throw.
        ASSERT_NE(at, std::string::npos) << lines;
        // Cuts out the one line that begins at this match. Without a newline after it, the count
        // is large enough to take the rest of the text.
        const std::string line = lines.substr(at, lines.find('\n', at) - at);
        // The start text already found is longer than this ending, so the subtraction cannot go
        // below zero.
        EXPECT_EQ(line.substr(line.size() - refused.size()), refused) << line;
    }

    // The same file as a plain texture, and a narrower one as a cube, stay well inside it.
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, wide.c_str(), &texture), D3D_OK);
    texture->Release();
    // Six faces of 1024 x 1024 are 24 MiB, or about 32 MiB with their chains.
    ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device, file("narrow.png", pngBlack(1024, 1)).c_str(), &cube), D3D_OK);
    cube->Release();
}

}  // namespace d3d9test
