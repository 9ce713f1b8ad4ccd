// D3DX textures on a real device: .dds files of each kind loaded and read or
// sampled back, files saved and read back equal, creation rounding, fill,
// filter and conversion between formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AssetFixtures.h"
#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"
#include "d3dx9/texture/PixelFormat.h"

namespace {

using namespace platform::d3dx9;
using d3d9test::DeviceTest;
using d3dx9test::ddsFile;

// Runs the D3DX texture functions on a device and checks the results by locking, reading surfaces
// back or drawing a quad. Most input files come from ddsFile, and the tests count on its data
// bytes rising from 0, so that a texel's value tells its offset in the file. Other texels are
// written by fill callbacks, locks or memory loads. The path helper names files in a temporary
// folder of this process, which TearDown deletes, and level copies the pixels of one mip level.
// Each test creates and releases its own textures.
class D3dxTextures : public DeviceTest {
protected:
    // Creates the folder on each call, which does no harm when it exists. The process id keeps
    // test runs in parallel from deleting each other's files.
    std::string path(const std::string& name) {
        std::filesystem::path folder = std::filesystem::temp_directory_path() / ("d3dx9_textures_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return (folder / name).string();
    }
    void TearDown() override {
        // Removing a folder that was never created is not an error, so tests that write no files
        // need no special case.
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("d3dx9_textures_" + std::to_string(getpid())));
        DeviceTest::TearDown();
    }

    // Returns a copy, so the pixels outlive the surface. GetSurfaceLevel hands over a reference
    // that must be released here. The check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    std::vector<uint32_t> level(IDirect3DTexture9* texture, UINT index) {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(index, &surface), D3D_OK);
        d3d9test::Image image = d3d9test::readSurface(surface);
        surface->Release();
        return image.pixels;
    }
};

// A 4 x 4 DXT1 block of two colours (red left half, blue right half) as a file.
std::vector<uint8_t> redBlueDxt1() {
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::DXT1, 4, 4, 1, 1);
    // Keeps only the 4-byte magic and the 124-byte header; the data is replaced by the single
    // 8-byte block below.
    file.resize(128);
    // c0 = red 565 (0xf800), c1 = blue (0x001f), indices: columns 0-1 take c0, 2-3 take c1.
    for (uint8_t b : {0x00, 0xf8, 0x1f, 0x00, 0x50, 0x50, 0x50, 0x50}) {
        // Colours are stored low byte first. Each 0x50 is one row, two bits per texel from the
        // lowest up: 00, 00, 01, 01, so two texels of c0 and then two of c1.
        file.push_back(b);
    }
    return file;
}

TEST_F(D3dxTextures, DdsTextureIsSampledAsItsFileSays) {
    const std::vector<uint8_t> file = redBlueDxt1();
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = nullptr;
    // D3DX_FROM_FILE takes the level count from the file, and D3DFMT_UNKNOWN takes its format.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    // The info describes the file, whatever format the texture was created in.
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    // Drawn over 32 x 32 pixels with point sampling: the left half red, the right half blue.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->BeginScene();
    // Each texel covers 8 pixels, so x = 4 falls in the first column and x = 28 in the last.
    drawQuad(0, 0, 32, 32, 0xffffffff);
    device->EndScene();
    const d3d9test::Image frame = backBuffer();
    EXPECT_EQ(frame.at(4, 10) & 0xffffff, 0xff0000u);
    EXPECT_EQ(frame.at(28, 10) & 0xffffff, 0x0000ffu);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(D3dxTextures, DdsMipChainsKeepTheirLevelsAndMissingOnesAreMade) {
    // A8R8G8B8 4 x 4 with two of its three levels in the file.
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::A8R8G8B8, 4, 4, 1, 2);
    IDirect3DTexture9* texture = nullptr;
    // D3DX_DEFAULT as the level count asks for the full chain, 4, 2 and 1, although the file stops
    // at 2.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // Level 1 is the file's own: its bytes count on from 64.
    const std::vector<uint32_t> second = level(texture, 1);
    // Level 0 takes 4 * 4 * 4 = 64 bytes, so level 1 begins with 0x40, 0x41, 0x42, 0x43, read here
    // as one little-endian word.
    EXPECT_EQ(second[0], 0x43424140u);
    // Level 2 is the average of level 1's four texels.
    const std::vector<uint32_t> third = level(texture, 2);
    ASSERT_EQ(third.size(), 1u);
    // The low byte is blue. Level 1's texels start at bytes 64, 68, 72 and 76, which average 70.
    EXPECT_NEAR(double(third[0] & 0xff), (64 + 68 + 72 + 76) / 4.0, 1.0);
    texture->Release();
    // Skipping the first level of the file takes its second as level 0.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_SKIP_DDS_MIP_LEVELS(1, D3DX_DEFAULT), 0, nullptr, nullptr,
                                                  &texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 2u);
    // The same word as level 1 had above, which shows that the texels were taken from the file and
    // not filtered again.
    EXPECT_EQ(level(texture, 0)[0], 0x43424140u);
    texture->Release();
}

