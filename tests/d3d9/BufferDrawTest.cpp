// Draws from vertex and index buffers, read back from the device: offsets,
// base vertex and index ranges, several streams with every declaration type,
// instancing, dynamic buffers refilled between draws, refused draws that
// would read past a buffer, and the flat-shading vertex of strips and fans.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// Draws small coloured shapes in screen space from buffers and checks single pixels of the back
// buffer read afterwards. The BufferDraws fixture makes buffers and declarations already filled,
// keeps the reference to each, and gives it back in TearDown once the device no longer has them
// bound. The helpers rectangle and colored supply the vertices, six for a rectangle, so start
// vertices and byte offsets in the tests are multiples of that. Shapes in the same frame sit in
// separate areas of the target, mostly columns 16 pixels wide, so one read shows what each draw
// did. A test sets the vertex format and the streams before it draws, and clears before each
// picture it reads.
constexpr D3DCOLOR kBlack = 0xff000000;

// Already transformed, so x and y are pixels and no matrix touches them. The 16 bytes match the
// FLOAT4 POSITIONT element that positionAndColor declares on stream 0; a change here needs the
// same change there.
struct Position {
    float x, y, z, rhw;
};

// The two triangles of an axis-aligned rectangle in screen pixels, as a list.
std::vector<Position> rectangle(float x0, float y0, float x1, float y1) {
    // Both triangles run clockwise on the screen, where y grows downwards: top left, top right,
    // bottom left, then bottom left, top right, bottom right. Nothing is shared between them, so a
    // rectangle is always six vertices and the second one in a buffer starts at vertex 6.
    return {{x0, y0, 0.5f, 1}, {x1, y0, 0.5f, 1}, {x0, y1, 0.5f, 1},
            {x0, y1, 0.5f, 1}, {x1, y0, 0.5f, 1}, {x1, y1, 0.5f, 1}};
}

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    // Walks the four bytes of the pixel, alpha included, and compares each on its own, so a
    // rounding difference in one channel cannot hide or imitate one in another. With the default
    // tolerance 0xff3f4080 is near 0xff404080, while a channel four steps away fails with both
    // values in the message.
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

// Shared by the tests below. Objects made through its helpers stay owned by the fixture, so a test
// must not release what a helper returned to it.
class BufferDraws : public DeviceTest {
protected:
    // Creates a buffer of exactly the bytes in data and copies them in through one lock of the
    // whole buffer. The exact size matters to the tests of refused draws: one vertex more than
    // data holds is already past the end.
    template <typename T>
    IDirect3DVertexBuffer9* vertexBuffer(const std::vector<T>& data, DWORD usage = D3DUSAGE_WRITEONLY) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT bytes = UINT(data.size() * sizeof(T));
        EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
        void* locked = nullptr;
        // Discarding is meant for dynamic buffers, so the flag is passed only when the usage asks
        // for one; a static buffer is locked without flags.
        EXPECT_EQ(buffer->Lock(0, 0, &locked, (usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0), D3D_OK);
        std::memcpy(locked, data.data(), bytes);
        buffer->Unlock();
        buffers.push_back(buffer);
        return buffer;
    }
    // The element type picks the index format: two bytes give 16-bit indices, any other size is
    // taken as 32-bit. The type should therefore be a 16-bit or a 32-bit integer.
    template <typename Index>
    IDirect3DIndexBuffer9* indexBuffer(const std::vector<Index>& data) {
        IDirect3DIndexBuffer9* buffer = nullptr;
        UINT bytes = UINT(data.size() * sizeof(Index));
        EXPECT_EQ(device->CreateIndexBuffer(bytes, 0, sizeof(Index) == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                            D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        void* locked = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &locked, 0), D3D_OK);
        std::memcpy(locked, data.data(), bytes);
        buffer->Unlock();
        indexBuffers.push_back(buffer);
        return buffer;
    }
    IDirect3DVertexDeclaration9* declaration(const std::vector<D3DVERTEXELEMENT9>& elements) {
        IDirect3DVertexDeclaration9* decl = nullptr;
        // The device gets a pointer and no count, so the list has to finish with D3DDECL_END() or
        // the call would read on past the vector.
        EXPECT_EQ(device->CreateVertexDeclaration(elements.data(), &decl), D3D_OK);
        declarations.push_back(decl);
        return decl;
    }
    // Positions on stream 0, the colour element on stream 1 at offset 0.
    IDirect3DVertexDeclaration9* positionAndColor(BYTE colorType) {
        // The colour element has usage index 0, which is the diffuse colour. Whatever colorType
        // decodes to becomes red, green, blue and alpha in the order x, y, z, w, and that lets a
        // pixel show how a type was read.
        return declaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                            {1, 0, colorType, 0, D3DDECLUSAGE_COLOR, 0},
                            D3DDECL_END()});
    }
    // Runs even when SetUp failed half way, hence the test for a device. The bindings go first,
    // then the references held here, and the base class takes its turn last, while nothing of this
    // fixture is left in use. Streams 0 and 1 are the ones the tests here bind.
    void TearDown() override {
        if (device != nullptr) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetStreamSource(1, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetVertexDeclaration(nullptr);
        }
        for (auto* b : buffers) {
            b->Release();
        }
        for (auto* b : indexBuffers) {
            b->Release();
        }
        for (auto* d : declarations) {
            d->Release();
        }
        DeviceTest::TearDown();
    }
    // Clears colour alone; depth and stencil keep what they had. The assertion inside returns from
    // this helper and not from the test that called it, so a failed clear is reported and the test
    // goes on.
    void clear() { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK); }

    // One reference for each object, dropped in TearDown. A test that creates a buffer by hand can
    // push it here to have it released in the same way, as the dynamic buffer test does.
    std::vector<IDirect3DVertexBuffer9*> buffers;
    std::vector<IDirect3DIndexBuffer9*> indexBuffers;
    std::vector<IDirect3DVertexDeclaration9*> declarations;
};

