// Resources and targets on real pixels: every format through every transfer
// path, what samplers read of each format, mip levels, the contiguous levels
// of CPU-side textures, depth-stencil surfaces, render targets and the copies
// between surfaces, several targets at once, cube faces and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// D3DCOLOR holds 0xAARRGGBB. These three are opaque and use nothing but 0x00 and 0xff bytes, so
// they pass through an eight-bit target exactly and the tests can compare them with EXPECT_EQ
// instead of near.
constexpr D3DCOLOR kRed = 0xffff0000;
constexpr D3DCOLOR kGreen = 0xff00ff00;
constexpr D3DCOLOR kBlue = 0xff0000ff;

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2) {
    // The four bytes are compared separately, so a rounding step in one channel cannot pass for a
    // large change in the whole word. With the default tolerance 0xff7fffff is near 0xff80ffff,
    // while a red of 0x7d is not.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((actual >> shift) & 0xff), e = int((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%08x is not near %08x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Encodes a non-negative float as a 16-bit half: five exponent bits above ten mantissa bits. The
// sign bit is not handled, nor are values outside the normal half range.
uint16_t half(float value) {
    // Exact for the few values used here (0, 0.25, 0.5, 1 and small integers).
    if (value == 0.0f) {
        // Zero needs its own path: frexp gives it exponent 0, and the formula below would then
        // produce 0x3800, which is 0.5.
        return 0;
    }
    int exponent = 0;
    float mantissa = std::frexp(value, &exponent);  // value = mantissa * 2^exponent, mantissa in [0.5, 1)
    // The mantissa is doubled into [1, 2), which lowers the exponent by one, so the half bias of
    // 15 becomes + 14. For 0.75, frexp gives 0.75 and exponent 0: 14 << 10 is 0x3800, the fraction
    // 0.5 * 1024 is 0x200, together 0x3a00.
    return uint16_t(((exponent + 14) << 10) | (uint16_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f)) & 0x3ff));
}

// Bytes that every format takes back unchanged: for float formats, small
// valid numbers; for the others, a pattern.
std::vector<BYTE> patternFor(D3DFORMAT format, size_t size, int seed) {
    std::vector<BYTE> bytes(size);
    // Arbitrary bytes could form NaNs, whose bits need not survive a conversion. Here the elements
    // run through 0, 0.25 and so on up to 3.75, all exact in a half, and the seed moves the
    // starting point.
    if (format == D3DFMT_R16F || format == D3DFMT_G16R16F || format == D3DFMT_A16B16G16R16F) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            uint16_t value = half(float((i / 2 + seed) % 16) * 0.25f);
            std::memcpy(&bytes[i], &value, 2);
        }
    } else if (format == D3DFMT_R32F || format == D3DFMT_G32R32F || format == D3DFMT_A32B32G32R32F) {
        // The same idea for 32-bit floats: 64 values from 0 to 7.875 in steps of 0.125, each
        // exactly representable.
        for (size_t i = 0; i + 3 < size; i += 4) {
            float value = float((i / 4 + seed) % 64) * 0.125f;
            std::memcpy(&bytes[i], &value, 4);
        }
    } else {
        for (size_t i = 0; i < size; ++i) {
            // The cast keeps the value modulo 256. As 37 is odd, 256 bytes in a row all differ, so
            // a shifted row shows; the seed adds 11 to every byte, so images of neighbouring seeds
            // differ everywhere. Seed 10 starts at 115, seed 11 at 126.
            bytes[i] = BYTE(i * 37 + seed * 11 + 5);
        }
    }
    return bytes;
}

// Bits a render target of the format has no room for (its X channel reads back as ones).
uint64_t unusedBitsOfTarget(D3DFORMAT format) {
    // The mask is laid out as the pixel's little-endian value: 0x8000 is the top bit of byte 1 of
    // a two-byte pixel. sameRows takes it apart byte by byte, so it must be passed together with
    // the pixel size.
    switch (format) {
        case D3DFMT_X8R8G8B8:
        case D3DFMT_X8B8G8R8: return 0xff000000;
        case D3DFMT_X1R5G5B5: return 0x8000;
        case D3DFMT_X4R4G4B4: return 0xf000;
        default: return 0;
    }
}

// The tightly packed shape of an image, without pitch padding. patternFor is given rowBytes * rows
// bytes, and writeRows and sameRows step through them by rowBytes.
struct Level {
    UINT rowBytes;  // bytes of one row of pixels or blocks
    UINT rows;
};

Level levelOf(UINT width, UINT height, UINT bytesPerUnit, bool blocks) {
    if (blocks) {
        // Partial blocks count as whole ones. An 8 x 8 DXT1 level has two rows of 16 bytes, its 4
        // x 4 level one row of 8, and a 1 x 1 level would still take a full block.
        return Level{std::max((width + 3) / 4, 1u) * bytesPerUnit, std::max((height + 3) / 4, 1u)};
    }
    return Level{width * bytesPerUnit, height};
}

// One row of the table that drives the transfer tests. The two capability flags are checked both
// ways: where one is false, the tests expect creation to be refused with D3DERR_INVALIDCALL.
struct FormatCase {
    D3DFORMAT format;
    // For the DXT formats this is the size of a 4 x 4 block, so it may only be used for sizes
    // through levelOf, or where blocks is false.
    UINT bytes;  // per pixel or block
    bool blocks;
    bool target;  // renders here
    bool volume;
};

