// The .x reader: a cube of our own in text and in binary, materials by
// reference and inline, frames moving their meshes; and files that lie.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "AssetFixtures.h"
#include "d3dx9/mesh/XFileReader.h"

namespace {

using namespace platform::d3dx9;
using d3dx9test::bytesOf;
using d3dx9test::kTextCube;
using d3dx9test::XBinary;

// Hands the vector to readXFile as pointer and size. The prefix test calls it with an empty vector
// too, where data() may be null and the size is 0.
bool read(const std::vector<uint8_t>& bytes, MeshData& mesh, std::string& error) {
    return readXFile(bytes.data(), bytes.size(), mesh, error);
}

TEST(XFile, TextCubeWithNormalsCoordinatesAndMaterials) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(read(bytesOf(kTextCube), mesh, error)) << error;
    // Six quads become twelve triangles; each corner's normal is its side's,
    // so the eight positions split into 24 vertices.
    EXPECT_EQ(mesh.faceCount(), 12u);
    EXPECT_EQ(mesh.vertexCount(), 24u);
    ASSERT_EQ(mesh.normals.size(), 24u);
    ASSERT_EQ(mesh.texcoords.size(), 24u);
    // The frame moved the cube by (10, 0, 0).
    for (const Float3& p : mesh.positions) {
        // The cube's corners lie at x = -1 and x = 1 before the frame, so after the move only 9
        // and 11 can occur. An untransformed mesh would fail at every vertex.
        EXPECT_TRUE(p.x == 9.0f || p.x == 11.0f) << p.x;
    }
    // Each triangle's normal is its side's normal and its winding agrees with it.
    for (size_t f = 0; f < mesh.faceCount(); ++f) {
        const Float3& a = mesh.positions[mesh.indices[3 * f]];
        const Float3& b = mesh.positions[mesh.indices[3 * f + 1]];
        const Float3& c = mesh.positions[mesh.indices[3 * f + 2]];
        // e1 and e2 are two edges from the first corner, and n is their cross product, whose
        // direction depends on the order of the corners. If a triangle of a split quad were wound
        // backwards, n would point against the stored normal and the dot product below would turn
        // negative. A triangle without area gives 0 and fails as well.
        const Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const Float3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const Float3& stored = mesh.normals[mesh.indices[3 * f]];
        EXPECT_GT(n.x * stored.x + n.y * stored.y + n.z * stored.z, 0.0f) << "face " << f;
    }
    // Materials: the first by reference, the second inline with a texture.
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[0].power, 8.0f);
    EXPECT_EQ(mesh.materials[0].textureFile, "");
    EXPECT_EQ(mesh.materials[1].diffuse[2], 1.0f);
    EXPECT_EQ(mesh.materials[1].diffuse[3], 0.5f);
    EXPECT_EQ(mesh.materials[1].textureFile, "checker.png");
    // One entry per triangle, not per quad: the first two quads use material 0 and give four
    // zeros, the other four use material 1 and give eight ones.
    const std::vector<uint32_t> attributes = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(mesh.attributes, attributes);
}

// The same cube's first two sides in binary, floats of 32 and of 64 bits.
std::vector<uint8_t> binaryQuads(bool doubles) {
    XBinary x(doubles);
    x.token(31).name("Header").open().token(5);  // a template, skipped
    for (int i = 0; i < 16; ++i) {
        x.token(20);
    }
    x.close();
    x.name("Frame").name("Root").open();
    // Vectors are rows, so the translation sits in the last row. A corner at z = -1 becomes -1 * 2
    // + 5 = 3 and one at z = 1 becomes 7, the two values the test below expects.
    x.name("FrameTransformMatrix").open().floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 5, 1}).close();
    x.name("Mesh").open();
    x.integers({8});
    // Eight corners of three floats each: the first four at z = -1, the last four at z = 1.
    x.floats({-1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1, -1, -1, 1, -1, 1, 1, 1, 1, 1, 1, -1, 1});
    // The face count and the faces share one integer list: 2 faces, then 4 with indices 0 1 2 3,
    // then 4 with indices 7 6 5 4.
    x.integers({2, 4, 0, 1, 2, 3, 4, 7, 6, 5, 4});
    // One material and only one face index, although the mesh has two quads. The test expects
    // material 0 on all four triangles, so the quad without an index of its own must get it too.
    x.name("MeshMaterialList").open().integers({1, 1, 0});
    // Eleven floats: four of diffuse colour, the power, then three each of specular and emissive
    // colour.
    x.name("Material").open().floats({0, 1, 0, 1, 4, 0, 0, 0, 0, 0, 0});
    x.name("TextureFilename").open().string("grass.dds").close();
    // These two close Material and MeshMaterialList; the next line closes Mesh and Frame. Each
    // open() needs its close(), or the reader meets the end of the data inside an object.
    x.close().close();
    x.close().close();
    return x.bytes();
}

TEST(XFile, BinaryMeshInsideAScaledFrame) {
    for (bool doubles : {false, true}) {
        MeshData mesh;
        std::string error;
        ASSERT_TRUE(read(binaryQuads(doubles), mesh, error)) << error;
        EXPECT_EQ(mesh.faceCount(), 4u);
        // Without normals or texture coordinates no corner has to be split, so the eight positions
        // stay eight vertices.
        EXPECT_EQ(mesh.vertexCount(), 8u);
        EXPECT_TRUE(mesh.normals.empty());
        // Scaled by 2 and moved by 5 along z.
        std::set<float> zs;
        for (const Float3& p : mesh.positions) {
            zs.insert(p.z);
            EXPECT_EQ(std::fabs(p.x), 2.0f);
        }
        EXPECT_EQ(zs, (std::set<float>{3.0f, 7.0f}));
        ASSERT_EQ(mesh.materials.size(), 1u);
        EXPECT_EQ(mesh.materials[0].diffuse[1], 1.0f);
        EXPECT_EQ(mesh.materials[0].textureFile, "grass.dds");
        EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>(4, 0)));
    }
}

