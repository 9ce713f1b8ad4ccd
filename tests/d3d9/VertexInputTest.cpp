// Vertex input without drawing: FVF codes as declarations, declarations
// checked on creation, buffers created, locked and described.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DeviceFixture.h"

namespace d3d9test {

namespace {

// Carries what the tests compare of a D3DVERTEXELEMENT9. Stream is left out because elementsOf
// checks it itself, and Method is dropped, so a difference in Method goes unnoticed here.
struct Element {
    WORD offset;
    BYTE type;
    BYTE usage;
    BYTE usageIndex;
};

std::vector<Element> elementsOf(IDirect3DVertexDeclaration9* decl) {
    // GetDeclaration is called twice: with a null array it only reports how many elements there
    // are, then it fills an array of that size.
    UINT count = 0;
    EXPECT_EQ(decl->GetDeclaration(nullptr, &count), D3D_OK);
    std::vector<D3DVERTEXELEMENT9> raw(count);
    EXPECT_EQ(decl->GetDeclaration(raw.data(), &count), D3D_OK);
    EXPECT_EQ(raw.back().Stream, 0xFF);  // the count includes D3DDECL_END
    std::vector<Element> elements;
    // Stops one short of count, so the end marker, whose stream is 0xFF, never reaches the stream
    // 0 check or the result.
    for (UINT i = 0; i + 1 < count; ++i) {
        EXPECT_EQ(raw[i].Stream, 0);
        elements.push_back({raw[i].Offset, raw[i].Type, raw[i].Usage, raw[i].UsageIndex});
    }
    return elements;
}

// EXPECT_EQ on two vectors of Element ends up here. The operator has to stay in the same namespace
// as Element, or the lookup from inside std::vector's comparison will not find it.
bool operator==(const Element& a, const Element& b) {
    return a.offset == b.offset && a.type == b.type && a.usage == b.usage && a.usageIndex == b.usageIndex;
}

// Lets gtest print readable elements when a comparison fails. The casts to int matter because a
// BYTE would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const Element& e) {
    return out << "{" << e.offset << ", type " << int(e.type) << ", usage " << int(e.usage) << "/"
               << int(e.usageIndex) << "}";
}

}  // namespace

using D3d9VertexInput = DeviceTest;

TEST_F(D3d9VertexInput, FvfCodesBecomeDeclarationsInDirect3DOrder) {
    using T = D3DDECLTYPE;
    const BYTE P = D3DDECLUSAGE_POSITION, PT = D3DDECLUSAGE_POSITIONT, W = D3DDECLUSAGE_BLENDWEIGHT,
               I = D3DDECLUSAGE_BLENDINDICES, N = D3DDECLUSAGE_NORMAL, S = D3DDECLUSAGE_PSIZE,
               C = D3DDECLUSAGE_COLOR, TC = D3DDECLUSAGE_TEXCOORD;
    // Each expected offset is the sum of the sizes before it. For XYZB5 with LASTBETA_UBYTE4 and
    // DIFFUSE, the position takes 12 bytes, four of the five betas stay float weights (12 to 28),
    // the fifth becomes the indices at 28, and the colour follows at 32. In the last row set 3 has
    // no size given and so falls back to two floats.
    struct Case {
        DWORD fvf;
        std::vector<Element> elements;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, {{0, T::D3DDECLTYPE_FLOAT3, P, 0}, {12, T::D3DDECLTYPE_D3DCOLOR, C, 0}}},
        {D3DFVF_XYZRHW | D3DFVF_SPECULAR | D3DFVF_TEX1,
         {{0, D3DDECLTYPE_FLOAT4, PT, 0}, {16, D3DDECLTYPE_D3DCOLOR, C, 1}, {20, D3DDECLTYPE_FLOAT2, TC, 0}}},
        {D3DFVF_XYZW | D3DFVF_NORMAL | D3DFVF_PSIZE,
         {{0, D3DDECLTYPE_FLOAT4, P, 0}, {16, D3DDECLTYPE_FLOAT3, N, 0}, {28, D3DDECLTYPE_FLOAT1, S, 0}}},
        {D3DFVF_XYZB3 | D3DFVF_NORMAL, {{0, D3DDECLTYPE_FLOAT3, P, 0}, {12, D3DDECLTYPE_FLOAT3, W, 0},
                                        {24, D3DDECLTYPE_FLOAT3, N, 0}}},
        // The last beta as matrix indices.
        {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4,
         {{0, D3DDECLTYPE_FLOAT3, P, 0}, {12, D3DDECLTYPE_FLOAT3, W, 0}, {24, D3DDECLTYPE_UBYTE4, I, 0}}},
        {D3DFVF_XYZB1 | D3DFVF_LASTBETA_D3DCOLOR, {{0, D3DDECLTYPE_FLOAT3, P, 0}, {12, D3DDECLTYPE_D3DCOLOR, I, 0}}},
        {D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE,
         {{0, D3DDECLTYPE_FLOAT3, P, 0}, {12, D3DDECLTYPE_FLOAT4, W, 0}, {28, D3DDECLTYPE_UBYTE4, I, 0},
          {32, D3DDECLTYPE_D3DCOLOR, C, 0}}},
        // Coordinate set sizes 1 to 4, set by set.
        {D3DFVF_XYZ | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(2),
         {{0, D3DDECLTYPE_FLOAT3, P, 0}, {12, D3DDECLTYPE_FLOAT1, TC, 0}, {16, D3DDECLTYPE_FLOAT3, TC, 1},
          {28, D3DDECLTYPE_FLOAT4, TC, 2}, {44, D3DDECLTYPE_FLOAT2, TC, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fvf " << std::hex << c.fvf);
        // Setting an FVF code makes the device derive a declaration, which GetVertexDeclaration
        // then hands out with a reference that the loop must release.
        ASSERT_EQ(device->SetFVF(c.fvf), D3D_OK);
        IDirect3DVertexDeclaration9* decl = nullptr;
        ASSERT_EQ(device->GetVertexDeclaration(&decl), D3D_OK);
        ASSERT_NE(decl, nullptr);
        EXPECT_EQ(elementsOf(decl), c.elements);
        decl->Release();
    }
    // Eight sets of four floats after a position: the largest vertex.
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX8 | 0xaaaa0000u), D3D_OK);
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->GetVertexDeclaration(&decl), D3D_OK);
    std::vector<Element> largest = elementsOf(decl);
    // One position and eight coordinate sets. This is an ASSERT because the next line indexes
    // element 8.
    ASSERT_EQ(largest.size(), 9u);
    // The position takes 16 bytes and so does each set, so set 7 starts at 16 + 7 * 16 = 128 and
    // the vertex ends at 144.
    EXPECT_EQ(largest[8], (Element{128, D3DDECLTYPE_FLOAT4, TC, 7}));
    decl->Release();
    // The code must come back exactly as set, including the size bits of the coordinate sets.
    DWORD fvf = 0;
    ASSERT_EQ(device->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_TEX8 | 0xaaaa0000u);
}