struct ScreenColorVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
// The fixed vertex format prescribes the order of the fields: the four position floats, then the
// diffuse colour. ScreenColorVertex follows it in 20 bytes, and the tests use its size as the
// stride.
constexpr DWORD kScreenColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Keeps the order and the number of the positions and gives every vertex the same colour, so the
// colour of a pixel tells which rectangle of a buffer was read.
std::vector<ScreenColorVertex> colored(const std::vector<Position>& positions, D3DCOLOR color) {
    std::vector<ScreenColorVertex> out;
    for (const Position& p : positions) {
        out.push_back({p.x, p.y, p.z, p.rhw, color});
    }
    return out;
}

}  // namespace

// The buffer holds red in vertices 0 to 5, green in 6 to 11 and blue in 12 to 17. Red is never
// meant to be drawn: a start vertex, offset or base vertex that was ignored would paint it at (8,
// 8), which must stay black.
TEST_F(BufferDraws, StartVertexStreamOffsetBaseVertexAndIndexRanges) {
    // Three rectangles one after another, each its own colour.
    std::vector<ScreenColorVertex> vertices = colored(rectangle(0, 0, 16, 16), 0xffff0000);
    for (const ScreenColorVertex& v : colored(rectangle(16, 0, 32, 16), 0xff00ff00)) vertices.push_back(v);
    for (const ScreenColorVertex& v : colored(rectangle(32, 0, 48, 16), 0xff0000ff)) vertices.push_back(v);
    IDirect3DVertexBuffer9* buffer = vertexBuffer(vertices);
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    const UINT stride = sizeof(ScreenColorVertex);

    clear();
    // Vertex 6 on through StartVertex, the third rectangle through the stream's offset.
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
    // Two triangles from vertex 6 use vertices 6 to 11, the green rectangle.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), D3D_OK);
    // The same buffer bound 12 * 20 = 240 bytes further on: vertex 0 of the draw is now vertex 12
    // of the buffer, and the blue rectangle appears with a start vertex of 0.
    ASSERT_EQ(device->SetStreamSource(0, buffer, 12 * stride, stride), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    Image first = backBuffer();
    EXPECT_EQ(first.at(8, 8), kBlack);
    EXPECT_EQ(first.at(24, 8), 0xff00ff00u);
    EXPECT_EQ(first.at(40, 8), 0xff0000ffu);

    // Indices 0..5 plus a base vertex of 6 draw the second rectangle; 16-bit
    // and 32-bit indices alike, from an index of their own.
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
    // Each width gets a clear target and an index buffer of its own, so pixels left by the 16-bit
    // round cannot make the 32-bit one pass.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit" : "16-bit");
        clear();
        IDirect3DIndexBuffer9* indices = wide ? indexBuffer(std::vector<uint32_t>{9, 9, 0, 1, 2, 3, 4, 5})
                                              : indexBuffer(std::vector<uint16_t>{9, 9, 0, 1, 2, 3, 4, 5});
        ASSERT_EQ(device->SetIndices(indices), D3D_OK);
        // The arguments after the type are base vertex, lowest index, number of vertices, first
        // index and triangles. Starting at index 2 skips the two leading nines, which is 4 bytes
        // in the 16-bit buffer and 8 in the 32-bit one. Indices 0 to 5 plus the base of 6 reach
        // vertices 6 to 11; the next draw adds 12 and reaches the blue ones.
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 6, 0, 6, 2, 2), D3D_OK);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 12, 0, 6, 2, 2), D3D_OK);
        Image drawn = backBuffer();
        EXPECT_EQ(drawn.at(8, 8), kBlack);
        EXPECT_EQ(drawn.at(24, 8), 0xff00ff00u);
        EXPECT_EQ(drawn.at(40, 8), 0xff0000ffu);
    }
}