// A new texture format needs a row here, or the test that walks the device's formats fails. The
// block-compressed rows are the ones with neither target nor volume set.
const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, false, true, true},      {D3DFMT_X8R8G8B8, 4, false, true, true},
    {D3DFMT_R5G6B5, 2, false, true, true},        {D3DFMT_X1R5G5B5, 2, false, true, true},
    {D3DFMT_A1R5G5B5, 2, false, true, true},      {D3DFMT_A4R4G4B4, 2, false, true, true},
    {D3DFMT_A8, 1, false, false, true},           {D3DFMT_L8, 1, false, false, true},
    {D3DFMT_A8L8, 2, false, false, true},         {D3DFMT_L16, 2, false, false, true},
    {D3DFMT_A8B8G8R8, 4, false, true, true},      {D3DFMT_A2R10G10B10, 4, false, true, true},
    {D3DFMT_G16R16, 4, false, true, true},        {D3DFMT_A16B16G16R16, 8, false, true, true},
    {D3DFMT_V8U8, 2, false, false, true},         {D3DFMT_Q8W8V8U8, 4, false, false, true},
    {D3DFMT_R16F, 2, false, true, true},          {D3DFMT_G16R16F, 4, false, true, true},
    {D3DFMT_A16B16G16R16F, 8, false, true, true}, {D3DFMT_R32F, 4, false, true, true},
    {D3DFMT_G32R32F, 8, false, true, true},       {D3DFMT_A32B32G32R32F, 16, false, true, true},
    {D3DFMT_DXT1, 8, true, false, false},         {D3DFMT_DXT3, 16, true, false, false},
    {D3DFMT_DXT5, 16, true, false, false},        {D3DFMT_R8G8B8, 3, false, true, true},
    {D3DFMT_X4R4G4B4, 2, false, true, true},      {D3DFMT_R3G3B2, 1, false, false, true},
    {D3DFMT_X8B8G8R8, 4, false, true, true},      {D3DFMT_A2B10G10R10, 4, false, true, true},
    {D3DFMT_V16U16, 4, false, false, true},       {D3DFMT_DXT2, 16, true, false, false},
    {D3DFMT_DXT4, 16, true, false, false},
};

}  // namespace

using D3d9Resources = DeviceTest;

// Every format the device makes textures of is in the table above.
TEST_F(D3d9Resources, TheFormatTableHoldsEveryTextureFormat) {
    std::vector<D3DFORMAT> candidates;
    // The plain D3DFORMAT codes tried here are small integers; the compressed formats are
    // four-character codes far above this range, so they are added by name below.
    for (UINT code = 1; code < 256; ++code) {
        candidates.push_back(D3DFORMAT(code));
    }
    for (const char* fourCc : {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"}) {
        candidates.push_back(D3DFORMAT(MAKEFOURCC(fourCc[0], fourCc[1], fourCc[2], fourCc[3])));
    }
    for (D3DFORMAT format : candidates) {
        // Usage 0 with D3DRTYPE_TEXTURE asks about an ordinary sampled texture. Formats the device
        // declines are skipped, so the check runs one way: from what the device offers to the
        // table.
        if (direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format) !=
            D3D_OK) {
            continue;
        }
        bool listed = false;
        for (const FormatCase& c : kFormats) {
            listed = listed || c.format == format;
        }
        // A non-fatal check, so one run reports all the formats that lack a row.
        EXPECT_TRUE(listed) << "format " << format << " has no row in kFormats";
    }
}

namespace {

// Writes each level of a locked image from its pattern, row by row through the pitch.
void writeRows(const D3DLOCKED_RECT& locked, const std::vector<BYTE>& bytes, const Level& level) {
    for (UINT row = 0; row < level.rows; ++row) {
        // The source advances by the packed row size and the destination by the pitch. Under a
        // rectangle lock the pitch still spans the level, so one large copy would run over pixels
        // beside the rectangle: an 8-pixel row of a 16-pixel-wide A8R8G8B8 level is 32 bytes, yet
        // the next row starts a full level row later.
        std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(row) * locked.Pitch, &bytes[size_t(row) * level.rowBytes],
                    level.rowBytes);
    }
}