TEST_F(D3dxTextures, CubeAndVolumeFilesFillEveryFaceAndSlice) {
    std::vector<uint8_t> cubeFile = ddsFile(DdsKind::Cube, format::A8R8G8B8, 2, 2, 1, 1);
    D3DXIMAGE_INFO info{};
    // Reading the info needs no device, only the bytes.
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(cubeFile.data(), UINT(cubeFile.size()), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, cubeFile.data(), UINT(cubeFile.size()), &cube), D3D_OK);
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Each face's one level of 16 bytes follows the face before.
        const uint32_t first = *static_cast<const uint32_t*>(locked.pBits);
        // Faces are stored in the order of the D3DCUBEMAP_FACES values, so face 5 starts at byte
        // 80.
        const uint8_t start = uint8_t(face * 16);
        EXPECT_EQ(first & 0xff, start) << face;
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    // Filled by direction: the first texel of a 2 x 2 face lies half a face from its centre.
    ASSERT_EQ(D3DXFillCubeTexture(
                  cube,
                  [](D3DXVECTOR4* out, const D3DXVECTOR3* d, const D3DXVECTOR3*, LPVOID) {
                      *out = D3DXVECTOR4(d->x * 0.5f + 0.5f, d->y * 0.5f + 0.5f, d->z * 0.5f + 0.5f, 1);
                  },
                  nullptr),
              D3D_OK);
    // +x: (1, .5, .5), -x: (-1, .5, -.5), +y: (-.5, 1, -.5), -y: (-.5, -1, .5), +z: (-.5, .5, 1), -z: (.5, .5, -1).
    const uint32_t first[6] = {0xffffbfbf, 0xff00bf40, 0xff40ff40, 0xff4000bf, 0xff40bfff, 0xffbfbf00};
    // The callback maps a direction from -1..1 to 0..1. For +x, (1, .5, .5) becomes (1, .75, .75),
    // which is ff, bf, bf; a component of -.5 becomes .25, or 40.
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint32_t texel = static_cast<const uint32_t*>(locked.pBits)[0];
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        // Compares blue, green and red separately, each with one step of rounding allowed.
        // Comparing whole words would turn a small difference in red into a huge one.
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_NEAR(double((texel >> shift) & 0xff), double((first[face] >> shift) & 0xff), 1.0) << face;
        }
    }
    cube->Release();
    std::vector<uint8_t> volumeFile = ddsFile(DdsKind::Volume, format::A8R8G8B8, 2, 2, 2, 1);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemory(device, volumeFile.data(), UINT(volumeFile.size()), &volume),
              D3D_OK);
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The first slice fills 16 bytes of the file, so the second starts with the value 16. In
    // memory it is found through SlicePitch, which the device may make larger than 16.
    EXPECT_EQ(static_cast<const uint8_t*>(box.pBits)[box.SlicePitch], 16);
    volume->UnlockBox(0);
    volume->Release();
}

// Coordinates are texel centres from 0 to 1. On 8 x 8 texels each square is two texels wide: texel
// 2 has x = 0.3125, times 4 is 1.25, so it lies in square 1. Green follows x and blue follows y,
// so a flipped or transposed image does not compare equal.
void checkerboard(D3DXVECTOR4* out, const D3DXVECTOR2* coord, const D3DXVECTOR2*, LPVOID) {
    const bool odd = (int(coord->x * 4) + int(coord->y * 4)) % 2 != 0;
    *out = D3DXVECTOR4(odd ? 1.0f : 0.0f, coord->x, coord->y, odd ? 1.0f : 0.5f);
}