// Vertex buffer and index buffer both hold exactly six entries, so every case oversteps by a
// small, known amount. Each refused draw must return an error and also leave the target as it was
// cleared.
TEST_F(BufferDraws, DrawsThatWouldReadPastTheirBuffersAreRefused) {
    std::vector<ScreenColorVertex> vertices = colored(rectangle(0, 0, 16, 16), 0xffff0000);
    IDirect3DVertexBuffer9* buffer = vertexBuffer(vertices);
    const UINT stride = sizeof(ScreenColorVertex);
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    IDirect3DIndexBuffer9* indices = indexBuffer(std::vector<uint16_t>{0, 1, 2, 3, 4, 5});
    // Examples of the limits: two triangles from vertex 1 need vertices 1 to 6, and the last is 5.
    // A lowest index of 0 with 5 vertices allows 0 to 4, but the list contains 5. A base of -2
    // turns index 1 into vertex -1. Starting at index 3, two triangles need indices 3 to 8 out of
    // six. A draw of no primitives is refused as well.
    struct Case {
        const char* what;
        UINT offset;
        std::function<HRESULT()> draw;
    } cases[] = {
        {"vertices past the end", 0, [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2); }},
        {"a stream offset past the end", stride, [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2); }},
        {"an index above MinIndex + NumVertices",
         0, [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 0, 2); }},
        {"an index below MinIndex", 0, [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 1, 5, 0, 2); }},
        {"a base vertex past the end", 0,
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 6, 0, 2); }},
        {"a base vertex below 0", 0, [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -2, 1, 5, 1, 1); }},
        {"indices past the end", 0, [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 3, 2); }},
        {"no primitives", 0, [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0); }},
    };
    // The refused draws write their reasons to the standard error stream. It is captured from here
    // until the last refusal, both to check the wording and to count how often a reason appears.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        ASSERT_EQ(device->SetStreamSource(0, buffer, c.offset, stride), D3D_OK);
        ASSERT_EQ(device->SetIndices(indices), D3D_OK);
        // The bindings are made anew for each case, because the stream offset differs between
        // them. The result code alone would not show a draw that reported an error and still
        // painted, so the pixel is looked at too.
        EXPECT_EQ(c.draw(), D3DERR_INVALIDCALL);
        EXPECT_EQ(backBuffer().at(8, 8), kBlack);
    }
    // No buffer on the stream, no index buffer.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    // The stream is put back before the indices are taken away; that leaves the absent index
    // buffer as the one reason for the next refusal.
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
    ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3DERR_INVALIDCALL);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("would read past the end of a vertex buffer"), std::string::npos) << log;
    EXPECT_NE(log.find("outside MinVertexIndex + NumVertices"), std::string::npos) << log;
    // Each fault is said once, however often it comes.
    EXPECT_EQ(log.find("past the end of a vertex buffer"), log.rfind("past the end of a vertex buffer"));
    // The same draws within their buffers go through.
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    // Lowest index 0 and six vertices fit the list exactly. A success here shows that the refusals
    // came from the ranges and not from some state left wrong, and that a refused draw does not
    // block later ones.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    EXPECT_EQ(backBuffer().at(8, 8), 0xffff0000u);
}