::testing::AssertionResult sameRows(const D3DLOCKED_RECT& locked, const std::vector<BYTE>& bytes, const Level& level,
                                    uint64_t unused = 0, UINT unitBytes = 1) {
    for (UINT row = 0; row < level.rows; ++row) {
        const BYTE* got = static_cast<const BYTE*>(locked.pBits) + size_t(row) * locked.Pitch;
        for (UINT i = 0; i < level.rowBytes; ++i) {
            // A row begins on a pixel boundary, so counting from the row's start gives the byte's
            // place within its pixel.
            const UINT byteInUnit = i % unitBytes;
            // The mask has eight bytes, while A32B32G32R32F pixels have sixteen. Without the bound
            // the shift would reach 64 bits or more, which is undefined.
            const BYTE ignored = byteInUnit < 8 ? BYTE(unused >> (8 * byteInUnit)) : 0;
            // The unused bits are not skipped: they are set in the expected byte, so they must
            // read back as ones. For X1R5G5B5 the mask adds 0x80 to byte 1 of each pixel, turning
            // a pattern byte of 0x4b into 0xcb.
            const BYTE want = BYTE(bytes[size_t(row) * level.rowBytes + i] | ignored);
            if (got[i] != want) {
                return ::testing::AssertionFailure()
                       << "row " << row << " byte " << i << ": " << int(got[i]) << " instead of " << int(want);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// System memory → UpdateTexture → GL → read back through LockRect: the bytes
// that went in, for 2D textures (two levels), cube faces and volumes.
TEST_F(D3d9Resources, EveryFormatComesBackAsItWentInThroughTextures) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Levels of 8 and 4 pixels hold whole 4 x 4 blocks, so the compressed formats fit the same
        // loop as the others.
        const UINT size = 8;
        IDirect3DTexture9* source = nullptr;
        IDirect3DTexture9* dest = nullptr;
        ASSERT_EQ(device->CreateTexture(size, size, 2, 0, c.format, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateTexture(size, size, 2, 0, c.format, D3DPOOL_DEFAULT, &dest, nullptr), D3D_OK);
        std::vector<std::vector<BYTE>> written;
        for (UINT level = 0; level < 2; ++level) {
            const Level shape = levelOf(size >> level, size >> level, c.bytes, c.blocks);
            // The level number is the seed, so swapped levels would not compare equal. The bytes
            // are kept for the comparison after the transfer.
            written.push_back(patternFor(c.format, size_t(shape.rowBytes) * shape.rows, int(level)));
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(source->LockRect(level, &locked, nullptr, 0), D3D_OK);
            // System-memory rows are expected to be packed. At widths 8 and 4 the row lengths in
            // the table are multiples of four even for one-byte and three-byte pixels, 4 and 12
            // bytes at the least.
            EXPECT_EQ(UINT(locked.Pitch), shape.rowBytes);
            writeRows(locked, written.back(), shape);
            ASSERT_EQ(source->UnlockRect(level), D3D_OK);
        }
        // UpdateTexture copies from a system-memory texture to a default-pool one, hence the two
        // pools. Both levels must be written and unlocked before this call.
        ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
        for (UINT level = 0; level < 2; ++level) {
            const Level shape = levelOf(size >> level, size >> level, c.bytes, c.blocks);
            D3DLOCKED_RECT locked{};
            // The lock is on the destination, a separate texture, so what is compared has been
            // through the transfer and is not the memory written above.
            ASSERT_EQ(dest->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            EXPECT_TRUE(sameRows(locked, written[level], shape)) << "level " << level;
            dest->UnlockRect(level);
        }
        source->Release();
        dest->Release();

        IDirect3DCubeTexture9* cubeSource = nullptr;
        IDirect3DCubeTexture9* cube = nullptr;
        ASSERT_EQ(device->CreateCubeTexture(size, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &cubeSource, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateCubeTexture(size, 1, 0, c.format, D3DPOOL_DEFAULT, &cube, nullptr), D3D_OK);
        const Level face = levelOf(size, size, c.bytes, c.blocks);
        for (int f = 0; f < 6; ++f) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(cubeSource->LockRect(D3DCUBEMAP_FACES(f), 0, &locked, nullptr, 0), D3D_OK);
            // Seeds 10 to 15 give each face its own bytes, so a face stored in another's place is
            // caught. The read loop rebuilds the same pattern from the same seed instead of
            // keeping it.
            writeRows(locked, patternFor(c.format, size_t(face.rowBytes) * face.rows, 10 + f), face);
            cubeSource->UnlockRect(D3DCUBEMAP_FACES(f), 0);
        }
        ASSERT_EQ(device->UpdateTexture(cubeSource, cube), D3D_OK);
        for (int f = 0; f < 6; ++f) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            EXPECT_TRUE(sameRows(locked, patternFor(c.format, size_t(face.rowBytes) * face.rows, 10 + f), face))
                << "face " << f;
            cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
        }
        cubeSource->Release();
        cube->Release();

        if (!c.volume) {
            // Block-compressed volumes must be refused, and the output pointer must be null
            // afterwards. Nothing was created, so there is nothing to release before moving to the
            // next format.
            IDirect3DVolumeTexture9* refused = nullptr;
            EXPECT_EQ(device->CreateVolumeTexture(4, 4, 4, 1, 0, c.format, D3DPOOL_DEFAULT, &refused, nullptr),
                      D3DERR_INVALIDCALL);
            EXPECT_EQ(refused, nullptr);
            continue;
        }
        IDirect3DVolumeTexture9* volumeSource = nullptr;
        IDirect3DVolumeTexture9* volume = nullptr;
        // Width, height and depth all differ, so an exchange of two of them changes the pitches or
        // the layout.
        ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &volumeSource, nullptr),
                  D3D_OK);
        ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, c.format, D3DPOOL_DEFAULT, &volume, nullptr), D3D_OK);
        // Six rows of four pixels: two rows in each of three slices. For A32B32G32R32F that is 64
        // bytes a row, 128 a slice and 384 in all.
        const std::vector<BYTE> slices = patternFor(c.format, size_t(4) * c.bytes * 2 * 3, 20);
        D3DLOCKED_BOX box{};
        ASSERT_EQ(volumeSource->LockBox(0, &box, nullptr, 0), D3D_OK);
        EXPECT_EQ(UINT(box.RowPitch), 4 * c.bytes);
        EXPECT_EQ(UINT(box.SlicePitch), 8 * c.bytes);
        // A single copy is right only because the two pitches checked just above are packed; with
        // padding it would have to go row by row. The comparison after the transfer relies on the
        // same packing in the destination.
        std::memcpy(box.pBits, slices.data(), slices.size());
        volumeSource->UnlockBox(0);
        ASSERT_EQ(device->UpdateTexture(volumeSource, volume), D3D_OK);
        ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(std::memcmp(box.pBits, slices.data(), slices.size()), 0);
        volume->UnlockBox(0);
        volumeSource->Release();
        volume->Release();
    }
}