TEST(XFile, MeshesOfSeveralFramesMergeWithTheirOwnMaterials) {
    // Mesh A stands outside any frame and has neither materials nor normals. Mesh B lies two
    // frames deep and has both, so the merge has to fill in for A and shift B's indices.
    const std::string text = R"(xof 0302txt 0064
Mesh A { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1;; }
  Frame G { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,4,1;; }
    Mesh B { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
      MeshMaterialList { 1; 1; 0;; Material { 1;1;0;1;; 0; 0;0;0;; 0;0;0;; } }
      MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; } } } }
)";
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(read(bytesOf(text), mesh, error)) << error;
    ASSERT_EQ(mesh.faceCount(), 2u);
    // Vertex 3 is the first of mesh B, after the three of mesh A. Its z is 0 + 4 + 3 = 7.
    EXPECT_EQ(mesh.positions[3].z, 7.0f);  // nested frames add up
    // B's own list says material 0, yet its triangle gets 1: mesh A takes slot 0 even without a
    // material list, and B's indices move up behind it.
    EXPECT_EQ(mesh.attributes, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[1].diffuse[1], 1.0f);
    // The first mesh had no normals: its vertices get zero ones beside the second's.
    ASSERT_EQ(mesh.normals.size(), 6u);
    EXPECT_EQ(mesh.normals[0].z, 0.0f);
    EXPECT_EQ(mesh.normals[3].z, -1.0f);
}

TEST(XFile, FilesThatLieAreRefusedWithWhereAndWhy) {
    // The messages are compared word for word, so rewording one in the reader means changing it
    // here. The index 3e62 checks a number far too large for 32 bits: it must be refused as
    // written, not wrapped to a small index that would pass.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,9;; }", "Mesh faces: face 0 names index 9 of 3"},
        {"xof 0302txt 0032 Mesh { 4000000000; 0;0;0;; }", "Mesh vertices: count beyond the data"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3e62;; }",
         "Mesh faces: face 0 names index 3e+62 of 3"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 99;0,1,2;; }", "Mesh faces: face 0 runs past the data"},
        {"xof 0302txt 0032\nMesh {\n 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;", "line 3: '}' missing at the end of Mesh"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; } }",
         "MeshMaterialList: face 0 names material 4 of 1"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nope } } }",
         "MeshMaterialList: no material named Nope"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 4000000000; 1; 0;; } }",
         "MeshMaterialList: 4000000000 materials for 1 faces and 0 given"},
        {"xof 0302txt 0032 Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }",
         "MeshTextureCoords: not one pair per vertex"},
        {"xof 0302txt 0032 Frame { }", "no mesh with faces in the file"},
        {"xof 0302tzip0032", "compressed .x files are not supported: save it as text or binary"},
        {"xof 0302txt 0016", "unknown float size \"0016\""},
        {"not an x file at all", "not a .x file (no \"xof \" header)"},
        {"xof 0302txt 0032 Mesh { \"open", "line 1: string not closed"},
    };
    for (const auto& c : cases) {
        MeshData mesh;
        std::string error;
        EXPECT_FALSE(read(bytesOf(c.text), mesh, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused file must leave no vertices behind, even where the vertices were read well
        // before the fault, as with the bad face index.
        EXPECT_EQ(mesh.vertexCount(), 0u);
    }
}

TEST(XFile, NestingIsBoundedAndEveryPrefixIsSafe) {
    std::string deep = "xof 0302txt 0032 ";
    for (int i = 0; i < 10000; ++i) {
        deep += "Frame {";
    }
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(read(bytesOf(deep), mesh, error));
    EXPECT_EQ(error, "line 1: objects nested deeper than 64");
    // A binary list whose count the data cannot hold.
    XBinary x;
    x.name("Mesh").open().token(6);
    std::vector<uint8_t> bytes = x.bytes();
    // The count's bytes run from low to high, giving 0x0fffffff = 268435455, and only one value of
    // four bytes follows it.
    bytes.insert(bytes.end(), {0xff, 0xff, 0xff, 0x0f, 1, 0, 0, 0});
    EXPECT_FALSE(read(bytes, mesh, error));
    // The offset is where the values begin: 16 bytes of header, 10 for the name (token 2, length
    // 4, text 4), 2 for the brace, 2 for the list token and 4 for the count make 34.
    EXPECT_EQ(error, "byte 34: list of 268435455 values runs past the end");
    // Every cut of both cubes is refused or read, never past its end (the sanitizer build watches).
    for (const std::vector<uint8_t>& whole : {bytesOf(kTextCube), binaryQuads(false)}) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // Each cut gets a vector of its own, so a read past its end leaves the allocation.
            // Passing the whole data with a smaller size would hide such a read in the bytes that
            // follow.
            std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
            // The result is ignored on purpose: either answer is allowed, and only the memory
            // accesses matter here.
            read(part, mesh, error);
        }
    }
}

}  // namespace