// Every declaration type as the diffuse colour on a second stream.
TEST_F(BufferDraws, EveryDeclarationTypeReachesTheVertexAsDirect3DReadsIt) {
    // Covers what the table needs and nothing more: 1.0 becomes the half-float bit pattern 0x3c00,
    // any other value becomes 0.
    auto half = [](float value) -> uint16_t { return value == 1.0f ? 0x3c00 : 0; };
    // Lays 32-bit words out as they lie in memory and pads with zeros to 16 bytes, the common
    // stride of stream 1. On a little-endian machine 0xff00ff00 is stored as 00, ff, 00, ff, so
    // the lowest byte is the first component. The other two builders pad in the same way.
    auto bytes = [](std::initializer_list<uint32_t> words, size_t size) {
        std::vector<BYTE> out(16);
        std::memcpy(out.data(), words.begin(), std::min(size, words.size() * 4));
        return out;
    };
    auto shorts = [](std::initializer_list<uint16_t> values) {
        std::vector<BYTE> out(16);
        std::memcpy(out.data(), values.begin(), values.size() * 2);
        return out;
    };
    auto floats = [](std::initializer_list<float> values) {
        std::vector<BYTE> out(16);
        std::memcpy(out.data(), values.begin(), values.size() * 4);
        return out;
    };
    // Each expected colour is the decoded (x, y, z, w) as red, green, blue and alpha. Components a
    // type lacks are filled from (0, 0, 0, 1): SHORT2 with (1, 0) becomes (1, 0, 0, 1), opaque
    // red. D3DCOLOR is the type whose bytes are reordered. In the DEC3N row 511 is the largest
    // positive ten-bit value, which reads as 1.
    struct Case {
        const char* name;
        BYTE type;
        std::vector<BYTE> element;
        D3DCOLOR expected;
    } cases[] = {
        {"FLOAT1", D3DDECLTYPE_FLOAT1, floats({1}), 0xffff0000},  // (x, 0, 0, 1)
        {"FLOAT2", D3DDECLTYPE_FLOAT2, floats({0, 1}), 0xff00ff00},
        {"FLOAT3", D3DDECLTYPE_FLOAT3, floats({0, 1, 1}), 0xff00ffff},
        {"FLOAT4", D3DDECLTYPE_FLOAT4, floats({1, 0, 1, 1}), 0xffff00ff},
        {"D3DCOLOR", D3DDECLTYPE_D3DCOLOR, bytes({0xff00ff00u}, 4), 0xff00ff00},  // bytes B, G, R, A
        {"D3DCOLOR red", D3DDECLTYPE_D3DCOLOR, bytes({0x80ff0000u}, 4), 0x80ff0000},
        {"UBYTE4N", D3DDECLTYPE_UBYTE4N, bytes({0xff00ffffu}, 4), 0xffffff00},  // x, y, z, w in byte order
        {"UBYTE4", D3DDECLTYPE_UBYTE4, bytes({0x01000100u}, 4), 0xff00ff00},  // 0 or 1 each
        {"SHORT2", D3DDECLTYPE_SHORT2, shorts({1, 0}), 0xffff0000},
        {"SHORT4", D3DDECLTYPE_SHORT4, shorts({0, 0, 1, 1}), 0xff0000ff},
        {"SHORT2N", D3DDECLTYPE_SHORT2N, shorts({0, 32767}), 0xff00ff00},
        {"SHORT4N", D3DDECLTYPE_SHORT4N, shorts({32767, 0, 32767, 32767}), 0xffff00ff},
        {"USHORT2N", D3DDECLTYPE_USHORT2N, shorts({65535, 65535}), 0xffffff00},
        {"USHORT4N", D3DDECLTYPE_USHORT4N, shorts({0, 65535, 65535, 65535}), 0xff00ffff},
        {"UDEC3", D3DDECLTYPE_UDEC3, bytes({1u | (1u << 20)}, 4), 0xffff00ff},  // w is 1 whatever the top bits
        {"DEC3N", D3DDECLTYPE_DEC3N, bytes({511u | (511u << 10) | (2u << 30)}, 4), 0xffffff00},
        {"FLOAT16_2", D3DDECLTYPE_FLOAT16_2, shorts({half(1), 0}), 0xffff0000},
        {"FLOAT16_4", D3DDECLTYPE_FLOAT16_4, shorts({0, half(1), half(1), half(1)}), 0xff00ffff},
    };
    IDirect3DVertexBuffer9* positions = vertexBuffer(rectangle(0, 0, 16, 16));
    // With blending off the decoded alpha is written as it is; the row that expects 0x80 in alpha
    // depends on that.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        // Six vertices of 16 bytes each on stream 1, every one the same element.
        std::vector<BYTE> colours;
        for (int i = 0; i < 6; ++i) {
            colours.insert(colours.end(), c.element.begin(), c.element.end());
        }
        IDirect3DVertexBuffer9* colourBuffer = vertexBuffer(colours);
        ASSERT_EQ(device->SetVertexDeclaration(positionAndColor(c.type)), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, positions, 0, sizeof(Position)), D3D_OK);
        // The stride stays 16 for every type, although FLOAT1, for one, uses just the first 4
        // bytes of each record.
        ASSERT_EQ(device->SetStreamSource(1, colourBuffer, 0, 16), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        // The back buffer keeps alpha, so w shows too.
        EXPECT_TRUE(near(backBuffer().at(8, 8), c.expected));
    }
}