// LockRect → UnlockRect → GL → LockRect: a rectangle of a dynamic texture
// in the default pool, written under D3DLOCK_DISCARD, holds nothing but what
// went to GL, so the read-only lock after it reads the level back from GL.
// Both levels of each format, the rectangle off the level's corner (on
// block edges for the compressed formats).
TEST_F(D3d9Resources, EveryFormatComesBackThroughLockAndUnlock) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(16, 12, 2, D3DUSAGE_DYNAMIC, c.format, D3DPOOL_DEFAULT, &texture, nullptr),
                  D3D_OK);
        for (UINT level = 0; level < 2; ++level) {
            // RECT excludes its right and bottom edges. Level 0 gets the 8 x 8 middle of 16 x 12,
            // two by two blocks; level 1 is 8 x 6 and gets one 4 x 4 block, the second in its
            // first row.
            const RECT rect = level == 0 ? RECT{4, 4, 12, 12} : RECT{4, 0, 8, 4};
            const Level shape = levelOf(UINT(rect.right - rect.left), UINT(rect.bottom - rect.top), c.bytes, c.blocks);
            const std::vector<BYTE> written = patternFor(c.format, size_t(shape.rowBytes) * shape.rows, int(level) + 5);
            D3DLOCKED_RECT locked{};
            // For a rectangle lock, pBits points at the rectangle's corner and not at the level's,
            // so writeRows starts at offset 0 of the pattern.
            ASSERT_EQ(texture->LockRect(level, &locked, &rect, D3DLOCK_DISCARD), D3D_OK);
            writeRows(locked, written, shape);
            ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
            // The same rectangle is locked again because the rest of the level was never written
            // and its content is not defined after the discard.
            ASSERT_EQ(texture->LockRect(level, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
            EXPECT_TRUE(sameRows(locked, written, shape)) << "level " << level;
            texture->UnlockRect(level);
        }
        texture->Release();
    }
}

