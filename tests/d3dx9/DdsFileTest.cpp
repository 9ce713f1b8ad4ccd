// The .dds reader: every kind laid out where its bytes are, and every file
// that cannot hold what its header claims refused with a reason.
#include <gtest/gtest.h>

#include "AssetFixtures.h"
#include "d3dx9/texture/DdsFile.h"
#include "d3dx9/texture/PixelFormat.h"

namespace {

using namespace platform::d3dx9;
using d3dx9test::ddsFile;

// Four bytes of magic and a 124-byte header. A DX10 header adds 20 more before the data.
constexpr size_t kDataStart = 128;

TEST(DdsFile, LaysOutEveryKind) {
    // The inputs go to ddsFile, the rest is what readDds must report. level1Offset counts from
    // kDataStart and stays 0 where there is no second level.
    struct Case {
        DdsKind kind;
        D3DFORMAT format;
        uint32_t width, height, depth, levels;
        uint32_t faces;
        size_t level1Offset;  // where face 0's second level starts
        size_t totalBytes;
    };
    // Worked sizes: a cube face is 2 x 2 x 4 + 4 = 20 bytes, so face 0's second level starts at
    // 16. The volume halves its depth as well, giving 64, 8 and 1. A 3 x 3 level rounds down to 1
    // x 1.
    const Case cases[] = {
        // 8 x 4 DXT1: 2 x 1 blocks, then 4 x 2 and 2 x 1 and 1 x 1 levels of one block each.
        {DdsKind::Texture, format::DXT1, 8, 4, 1, 4, 1, 16, 16 + 3 * 8},
        {DdsKind::Texture, format::DXT5, 4, 4, 1, 1, 1, 0, 16},
        {DdsKind::Texture, format::A8R8G8B8, 4, 2, 1, 3, 1, 32, 32 + 8 + 4},
        {DdsKind::Texture, format::R5G6B5, 3, 3, 1, 2, 1, 18, 18 + 2},
        {DdsKind::Texture, format::A16B16G16R16F, 2, 2, 1, 2, 1, 32, 40},
        {DdsKind::Cube, format::X8R8G8B8, 2, 2, 1, 2, 6, 16, 6 * 20},
        {DdsKind::Volume, format::L8, 4, 4, 4, 3, 1, 64, 64 + 8 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        const std::vector<uint8_t> file = ddsFile(c.kind, c.format, c.width, c.height, c.depth, c.levels);
        // Checks the fixture before the reader, so a wrong size here points at the writer's side.
        ASSERT_EQ(file.size(), kDataStart + c.totalBytes);
        DdsImage image;
        std::string error;
        ASSERT_TRUE(readDds(file.data(), file.size(), image, error)) << error;
        EXPECT_EQ(image.kind, c.kind);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.depth, c.depth);
        EXPECT_EQ(image.levelCount, c.levels);
        EXPECT_EQ(image.faceCount, c.faces);
        ASSERT_EQ(image.levels.size(), size_t(c.faces) * c.levels);
        EXPECT_EQ(image.level(0, 0).offset, kDataStart);
        if (c.levels > 1) {
            EXPECT_EQ(image.level(0, 1).offset, kDataStart + c.level1Offset);
            EXPECT_EQ(image.level(0, 1).width, std::max(1u, c.width / 2));
        }
        // Offsets build on the sizes before them, so the last level ending exactly at the file's
        // end checks the layout as a whole.
        const DdsLevel& last = image.levels.back();
        EXPECT_EQ(last.offset + last.size, file.size());
    }
}

TEST(DdsFile, RefusesFilesShorterThanTheirHeaderSays) {
    // A face takes 32 + 8 + 8 + 8 = 56 bytes, as levels below 4 x 4 still fill a block. Six faces
    // and the header make 464, so the cuts fall in the header and in every level.
    const std::vector<uint8_t> file = ddsFile(DdsKind::Cube, format::DXT1, 8, 8, 1, 4);
    // Every cut point is refused, never read past.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        // Fresh for each cut, so a message left from an earlier one cannot satisfy the check
        // below.
        DdsImage image;
        std::string error;
        ASSERT_FALSE(readDds(file.data(), cut, image, error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    DdsImage image;
    std::string error;
    // One missing byte falls in the very last level; faces and levels count from 0 in the message.
    EXPECT_FALSE(readDds(file.data(), file.size() - 1, image, error));
    EXPECT_EQ(error, "data end inside level 3 of face 5");
}

// Overwrites a little-endian header field in place. at counts from the start of the file, magic
// included, and at + 3 must lie inside the vector.
void put32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        file[at + i] = uint8_t(value >> (8 * i));
    }
}

TEST(DdsFile, HeadersThatLieOrNameWhatWeCannotRead) {
    const std::vector<uint8_t> good = ddsFile(DdsKind::Texture, format::A8R8G8B8, 4, 4, 1, 1);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* error;
    };
    const Case cases[] = {
        {"huge width", 16, 0x40000000, "size 1073741824 x 4 x 1 out of range"},
        {"huge height", 12, 100000, "size 4 x 100000 x 1 out of range"},
        {"zero width", 16, 0, "size 0 x 4 x 1 out of range"},
        {"header size", 4, 100, "bad header size"},
        {"unknown masks", 92, 0x1234, "unsupported pixel format (32 bits, masks 0x00001234 0x0000ff00 0x000000ff 0xff000000)"},
    };
    for (const Case& c : cases) {
        // Each case patches its own copy, so exactly one field is wrong at a time.
        std::vector<uint8_t> file = good;
        put32(file, c.at, c.value);
        DdsImage image;
        std::string error;
        EXPECT_FALSE(readDds(file.data(), file.size(), image, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // An unknown FOURCC.
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::DXT1, 4, 4, 1, 1);
    // The first character is the lowest byte, which is why the message shows 'A' (0x41) at the
    // right-hand end.
    put32(file, 84, fourCC('A', 'T', 'I', '2'));
    DdsImage image;
    std::string error;
    EXPECT_FALSE(readDds(file.data(), file.size(), image, error));
    EXPECT_EQ(error, "unsupported FOURCC 0x32495441");
    // A cube map that leaves faces out.
    file = ddsFile(DdsKind::Cube, format::A8R8G8B8, 2, 2, 1, 1);
    // The word at 112 carries the cube flag and a flag for each face; here one face is marked.
    put32(file, 112, 0x200 | 0x400);
    EXPECT_FALSE(readDds(file.data(), file.size(), image, error));
    EXPECT_EQ(error, "cube map without all six faces");
}

TEST(DdsFile, MipCountBeyondTheChainEndsAtOneByOne) {
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::A8R8G8B8, 4, 2, 1, 3);
    // The file holds data for 4 x 2, 2 x 1 and 1 x 1 alone, so taking the count at its word would
    // run past the end.
    put32(file, 28, 40);  // forty levels claimed; 4 x 2 has three
    DdsImage image;
    std::string error;
    ASSERT_TRUE(readDds(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.levelCount, 3u);
}

// A DX10 header: the formats with a Direct3D 9 twin are read, others refused by name.
std::vector<uint8_t> dx10File(uint32_t dxgi, uint32_t arraySize, uint32_t misc, size_t dataBytes) {
    std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format::DXT1, 4, 4, 1, 1);
    // Cuts the DXT1 data away and keeps the header, so the extension can follow directly.
    file.resize(kDataStart);
    put32(file, 80, 0x4);
    put32(file, 84, fourCC('D', 'X', '1', '0'));
    // The five words of the extension in file order: format, dimension (3 is a 2D texture), flags,
    // array size, more flags. They take 20 bytes and move the data to offset 148.
    for (uint32_t v : {dxgi, 3u, misc, arraySize, 0u}) {
        for (int i = 0; i < 4; ++i) {
            file.push_back(uint8_t(v >> (8 * i)));
        }
    }
    file.resize(file.size() + dataBytes, 0x55);
    return file;
}

TEST(DdsFile, Dx10HeadersReadWhereDirect3D9HasTheFormat) {
    DdsImage image;
    std::string error;
    std::vector<uint8_t> file = dx10File(87, 1, 0, 64);  // B8G8R8A8_UNORM
    ASSERT_TRUE(readDds(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.format, format::A8R8G8B8);
    EXPECT_EQ(image.level(0, 0).offset, kDataStart + 20);
    // The array size counts cubes, not faces: one cube of 4 x 4 BC1 needs six 8-byte blocks.
    file = dx10File(71, 1, 0x4, 6 * 8);  // BC1, a cube
    ASSERT_TRUE(readDds(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.kind, DdsKind::Cube);
    EXPECT_EQ(image.format, format::DXT1);
    file = dx10File(98, 1, 0, 16);  // BC7
    EXPECT_FALSE(readDds(file.data(), file.size(), image, error));
    EXPECT_EQ(error, "unsupported DX10 format 98");
    // The data for four 64-byte images is all there, so the array size alone causes the refusal.
    file = dx10File(87, 4, 0, 256);
    EXPECT_FALSE(readDds(file.data(), file.size(), image, error));
    EXPECT_EQ(error, "texture arrays (4 images) are not supported");
}

TEST(DdsFile, HeaderWrittenReadsBackForEveryWritableFormat) {
    // Some of these differ in a single mask, such as A8R8G8B8 and X8R8G8B8, so writer and reader
    // must agree on alpha too.
    for (D3DFORMAT format : {format::A8R8G8B8, format::X8R8G8B8, format::R5G6B5, format::A1R5G5B5, format::A4R4G4B4,
                             format::A8, format::L8, format::A8L8, format::G16R16, format::A2B10G10R10, format::DXT1,
                             format::DXT3, format::DXT5, format::R16F, format::A32B32G32R32F}) {
        const std::vector<uint8_t> file = ddsFile(DdsKind::Texture, format, 8, 8, 1, 2);
        DdsImage image;
        std::string error;
        ASSERT_TRUE(readDds(file.data(), file.size(), image, error)) << uint32_t(format) << ": " << error;
        EXPECT_EQ(image.format, format);
    }
}

}  // namespace