// All instances cover the same pixels and are added together, so the sum tells which records were
// read and how many times.
TEST_F(BufferDraws, InstancesReadTheirOwnRecordsAndAStrideOfZeroRepeatsOne) {
    IDirect3DVertexBuffer9* positions = vertexBuffer(rectangle(0, 0, 16, 16));
    IDirect3DIndexBuffer9* indices = indexBuffer(std::vector<uint16_t>{0, 1, 2, 3, 4, 5});
    // One colour per instance, added up: red, green and a stronger blue.
    IDirect3DVertexBuffer9* perInstance = vertexBuffer(std::vector<D3DCOLOR>{0xff400000, 0xff004000, 0xff000080});
    ASSERT_EQ(device->SetVertexDeclaration(positionAndColor(D3DDECLTYPE_D3DCOLOR)), D3D_OK);
    // One times source plus one times destination. Alpha adds up too and stops at 0xff, so it
    // stays opaque from the clear onwards.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, positions, 0, sizeof(Position)), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(1, perInstance, 0, sizeof(D3DCOLOR)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    // On the indexed stream the low bits give the number of instances, here 3. On the instance
    // stream they give how many instances share a record before the next is read. The sum of the
    // three records is 0x40 red, 0x40 green and 0x80 blue.
    ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3), D3D_OK);
    ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    clear();
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    EXPECT_TRUE(near(backBuffer().at(8, 8), 0xff404080));

    // Every second instance advances the record: red, red, green.
    ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 2), D3D_OK);
    clear();
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    // Instances 0 and 1 read record 0 and instance 2 reads record 1: red 0x40 + 0x40 = 0x80, green
    // 0x40, and the blue record is never reached.
    EXPECT_TRUE(near(backBuffer().at(8, 8), 0xff804000));

    // Four instances of one record each would read a fourth record that is not there.
    ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4), D3D_OK);
    ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    testing::internal::CaptureStderr();
    // Four records of 4 bytes need 16 bytes, and the buffer holds 12. The captured text is thrown
    // away; the result code is what counts here.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3DERR_INVALIDCALL);
    testing::internal::GetCapturedStderr();

    // Back to one instance; a stride of 0 gives every vertex the first record.
    ASSERT_EQ(device->SetStreamSourceFreq(0, 1), D3D_OK);
    ASSERT_EQ(device->SetStreamSourceFreq(1, 1), D3D_OK);
    // The byte offset 8 selects the third colour, 0x80 blue, and a stride of 0 keeps every vertex
    // on it. The two pixels read afterwards lie in different triangles of the rectangle.
    ASSERT_EQ(device->SetStreamSource(1, perInstance, 8, 0), D3D_OK);
    clear();
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    Image image = backBuffer();
    EXPECT_TRUE(near(image.at(2, 2), 0xff000080));
    EXPECT_TRUE(near(image.at(13, 13), 0xff000080));
}