// System memory → UpdateSurface → render target → GetRenderTargetData: the
// same bytes, but for the bits a target without alpha has no room for.
TEST_F(D3d9Resources, EveryTargetFormatComesBackThroughRenderTargets) {
    for (const FormatCase& c : kFormats) {
        if (!c.target) {
            IDirect3DSurface9* refused = nullptr;
            // Formats marked as no target must be refused here, so a wrong flag in the table fails
            // in either direction.
            EXPECT_EQ(device->CreateRenderTarget(8, 8, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &refused, nullptr),
                      D3DERR_INVALIDCALL)
                << c.format;
            continue;
        }
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        IDirect3DSurface9* plain = nullptr;
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, c.format, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
        ASSERT_EQ(device->CreateRenderTarget(8, 8, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
        // The result goes into a surface of its own. Reading back into plain would let a transfer
        // that did nothing still find the right bytes there.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        // Packed rows can be computed directly, without levelOf, since none of the target formats
        // is block-compressed.
        const Level shape{8 * c.bytes, 8};
        const std::vector<BYTE> bytes = patternFor(c.format, size_t(shape.rowBytes) * 8, 3);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(plain->LockRect(&locked, nullptr, 0), D3D_OK);
        writeRows(locked, bytes, shape);
        plain->UnlockRect();
        ASSERT_EQ(device->UpdateSurface(plain, nullptr, target, nullptr), D3D_OK);
        // GetRenderTargetData needs a system-memory destination of the target's own size and
        // format, which is how copy was created.
        ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The mask and the pixel size go together. For formats that keep all their bits the mask
        // is 0 and this is a plain byte comparison.
        EXPECT_TRUE(sameRows(locked, bytes, shape, unusedBitsOfTarget(c.format), c.bytes));
        copy->UnlockRect();
        plain->Release();
        target->Release();
        copy->Release();
    }
}

// What stage 0 reads of each format (texture times white diffuse, alpha
// from the texture), drawn and read back from the back buffer.
TEST_F(D3d9Resources, SamplersReadEachFormatAsDirect3DDefinesIt) {
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> texel;  // one pixel, or one 4 x 4 block
        D3DCOLOR seen;
    };
    // Copies a value in its memory order, as a locked texture holds it. On a little-endian machine
    // 0x00204080 becomes 80 40 20 00: blue, green, red, X.
    auto bytesOf = [](auto value) {
        std::vector<BYTE> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    };
    const uint16_t halfHalf = half(0.5f), halfOne = half(1.0f), halfQuarter = half(0.25f);
    // Narrow channels widen to the full range: in 0x80f0 as A4R4G4B4, alpha 8 becomes 0x88 and
    // green f becomes 0xff. Packed formats put the first-named channel highest, so G16R16F has red
    // in its low half: 0.25 there gives 0x40 and 1.0 above it gives 0xff. A8L8 stores luminance
    // first, then alpha.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, bytesOf(uint32_t(0x00204080)), 0xff204080},  // X is not alpha
        {D3DFMT_A8R8G8B8, bytesOf(uint32_t(0x80204080)), 0x80204080},
        {D3DFMT_R5G6B5, bytesOf(uint16_t(0xf800)), 0xffff0000},
        {D3DFMT_A4R4G4B4, bytesOf(uint16_t(0x80f0)), 0x8800ff00},
        {D3DFMT_A1R5G5B5, bytesOf(uint16_t(0x001f)), 0x000000ff},
        {D3DFMT_L8, {0x80}, 0xff808080},
        {D3DFMT_A8, {0x80}, 0x80000000},
        {D3DFMT_A8L8, {0x40, 0xc0}, 0xc0404040},
        {D3DFMT_R16F, bytesOf(halfHalf), 0xff80ffff},  // missing channels read 1
        {D3DFMT_G16R16F, bytesOf(uint32_t(halfQuarter) | uint32_t(halfOne) << 16), 0xff40ffff},
        {D3DFMT_R32F, bytesOf(0.5f), 0xff80ffff},
        {D3DFMT_A16B16G16R16F,
         bytesOf(uint64_t(halfOne) | uint64_t(halfHalf) << 16 | uint64_t(0) << 32 | uint64_t(halfOne) << 48),
         0xffff8000},
        // A solid block: colour 0 red (565), every index 0.
        {D3DFMT_DXT1, {0x00, 0xf8, 0x00, 0x00, 0, 0, 0, 0}, 0xffff0000},
    };
    // With blending on, texels of low alpha would mix with the cleared background. With it off the
    // texel's colour and alpha reach the back buffer as sampled.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // A 4 x 4 DXT1 texture is one block, so its texel bytes are copied once; the other formats
        // repeat the pixel sixteen times.
        const bool block = c.format == D3DFMT_DXT1;
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < (block ? 1u : 4u); ++y) {
            for (UINT x = 0; x < (block ? 1u : 4u); ++x) {
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * c.texel.size(), c.texel.data(),
                            c.texel.size());
            }
        }
        texture->UnlockRect(0);
        // None of the expected colours is near 0, so a quad that fails to draw is seen as a
        // mismatch.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetTexture(0, texture);
        drawQuad(0, 0, 8, 8, 0xffffffff);
        device->SetTexture(0, nullptr);
        // The tolerance matters for one half: 0.5 * 255 is 127.5, which may round to 0x7f or 0x80.
        EXPECT_TRUE(near(backBuffer().at(4, 4), c.seen));
        texture->Release();
    }
}