TEST_F(D3d9VertexInput, DeclarationsAreCheckedAndReadBack) {
    // Offsets count per stream: stream 1 starts again at 0, and its second element sits at 8
    // because SHORT4N takes 8 bytes.
    const D3DVERTEXELEMENT9 good[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_SHORT4N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
        {1, 8, D3DDECLTYPE_FLOAT16_2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 7},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(good, &decl), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(decl), D3D_OK);
    // Starts at 1 so that the 0 expected below can only come from the call.
    DWORD fvf = 1;
    ASSERT_EQ(device->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, 0u);  // a declaration of its own has no FVF code
    IDirect3DVertexDeclaration9* read = nullptr;
    ASSERT_EQ(device->GetVertexDeclaration(&read), D3D_OK);
    EXPECT_EQ(read, decl);
    read->Release();
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(decl->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device);
    owner->Release();
    // Unbinds the declaration before the test gives up its own reference.
    ASSERT_EQ(device->SetVertexDeclaration(nullptr), D3D_OK);
    decl->Release();

    // Each row breaks one rule. Type 17 and usage 14 are each one past the last usable value of
    // their enumeration.
    struct Bad {
        const char* why;
        D3DVERTEXELEMENT9 element;
    } bad[] = {
        {"unknown type", {0, 0, 17, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}},
        {"stream 16", {16, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}},
        {"offset not on 4 bytes", {0, 2, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}},
        {"usage index 16", {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 16}},
        {"unknown usage", {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, 14, 0}},
        {"position twice", {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}},
    };
    testing::internal::CaptureStderr();
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        // The valid position in front serves only the "position twice" row. The other rows start
        // at list + 1; otherwise those that are themselves a position with index 0 could be
        // refused as duplicates instead of for their own fault.
        const D3DVERTEXELEMENT9 list[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, b.element, D3DDECL_END()};
        // The choice hangs on the text of the label, so renaming that row means changing this
        // comparison too.
        const D3DVERTEXELEMENT9* tried = std::strcmp(b.why, "position twice") == 0 ? list : list + 1;
        // A junk pointer that is never dereferenced; it shows that a refused call writes null to
        // the output.
        decl = reinterpret_cast<IDirect3DVertexDeclaration9*>(1);
        EXPECT_EQ(device->CreateVertexDeclaration(tried, &decl), D3DERR_INVALIDCALL);
        EXPECT_EQ(decl, nullptr);
    }
    EXPECT_EQ(device->CreateVertexDeclaration(nullptr, &decl), D3DERR_INVALIDCALL);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("CreateVertexDeclaration refuses the elements: a usage and usage index twice"),
              std::string::npos);
}