TEST_F(D3dxTextures, SavedFilesReadBackEqual) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(D3DXFillTexture(texture, checkerboard, nullptr), D3D_OK);
    // The texture itself, read back after rounding to 8 bits, is the reference; comparing with the
    // callback's floats would need a tolerance.
    const std::vector<uint32_t> original = level(texture, 0);
    // 255 / 16 is 15.9, which rounds to 0x10, and half of 255 rounds to 0x80.
    EXPECT_EQ(original[0], 0x80001010u);  // even square: red 0, green and blue the texel centre 1/16, alpha 1/2
    const std::pair<D3DXIMAGE_FILEFORMAT, const char*> formats[] = {
        {D3DXIFF_PNG, "png"}, {D3DXIFF_BMP, "bmp"}, {D3DXIFF_TGA, "tga"}, {D3DXIFF_DDS, "dds"}};
    for (const auto& [format, extension] : formats) {
        SCOPED_TRACE(extension);
        const std::string file = path(std::string("saved.") + extension);
        ASSERT_EQ(D3DXSaveTextureToFileA(file.c_str(), format, texture, nullptr), D3D_OK);
        D3DXIMAGE_INFO info{};
        IDirect3DTexture9* back = nullptr;
        // Asks for one level in A8R8G8B8 whatever the file holds, so the pixels can be compared
        // directly.
        ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                               D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                               nullptr, &back),
                  D3D_OK);
        EXPECT_EQ(info.ImageFileFormat, format);
        // Exact equality, alpha included, is required of each of these formats.
        EXPECT_EQ(level(back, 0), original);
        back->Release();
    }
    // The same bytes into a buffer, and back.
    ID3DXBuffer* saved = nullptr;
    ASSERT_EQ(D3DXSaveTextureToFileInMemory(&saved, D3DXIFF_DDS, texture, nullptr), D3D_OK);
    IDirect3DTexture9* back = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, saved->GetBufferPointer(), saved->GetBufferSize(), &back),
              D3D_OK);
    EXPECT_EQ(level(back, 0), original);
    back->Release();
    saved->Release();
    // A surface's rectangle alone.
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // Right and bottom are exclusive: 6 - 2 = 4 wide and 3 - 1 = 2 high, as checked below.
    const RECT part{2, 1, 6, 3};
    const std::string file = path("part.png");
    ASSERT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, surface, nullptr, &part), D3D_OK);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(file.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(info.Height, 2u);
    // JPG is refused as an output format, with an error and not a file of another kind.
    EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
    surface->Release();
    texture->Release();
}

TEST_F(D3dxTextures, CreationRoundsAsD3dxDoes) {
    // The first four fields go in, the want fields are what must come back.
    struct Case {
        UINT width, height, levels;
        D3DFORMAT format;
        UINT wantWidth, wantHeight, wantLevels;
        D3DFORMAT wantFormat;
    };
    // Zero sizes become 256, which has 9 levels. A default width follows the height of 64. The
    // chain 100, 50, 25, 12, 6, 3, 1 caps a request for 40 levels at 7. DXT1 is stored in 4 x 4
    // blocks, so 6 rounds up to 8.
    const Case cases[] = {
        {0, 0, 0, D3DFMT_UNKNOWN, 256, 256, 9, D3DFMT_A8R8G8B8},
        {D3DX_DEFAULT, 64, D3DX_DEFAULT, D3DFMT_X8R8G8B8, 64, 64, 7, D3DFMT_X8R8G8B8},
        {100, 30, 40, D3DFMT_A8R8G8B8, 100, 30, 7, D3DFMT_A8R8G8B8},  // this device takes any size
        {6, 6, 2, D3DFMT_DXT1, 8, 8, 2, D3DFMT_DXT1},
    };
    for (const Case& c : cases) {
        // The function overwrites its arguments, so it gets copies and the row stays as written.
        UINT w = c.width, h = c.height, levels = c.levels;
        D3DFORMAT format = c.format;
        ASSERT_EQ(D3DXCheckTextureRequirements(device, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED), D3D_OK);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(h, c.wantHeight);
        EXPECT_EQ(levels, c.wantLevels);
        // A format the device lacks comes back as the closest one it has.
        if (format != c.wantFormat) {
            // Only the DXT1 row may come back with another format, and then only as X8R8G8B8.
            EXPECT_EQ(c.format, D3DFMT_DXT1);
            EXPECT_EQ(format, D3DFMT_X8R8G8B8);
        }
    }
    EXPECT_EQ(D3DXCheckTextureRequirements(nullptr, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED),
              D3DERR_INVALIDCALL);
}