// A locked rectangle of a block-compressed level starts at its block, rows
// are rows of blocks; rectangles inside a block are refused.
TEST_F(D3d9Resources, CompressedLocksAreRowsOfBlocks) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(whole.Pitch, 32);  // two blocks of 16 bytes
    // Two rows of blocks at 32 bytes each make 64 bytes, the whole level.
    std::memset(whole.pBits, 0, 64);
    texture->UnlockRect(0);
    RECT corner{4, 4, 8, 8};
    D3DLOCKED_RECT part{};
    ASSERT_EQ(texture->LockRect(0, &part, &corner, 0), D3D_OK);
    // One row of blocks down and one block across. The difference means something only because the
    // level's memory stays at one address between locks of this managed texture.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 32 + 16);
    // The rectangle covers a single block, the last of the four, which is bytes 48 to 63 of the
    // level.
    std::memset(part.pBits, 0x5a, 16);
    texture->UnlockRect(0);
    // The left edge at 2 cuts through a block. The right and bottom edges are aligned, so that
    // edge alone is the reason for the refusal.
    RECT inside{2, 0, 4, 4};
    EXPECT_EQ(texture->LockRect(0, &part, &inside, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE* bytes = static_cast<const BYTE*>(whole.pBits);
    // Byte 47 ends the block before the one written and 48 begins it, so a write that landed one
    // block off or ran wide shows here.
    EXPECT_EQ(bytes[47], 0);
    EXPECT_EQ(bytes[48], 0x5a);
    EXPECT_EQ(bytes[63], 0x5a);
    texture->UnlockRect(0);
    texture->Release();
}

// StretchRect between the kinds of surface that allow it: a plain surface
// into a render target, a texture's target level into the back buffer,
// depth into depth (whole); into a plain surface only from a plain surface,
// unscaled; never into a texture that is no render target.
TEST_F(D3d9Resources, StretchRectJoinsTheSurfaceKindsThatAllowIt) {
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    ASSERT_EQ(device->ColorFill(plain, nullptr, kGreen), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    // Null rectangles stand for whole surfaces. Green was put into plain alone, so finding it in
    // the back buffer below proves both copies of the chain.
    ASSERT_EQ(device->StretchRect(plain, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // A 4 x 4 area, so the copy is not scaled; the pixel read later, (12, 12), is inside it.
    RECT into{10, 10, 14, 14};
    ASSERT_EQ(device->StretchRect(level, nullptr, back, &into, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(backBuffer().at(12, 12), kGreen);

    IDirect3DSurface9* depths[2] = {};
    for (IDirect3DSurface9*& depth : depths) {
        ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                    &depth, nullptr),
                  D3D_OK);
    }
    // Clear acts on the bound depth surface, so the first one is bound to receive 0.25, and the
    // second is bound later to test against what was copied.
    device->SetDepthStencilSurface(depths[0]);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
    ASSERT_EQ(device->StretchRect(depths[0], nullptr, depths[1], nullptr, D3DTEXF_NONE), D3D_OK);
    // Depth copies must cover the whole surface. Matching rectangles do not help when they are
    // only a part of it.
    EXPECT_EQ(device->StretchRect(depths[0], &into, depths[1], &into, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    const RECT whole{0, 0, kWidth, kHeight};
    EXPECT_EQ(device->StretchRect(depths[0], &whole, depths[1], &whole, D3DTEXF_NONE), D3D_OK)
        << "full-surface rectangles are the whole surface";
    device->SetDepthStencilSurface(depths[1]);
    // Only the colour is cleared. Adding D3DCLEAR_ZBUFFER would overwrite the copied depth with
    // 1.0 and the first quad would then pass.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // The two quads bracket 0.25: the one at 0.5 must fail the depth test and the one at 0.1 must
    // pass. A depth left at 1.0 would show both, and one of 0 would show neither.
    drawQuad(0, 0, 4, 4, kRed, 0.5f);  // behind the copied 0.25
    drawQuad(4, 0, 8, 4, kRed, 0.1f);
    Image image = backBuffer();
    EXPECT_EQ(image.at(1, 1), 0xff000000u);
    EXPECT_EQ(image.at(5, 1), kRed);

    IDirect3DTexture9* sampled = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &sampled, nullptr), D3D_OK);
    IDirect3DSurface9* sampledLevel = nullptr;
    sampled->GetSurfaceLevel(0, &sampledLevel);
    // This texture was created without D3DUSAGE_RENDERTARGET, which is what bars it as a
    // destination. The next call tries colour into depth.
    EXPECT_EQ(device->StretchRect(plain, nullptr, sampledLevel, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(level, nullptr, depths[1], nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);

    IDirect3DSurface9* plainSame = nullptr;
    IDirect3DSurface9* plainLarger = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainSame, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plainLarger, nullptr),
              D3D_OK);
    const RECT quarter{0, 0, 4, 4};
    // Each row is one call with its expected result; a null rectangle means the whole surface. The
    // first two rows fill the surfaces that are read back after the loop.
    struct Case {
        IDirect3DSurface9* source;
        const RECT* sourceRect;
        IDirect3DSurface9* dest;
        const RECT* destRect;
        HRESULT expected;
    } cases[] = {
        {plain, nullptr, plainSame, nullptr, D3D_OK},
        {plain, nullptr, plainLarger, &quarter, D3D_OK},                 // unscaled into a part
        {plain, nullptr, plainLarger, nullptr, D3DERR_INVALIDCALL},      // stretched
        {level, nullptr, plainSame, nullptr, D3DERR_INVALIDCALL},        // from a render-target texture
        {back, &quarter, plainSame, nullptr, D3DERR_INVALIDCALL},        // from a render target
        {sampledLevel, nullptr, plainSame, nullptr, D3DERR_INVALIDCALL}, // from a texture
    };
    for (const Case& c : cases) {
        // The pointer difference is the row's index in the table, so a failure names the case.
        EXPECT_EQ(device->StretchRect(c.source, c.sourceRect, c.dest, c.destRect, D3DTEXF_NONE), c.expected)
            << &c - cases;
    }
    // The back buffer's corner is black by now, so had the call from it gone through, it would
    // have replaced this green.
    EXPECT_EQ(readSurface(plainSame).at(2, 2), kGreen);
    EXPECT_EQ(readSurface(plainLarger).at(2, 2), kGreen);
    plainSame->Release();
    plainLarger->Release();
    sampledLevel->Release();
    sampled->Release();
    for (IDirect3DSurface9* depth : depths) {
        // The device holds its own reference to the depth surface still bound, so releasing the
        // test's reference here does not pull it from under the device.
        depth->Release();
    }
    back->Release();
    level->Release();
    target->Release();
    plain->Release();
}

// A resource whose level 0 holds more bytes than a lock can describe (a
// 32-bit signed pitch) is refused before any memory is taken.
TEST_F(D3d9Resources, OversizedResourcesAreRefusedBeforeAnyMemory) {
    // The pointer starts as a non-null value that is never followed, so the null check afterwards
    // proves that the failing call wrote to it.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    // 16384 * 16384 pixels of 16 bytes are 2^32 bytes, beyond the 2^31 - 1 a signed 32-bit value
    // can hold.
    EXPECT_EQ(device->CreateTexture(16384, 16384, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    IDirect3DVolumeTexture9* volume = reinterpret_cast<IDirect3DVolumeTexture9*>(1);
    // 2048 * 2048 * 1024 texels of 4 bytes are 2^34 bytes. Each dimension is modest by itself; it
    // is the product that is too large.
    EXPECT_EQ(device->CreateVolumeTexture(2048, 2048, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &volume, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(volume, nullptr);
}

// Private data by GUID: bytes copied in and out, an interface held while
// stored, the size asked when the buffer is short or null.
TEST_F(D3d9Resources, PrivateDataKeepsBytesAndHoldsInterfaces) {
    IDirect3DTexture9* texture = makeTexture(2, 2, {1, 2, 3, 4});
    IDirect3DTexture9* held = makeTexture(1, 1, {5});
    const GUID tag{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // Differs from tag in its last byte only, so a lookup that compared just the leading fields
    // would find the wrong entry.
    const GUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};
    const char text[] = "tarvine";
    ASSERT_EQ(texture->SetPrivateData(tag, text, sizeof text, 0), D3D_OK);
    // Deliberately too small: the text is 8 bytes with its terminator. The failing call replaces 2
    // with 8, and the next call succeeds because it passes that same variable.
    DWORD size = 2;
    char out[16] = {};
    EXPECT_EQ(texture->GetPrivateData(tag, out, &size), D3DERR_MOREDATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(texture->GetPrivateData(tag, out, &size), D3D_OK);
    EXPECT_STREQ(out, text);
    EXPECT_EQ(texture->GetPrivateData(other, out, &size), D3DERR_NOTFOUND);

    IUnknown* object = held;
    // With D3DSPD_IUNKNOWN the data is the interface pointer itself, so the address of the pointer
    // and the pointer's size are passed, not the object's.
    ASSERT_EQ(texture->SetPrivateData(other, &object, sizeof object, D3DSPD_IUNKNOWN), D3D_OK);
    EXPECT_EQ(held->AddRef(), 3u);  // the module's, the private data's, this one
    // Undoes the AddRef made just to read the count, leaving the test's reference and the one held
    // by the private data.
    held->Release();
    // Freeing the entry must drop the reference it held; otherwise the Release of held below would
    // return 1 instead of 0.
    ASSERT_EQ(texture->FreePrivateData(other), D3D_OK);
    EXPECT_EQ(texture->FreePrivateData(other), D3DERR_NOTFOUND);
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

// The levels of a volume texture are volumes: their sizes, a box locked
// inside one, and the texture as their container (as a texture's levels
// have theirs, and a surface of its own has the device).
TEST_F(D3d9Resources, VolumesAndSurfacesKnowTheirSizesAndContainers) {
    IDirect3DVolumeTexture9* texture = nullptr;
    // Level count 0 asks for the full chain: 8 x 4 x 4, 4 x 2 x 2, 2 x 1 x 1 and 1 x 1 x 1, which
    // makes four. Each dimension halves but stops at 1.
    ASSERT_EQ(device->CreateVolumeTexture(8, 4, 4, 0, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    IDirect3DVolume9* volume = nullptr;
    ASSERT_EQ(texture->GetVolumeLevel(1, &volume), D3D_OK);
    D3DVOLUME_DESC desc{};
    volume->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Depth, 2u);
    EXPECT_EQ(desc.Type, D3DRTYPE_VOLUME);
    // D3DBOX lists left, top, right, bottom, front, back, with the far sides excluded: columns 1
    // and 2 of row 1 in slice 1.
    const D3DBOX box{1, 1, 3, 2, 1, 2};
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(volume->LockBox(&locked, &box, 0), D3D_OK);
    static_cast<BYTE*>(locked.pBits)[0] = 0x77;
    volume->UnlockBox();
    ASSERT_EQ(volume->LockBox(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // This 4 x 2 x 2 level has one byte per texel, so a row is 4 bytes and a slice 8: the byte is
    // at 8 + 4 + 1 = 13.
    EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[1 * 8 + 1 * 4 + 1], 0x77);  // slice 1, row 1, column 1
    volume->UnlockBox();
    // The right side of 5 goes one past the level's width of 4.
    const D3DBOX outside{0, 0, 5, 1, 0, 1};
    EXPECT_EQ(volume->LockBox(&locked, &outside, 0), D3DERR_INVALIDCALL);
    void* container = nullptr;
    ASSERT_EQ(volume->GetContainer(IID_IDirect3DVolumeTexture9, &container), D3D_OK);
    EXPECT_EQ(container, static_cast<void*>(texture));
    // GetContainer hands out a reference of its own, which must be given back; the final Release
    // of the texture expects a count of 0.
    static_cast<IUnknown*>(container)->Release();
    volume->Release();
    EXPECT_EQ(texture->GetVolumeLevel(4, &volume), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);

    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
    ASSERT_EQ(plain->GetContainer(IID_IDirect3DDevice9, &container), D3D_OK);
    EXPECT_EQ(container, static_cast<void*>(device));
    static_cast<IUnknown*>(container)->Release();
    // A surface created on its own belongs to no texture, so asking for one as its container
    // fails.
    EXPECT_EQ(plain->GetContainer(IID_IDirect3DTexture9, &container), E_NOINTERFACE);
    plain->Release();
}

// Code written for Direct3D 9 fills every level of a managed or
// system-memory texture through the pointer of level 0: the levels follow
// one another in one allocation, so the writes land in them.
TEST_F(D3d9Resources, LevelsOfCpuTexturesLieOneAfterAnother) {
    for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
        IDirect3DTexture9* texture = nullptr;
        // Level count 0 on 64 x 64 gives seven levels, from 64 down to 1.
        ASSERT_EQ(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr), D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), 7u);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        auto* pixel = static_cast<uint32_t*>(locked.pBits);
        for (UINT level = 0, size = 64; level < 7; ++level, size /= 2) {
            // The pointer is never reset between levels, so the loop writes 4096 + 1024 + 256 + 64
            // + 16 + 4 + 1 = 5461 pixels in one run, though just level 0 is locked. The level
            // number goes into the colour: level 6 is 0xff000060.
            for (UINT i = 0; i < size * size; ++i) {
                *pixel++ = 0xff000000 | (level * 0x10);
            }
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        for (UINT level = 1; level < 7; ++level) {
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            // The first pixel of each level tells where it starts. With a gap or another order
            // between levels it would hold some other level's colour.
            EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xff000000 | (level * 0x10)) << "level " << level;
            texture->UnlockRect(level);
        }
        texture->Release();
    }
}

namespace {

// Fills one level of a texture with four-byte pixels, the colour being stored as is; other pixel
// sizes would not fit the uint32_t writes.
void fillLevel(IDirect3DTexture9* texture, UINT level, D3DCOLOR color) {
    D3DLOCKED_RECT locked{};
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, with the
    // failure recorded, and it requires this function to return void.
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
        for (UINT x = 0; x < desc.Width; ++x) {
            // Rows are stepped in bytes by the pitch, before the cast, and columns in whole pixels
            // after it.
            reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = color;
        }
    }
    texture->UnlockRect(level);
}

}  // namespace

// Adds one probe to the fixture: it draws a texture so small that its last mip level is sampled,
// which lets the tests see levels through the sampler and not through a lock.
class D3d9Mipmaps : public DeviceTest {
protected:
    // The colour a 1 x 1 quad shows of a 4 x 4 texture: its smallest level
    // (point mip filtering picks level 2).
    D3DCOLOR smallestLevel(IDirect3DTexture9* texture) {
        // Four texels fall on one pixel in each direction, so the level of detail is log2(4) = 2.
        // Without a mip filter the sampler would stay on level 0.
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        // Clearing to 0 keeps a colour from an earlier call from being read again if the quad does
        // not draw.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetTexture(0, texture);
        drawQuad(10, 10, 11, 11, 0xffffffff);
        device->SetTexture(0, nullptr);
        return backBuffer().at(10, 10);
    }
};

// Levels a module wrote itself are kept; the smaller levels of a dynamic
// texture follow level 0 until the module writes one; an AUTOGENMIPMAP
// texture shows one level and makes the rest.
TEST_F(D3d9Mipmaps, LevelsWrittenByTheModuleAreKept) {
    IDirect3DTexture9* own = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr), D3D_OK);
    fillLevel(own, 2, kBlue);
    // Each level gets its own colour, so the one that comes back tells which level was sampled.
    fillLevel(own, 1, kGreen);
    fillLevel(own, 0, kRed);  // last: a change of level 0 must not replace the others
    EXPECT_EQ(smallestLevel(own), kBlue);
    own->Release();

    IDirect3DTexture9* dynamic = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic, nullptr),
              D3D_OK);
    fillLevel(dynamic, 0, kRed);
    // Only level 0 has been written, so red in level 2 can have come only from there.
    EXPECT_EQ(smallestLevel(dynamic), kRed);
    fillLevel(dynamic, 2, kBlue);
    // Level 2 has been written by now, so this new level 0 must no longer flow down into it; blue
    // has to stay.
    fillLevel(dynamic, 0, kGreen);
    EXPECT_EQ(smallestLevel(dynamic), kBlue);
    dynamic->Release();

    IDirect3DTexture9* automatic = nullptr;
    ASSERT_EQ(
        device->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &automatic, nullptr),
        D3D_OK);
    // Level 0 alone is exposed, so a lock of level 1 is refused although smaller levels are there
    // for sampling.
    EXPECT_EQ(automatic->GetLevelCount(), 1u);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(automatic->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(automatic->GetAutoGenFilterType(), D3DTEXF_LINEAR);
    // D3DTEXF_NONE names no way to make the levels, so it is refused; the filter is then set to a
    // valid value and read back.
    EXPECT_EQ(automatic->SetAutoGenFilterType(D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(automatic->SetAutoGenFilterType(D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(automatic->GetAutoGenFilterType(), D3DTEXF_POINT);
    fillLevel(automatic, 0, kGreen);
    // The probe samples level 2, which the test cannot write itself, so green there proves that it
    // was generated from level 0.
    EXPECT_EQ(smallestLevel(automatic), kGreen);
    automatic->Release();
}

// A render-target texture with AUTOGENMIPMAP makes its levels again once
// drawing into it ends, or when GenerateMipSubLevels asks.
TEST_F(D3d9Mipmaps, RenderedLevelZeroReachesTheSmallerLevels) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    // Putting the back buffer in place ends the drawing into the texture, which must happen before
    // the texture is sampled.
    device->SetRenderTarget(0, back);
    EXPECT_EQ(smallestLevel(texture), kGreen);
    // A second colour is needed here: the smaller levels already hold green, so levels that were
    // not made again would be noticed.
    ASSERT_EQ(device->ColorFill(surface, nullptr, kBlue), D3D_OK);
    texture->GenerateMipSubLevels();
    EXPECT_EQ(smallestLevel(texture), kBlue);
    surface->Release();
    back->Release();
    texture->Release();
}

}  // namespace d3d9test