TEST_F(D3d9VertexInput, BuffersLockWithinTheirSizeAndDescribeThemselves) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    // 96 bytes hold six vertices of 16 bytes: 12 for the position and 4 for the colour.
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                         &vertices, nullptr),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(vertices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(desc.Type, D3DRTYPE_VERTEXBUFFER);
    EXPECT_EQ(desc.Size, 96u);
    EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(vertices->GetType(), D3DRTYPE_VERTEXBUFFER);

    void* data = nullptr;
    // 90 + 8 = 98, two bytes more than the buffer has.
    EXPECT_EQ(vertices->Lock(90, 8, &data, 0), D3DERR_INVALIDCALL);  // past the end
    EXPECT_EQ(data, nullptr);
    // A size of 0 does not excuse an offset beyond the end.
    EXPECT_EQ(vertices->Lock(97, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices->Unlock(), D3DERR_INVALIDCALL);  // nothing locked
    // Nested locks; what was written reads back through a later lock.
    void* first = nullptr;
    void* second = nullptr;
    // Offset 0 with size 0 locks the whole buffer, which is why 96 bytes may be written through
    // first.
    ASSERT_EQ(vertices->Lock(0, 0, &first, 0), D3D_OK);
    ASSERT_EQ(vertices->Lock(80, 16, &second, D3DLOCK_NOOVERWRITE), D3D_OK);
    // Both locks point into the same memory, so their distance equals the difference of their
    // offsets.
    EXPECT_EQ(static_cast<BYTE*>(second) - static_cast<BYTE*>(first), 80);
    std::memset(first, 0x5a, 96);
    // Every successful Lock needs its own Unlock, hence two here.
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    // 95 + 1 = 96: the last byte is still within range.
    ASSERT_EQ(vertices->Lock(95, 1, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<BYTE*>(data), 0x5a);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    // Private data and priority, as every resource has them.
    const GUID tag = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const DWORD note = 0xc0ffee;
    ASSERT_EQ(vertices->SetPrivateData(tag, &note, sizeof note, 0), D3D_OK);
    // size goes in as the room available in read, in bytes.
    DWORD read = 0, size = sizeof read;
    ASSERT_EQ(vertices->GetPrivateData(tag, &read, &size), D3D_OK);
    EXPECT_EQ(read, note);
    ASSERT_EQ(vertices->FreePrivateData(tag), D3D_OK);
    EXPECT_EQ(vertices->GetPrivateData(tag, &read, &size), D3DERR_NOTFOUND);
    // SetPriority returns the previous priority, which is 0 on a new buffer.
    EXPECT_EQ(vertices->SetPriority(3), 0u);
    EXPECT_EQ(vertices->GetPriority(), 3u);
    vertices->Release();

    // In order: no length at all, 12 bytes where one vertex needs 16, and an FVF code without a
    // position.
    struct Refused {
        UINT length;
        DWORD fvf;
    } refusedVertexBuffers[] = {{0, 0}, {12, D3DFVF_XYZ | D3DFVF_DIFFUSE}, {64, D3DFVF_DIFFUSE}};
    for (const Refused& r : refusedVertexBuffers) {
        SCOPED_TRACE(r.length);
        EXPECT_EQ(device->CreateVertexBuffer(r.length, 0, r.fvf, D3DPOOL_DEFAULT, &vertices, nullptr),
                  D3DERR_INVALIDCALL);
        // vertices still held the address of the buffer released above, so null here proves that
        // the refused call cleared it.
        EXPECT_EQ(vertices, nullptr);
    }

    IDirect3DIndexBuffer9* indices = nullptr;
    // A colour format is no index format; only the 16 and 32 bit index formats are.
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &indices, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device->CreateIndexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_DEFAULT,
                                        &indices, nullptr),
              D3D_OK);
    D3DINDEXBUFFER_DESC indexDesc{};
    ASSERT_EQ(indices->GetDesc(&indexDesc), D3D_OK);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(indexDesc.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(indexDesc.Size, 64u);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    IDirect3DIndexBuffer9* set = nullptr;
    ASSERT_EQ(device->GetIndices(&set), D3D_OK);
    EXPECT_EQ(set, indices);
    set->Release();
    ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
    indices->Release();
}

// A buffer the module still holds after the device has gone answers errors, not crashes.
TEST_F(D3d9VertexInput, BuffersOutliveTheirDevice) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
    // Binds the buffer so that the device is still using it when it goes away.
    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, 16), D3D_OK);
    device->Release();
    device = nullptr;
    IDirect3DDevice9* owner = nullptr;
    EXPECT_EQ(vertices->GetDevice(&owner), D3DERR_INVALIDCALL);
    void* data = nullptr;
    // Locking needs no device: the memory stays usable for as long as the test holds its
    // reference.
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memset(data, 1, 64);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    vertices->Release();
}

}  // namespace d3d9test