TEST_F(D3dxTextures, SurfacesConvertFormatsAndScaleWithTheFilter) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // 2 x 2 R5G6B5: red, green / blue, white, stretched to 4 x 4 by nearest texel.
    const uint16_t source[4] = {0xf800, 0x07e0, 0x001f, 0xffff};
    const RECT whole{0, 0, 2, 2};
    // The pitch of 4 is two 16-bit texels. A memory source carries no size of its own, so its
    // rectangle must be given.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_R5G6B5, 4, nullptr, &whole,
                                        D3DX_FILTER_POINT, 0),
              D3D_OK);
    std::vector<uint32_t> pixels = level(texture, 0);
    // Each source texel fills a 2 x 2 square, so the corners, at indices 0, 3, 12 and 15, show the
    // four colours. R5G6B5 has no alpha, and the result is opaque.
    EXPECT_EQ(pixels[0], 0xffff0000u);
    EXPECT_EQ(pixels[3], 0xff00ff00u);
    EXPECT_EQ(pixels[12], 0xff0000ffu);
    EXPECT_EQ(pixels[15], 0xffffffffu);
    // Box filtering down to one texel averages, and a colour key clears its colour.
    IDirect3DTexture9* small = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &small), D3D_OK);
    IDirect3DSurface9* smallSurface = nullptr;
    small->GetSurfaceLevel(0, &smallSurface);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(smallSurface, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_BOX, 0),
              D3D_OK);
    // Each colour channel is full in two of the four quarters: 255 / 2 rounds to 0x80.
    EXPECT_EQ(level(small, 0)[0], 0xff808080u);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(smallSurface, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_BOX,
                                         0xffffffff),
              D3D_OK);
    // White counts as transparent black, so each channel is full in one quarter, 255 / 4 = 0x40,
    // and alpha in three, 191 = 0xbf.
    EXPECT_EQ(level(small, 0)[0], 0xbf404040u);  // white keyed out: three colours and a clear quarter
    // The same call without the source rectangle is refused.
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source, D3DFMT_R5G6B5, 4, nullptr, nullptr,
                                        D3DX_FILTER_POINT, 0),
              D3DERR_INVALIDCALL);
    smallSurface->Release();
    small->Release();
    surface->Release();
    texture->Release();
}

TEST_F(D3dxTextures, FilterTextureRebuildsTheLowerLevels) {
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain: 4, 2, 1.
    ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pitch is in bytes and may exceed the 16 of a row, so it is divided by 4 to index
            // 32-bit texels.
            static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = x < 2 ? 0xffff0000 : 0xff0000ff;
        }
    }
    texture->UnlockRect(0);
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
    // The colours meet between columns 1 and 2, on the border of the 2 x 2 boxes, so level 1 has
    // no mixed texel.
    EXPECT_EQ(level(texture, 1), (std::vector<uint32_t>{0xffff0000, 0xff0000ff, 0xffff0000, 0xff0000ff}));
    // Only the last level mixes: half red and half blue give 0x80 in each channel.
    EXPECT_EQ(level(texture, 2), (std::vector<uint32_t>{0xff800080}));
    // The texture has levels 0 to 2, so 5 cannot serve as the source level.
    EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 5, D3DX_DEFAULT), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(D3dxTextures, DamagedDdsFilesFailCleanlyWithTheOutputNull) {
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::DXT5, 8, 8, 1, 4);
    // One byte short is enough: the data then ends inside the block of the last mip level.
    file.resize(file.size() - 1);
    // A non-null marker, so the null check below shows that the failing call wrote the output.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, file.data(), UINT(file.size()), &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // Here the folder exists, because path creates it, and only the file is missing. The wide call
    // below names a folder that does not exist and must give the same error.
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, path("missing.dds").c_str(), &texture), D3DERR_NOTFOUND);
    EXPECT_EQ(D3DXCreateTextureFromFileW(device, L"/no/such/folder/file.dds", &texture), D3DERR_NOTFOUND);
    EXPECT_EQ(texture, nullptr);
}

}  // namespace