// A dynamic buffer refilled between draws: each draw shows what it was given,
// however the refill was locked.
TEST_F(BufferDraws, DynamicBufferRefillsDoNotReachEarlierDraws) {
    // Room for two rectangles, so one refill can go beside the first and the others must go over
    // it. The test creates this buffer itself because it needs partial locks, and then hands it to
    // the fixture for release.
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT stride = sizeof(ScreenColorVertex);
    ASSERT_EQ(device->CreateVertexBuffer(12 * stride, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenColorFvf,
                                         D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    buffers.push_back(buffer);
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
    // Locks just the vertices it writes. An assertion in here leaves the lambda, not the test.
    auto fill = [&](UINT first, const std::vector<ScreenColorVertex>& vertices, DWORD flags) {
        void* locked = nullptr;
        ASSERT_EQ(buffer->Lock(first * stride, UINT(vertices.size()) * stride, &locked, flags), D3D_OK);
        std::memcpy(locked, vertices.data(), vertices.size() * stride);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    clear();
    fill(0, colored(rectangle(0, 0, 16, 16), 0xffff0000), D3DLOCK_DISCARD);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // This lock promises not to touch vertices that earlier draws use, and keeps the promise by
    // writing 6 to 11 after 0 to 5 were drawn.
    fill(6, colored(rectangle(16, 0, 32, 16), 0xff00ff00), D3DLOCK_NOOVERWRITE);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), D3D_OK);
    fill(0, colored(rectangle(32, 0, 48, 16), 0xff0000ff), D3DLOCK_DISCARD);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // A lock without flags over vertices the previous draw just used: the blue rectangle must
    // still come out blue, although its memory now holds the white one.
    fill(0, colored(rectangle(48, 0, 64, 16), 0xffffffff), 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // The only read is after all four draws, so nothing in the test forces an earlier draw to
    // finish before the buffer is refilled.
    Image image = backBuffer();
    EXPECT_EQ(image.at(8, 8), 0xffff0000u);
    EXPECT_EQ(image.at(24, 8), 0xff00ff00u);
    EXPECT_EQ(image.at(40, 8), 0xff0000ffu);
    EXPECT_EQ(image.at(56, 8), 0xffffffffu);
}

// Flat shading: strip triangle i takes vertex i's colour, fan triangle i
// vertex i + 1's, from buffers and from the caller's memory alike.
TEST_F(BufferDraws, FlatShadingTakesDirect3DsVertexInStripsAndFans) {
    // Six different colours, so a wrong choice of vertex cannot give the right result by chance.
    const D3DCOLOR palette[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff, 0xff00ffff};
    // A strip along x: vertices alternate top and bottom, 12 pixels apart.
    std::vector<ScreenColorVertex> strip;
    for (int i = 0; i < 6; ++i) {
        strip.push_back({float(i / 2 * 12 + 2), i % 2 == 0 ? 4.0f : 28.0f, 0.5f, 1, palette[i]});
    }
    // A fan around (32, 40): triangle i between rim vertices i + 1 and i + 2.
    std::vector<ScreenColorVertex> fan = {{32, 44, 0.5f, 1, palette[0]},
                                          {4, 44, 0.5f, 1, palette[1]},
                                          {4, 30, 0.5f, 1, palette[2]},
                                          {60, 30, 0.5f, 1, palette[3]},
                                          {60, 44, 0.5f, 1, palette[4]}};
    IDirect3DVertexBuffer9* stripBuffer = vertexBuffer(strip);
    IDirect3DVertexBuffer9* fanBuffer = vertexBuffer(fan);
    // With flat shading one vertex colours the whole triangle. Interpolated colours would give a
    // mix at the centroids and fail the exact comparisons.
    ASSERT_EQ(device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    const UINT stride = sizeof(ScreenColorVertex);
    // Inside strip triangle i (the centroid) and fan triangle i.
    auto centroid = [](const std::vector<ScreenColorVertex>& v, int a, int b, int c) {
        return std::pair<UINT, UINT>{UINT((v[a].x + v[b].x + v[c].x) / 3), UINT((v[a].y + v[b].y + v[c].y) / 3)};
    };
    // The strip ends at y = 28 and the fan starts at y = 30, so both fit into one picture without
    // covering each other.
    for (bool fromBuffers : {true, false}) {
        SCOPED_TRACE(fromBuffers ? "buffers" : "caller's memory");
        clear();
        if (fromBuffers) {
            ASSERT_EQ(device->SetStreamSource(0, stripBuffer, 0, stride), D3D_OK);
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 4), D3D_OK);
            ASSERT_EQ(device->SetStreamSource(0, fanBuffer, 0, stride), D3D_OK);
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 3), D3D_OK);
        } else {
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip.data(), stride), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 3, fan.data(), stride), D3D_OK);
        }
        Image image = backBuffer();
        for (int i = 0; i < 4; ++i) {
            // Triangle i is made of vertices i to i + 2, and the first of them gives the colour.
            // In the fan below the shared centre, vertex 0, is passed over and vertex i + 1 gives
            // it.
            auto [x, y] = centroid(strip, i, i + 1, i + 2);
            EXPECT_EQ(image.at(x, y), palette[i]) << "strip triangle " << i;
        }
        for (int i = 0; i < 3; ++i) {
            auto [x, y] = centroid(fan, 0, i + 1, i + 2);
            EXPECT_EQ(image.at(x, y), palette[i + 1]) << "fan triangle " << i;
        }
    }
}

// A buffer released and another made in its place (GL may hand out the
// same name) with the same stream settings: the second draw reads the new
// buffer, not what GL detached with the old one.
TEST_F(BufferDraws, ABufferMadeInPlaceOfAReleasedOneIsBoundAfresh) {
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    const UINT stride = sizeof(ScreenColorVertex);
    for (D3DCOLOR color : {0xffff0000u, 0xff00ff00u}) {
        std::vector<ScreenColorVertex> vertices = colored(rectangle(0, 0, 16, 16), color);
        // Made by hand and not with vertexBuffer, which would keep a reference until TearDown; the
        // buffer must really go away before the next round makes its successor.
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(UINT(vertices.size()) * stride, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices.data(), vertices.size() * stride);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        clear();
        ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        EXPECT_EQ(backBuffer().at(8, 8), color);
        // Unbound before the release, so that the stream does not hold on to the buffer. Size,
        // stride and offset are the same in both rounds, and the colour alone tells them apart.
        ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
        buffer->Release();
    }
}

// Direct3D unsets stream 0 after a user-pointer draw, and the indices after
// an indexed one; the next buffer draw must set them again.
TEST_F(BufferDraws, UserPointerDrawsUnsetStreamZeroAndTheIndices) {
    std::vector<ScreenColorVertex> vertices = colored(rectangle(0, 0, 16, 16), 0xffff0000);
    IDirect3DVertexBuffer9* buffer = vertexBuffer(vertices);
    IDirect3DIndexBuffer9* indices = indexBuffer(std::vector<uint16_t>{0, 1, 2, 3, 4, 5});
    ASSERT_EQ(device->SetFVF(kScreenColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ScreenColorVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(ScreenColorVertex)), D3D_OK);
    // Starts with values the device would not answer after the draw, so the checks show that they
    // were written. The stream must come back null with a stride of 0.
    IDirect3DVertexBuffer9* stream = buffer;
    UINT offset = 1, stride = 1;
    ASSERT_EQ(device->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(stride, 0u);
    IDirect3DIndexBuffer9* set = nullptr;
    ASSERT_EQ(device->GetIndices(&set), D3D_OK);
    EXPECT_EQ(set, indices);  // a plain user-pointer draw keeps them
    // GetIndices hands out a reference of its own, which has to be given back; the fixture still
    // holds the first one.
    set->Release();
    const uint16_t list[] = {0, 1, 2};
    // Three indices, one triangle, all from the caller's memory. After it the query returns null,
    // so there is no reference to release.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, list, D3DFMT_INDEX16, vertices.data(),
                                             sizeof(ScreenColorVertex)),
              D3D_OK);
    ASSERT_EQ(device->GetIndices(&set), D3D_OK);
    EXPECT_EQ(set, nullptr);
}

}  // namespace d3d9test
