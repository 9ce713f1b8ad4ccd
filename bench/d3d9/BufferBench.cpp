// Vertex and index buffers through the device against plain OpenGL doing the
// same work in the same run (640 x 480, each frame presented and finished):
//  - a static mesh of one million triangles (a 1000 x 500 grid, 32-bit
//    indices) drawn with one DrawIndexedPrimitive through the fixed-function
//    transform, against one glDrawElements with a matrix in the shader;
//    unlit, and lit by one directional light (the vertex colour as the
//    diffuse material) against a shader that does the same sums;
//  - 10 000 textured, blended sprites refilled every frame into a dynamic
//    vertex buffer, 1 000 at a time: the first lock DISCARD, the others
//    NOOVERWRITE, one DrawIndexedPrimitive each, against orphaning and
//    unsynchronised maps of a GL buffer.
// The ratio counters of the *InTurns runs are what is reported.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchWindow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One device for the whole process, made on the first call. The benchmarks reuse it, so whatever
// state one leaves set is what the next one finds.
BenchDevice& shared() {
    static BenchDevice device(kWidth, kHeight);
    return device;
}

// Calling shared() first also fixes the order at exit: function statics are destroyed in reverse
// order of construction, so this target goes before the device.
PlainGlTarget& plainTarget() {
    shared();  // SDL's video is up
    static PlainGlTarget target(kWidth, kHeight);
    return target;
}

// ---- The static mesh ----

using bench_scene::kMeshTriangles;
using bench_scene::kMeshVertices;
using bench_scene::LitMeshVertex;

// 16 bytes in the order that D3DFVF_XYZ | D3DFVF_DIFFUSE prescribes; the device and the GL
// attribute pointers both read this layout.
struct MeshVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// Built once and then shared by both sides, so they upload the same bytes and the building stays
// out of the timed frames.
const std::vector<MeshVertex>& meshVertices() {
    static const std::vector<MeshVertex> vertices = [] {
        std::vector<MeshVertex> v;
        v.reserve(kMeshVertices);
        // Both loops include their upper bound, since a grid has one more line of vertices than
        // cells: 1001 x 501 = 501501. Row by row is the order the indices count on, with the
        // vertex at column, row found at row * 1001 + column.
        for (int row = 0; row <= bench_scene::kMeshRows; ++row) {
            for (int column = 0; column <= bench_scene::kMeshColumns; ++column) {
                // Maps the grid to -1..1 on both axes: column 0 gives -1, column 500 gives 0 and
                // column 1000 gives 1.
                v.push_back({column * 2.0f / bench_scene::kMeshColumns - 1.0f,
                             row * 2.0f / bench_scene::kMeshRows - 1.0f, 0.5f, bench_scene::meshColour(column, row)});
            }
        }
        return v;
    }();
    return vertices;
}

const std::vector<LitMeshVertex>& litMeshVertices() {
    static const std::vector<LitMeshVertex> vertices = [] {
        // Sized in advance because writeLitMesh writes through a bare pointer and cannot grow the
        // vector; the index list below does the same with its 3000000 entries.
        std::vector<LitMeshVertex> v(kMeshVertices);
        bench_scene::writeLitMesh(v.data());
        return v;
    }();
    return vertices;
}

const std::vector<unsigned>& meshIndices() {
    static const std::vector<unsigned> indices = [] {
        std::vector<unsigned> i(size_t(kMeshTriangles) * 3);
        bench_scene::writeMeshIndices(i.data());
        return i;
    }();
    return indices;
}

// The mesh's vertices, unlit (position, colour) or lit (with normals).
const void* meshData(bool lit) {
    return lit ? static_cast<const void*>(litMeshVertices().data()) : meshVertices().data();
}
// 28 bytes for a lit vertex, 16 for an unlit one. It has to be asked with the same flag as
// meshData, or the copies into the buffers would run with the wrong size.
UINT meshStride(bool lit) { return lit ? sizeof(LitMeshVertex) : sizeof(MeshVertex); }

// The mesh on the device's side. The constructor fills the buffers once, so a frame costs state
// setting, one draw and the present, with no upload by this class.
class DeviceMesh {
public:
    explicit DeviceMesh(bool lit) : device(shared().device), lit(lit) {
        device->CreateVertexBuffer(kMeshVertices * meshStride(lit), D3DUSAGE_WRITEONLY, fvf(), D3DPOOL_MANAGED,
                                   &vertices, nullptr);
        // 32-bit indices are needed because 501501 vertices are far beyond the 65536 that 16 bits
        // can address. The size is 1000000 triangles x 3 x 4 = 12000000 bytes.
        device->CreateIndexBuffer(kMeshTriangles * 3 * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                  &indices, nullptr);
        void* data = nullptr;
        vertices->Lock(0, 0, &data, 0);
        std::memcpy(data, meshData(lit), kMeshVertices * meshStride(lit));
        vertices->Unlock();
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, meshIndices().data(), meshIndices().size() * 4);
        indices->Unlock();
    }
    ~DeviceMesh() {
        // The device outlives this mesh, so its bindings are cleared before the buffers are
        // released, and lighting is switched off for whatever draws next.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        vertices->Release();
        indices->Release();
    }
    void frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        // States are set again each frame, so their cost is part of the device's time.
        bench_scene::setMeshStates(device, lit);
        device->SetFVF(fvf());
        device->SetStreamSource(0, vertices, 0, meshStride(lit));
        device->SetIndices(indices);
        // Accumulates with |=, so a single failed draw marks the run even if later ones succeed.
        refused |= FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kMeshVertices, 0, kMeshTriangles));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // The plain side's present() also ends in glFinish, so both times include the finished
        // drawing.
        glFinish();
    }

    // Read after the timed loop, to report a run whose draws failed as an error instead of a fast
    // result.
    bool refused = false;

private:
    // Has to describe the same vertex type that meshStride and meshData choose for this flag.
    DWORD fvf() const { return lit ? bench_scene::kLitMeshFvf : D3DFVF_XYZ | D3DFVF_DIFFUSE; }
    IDirect3DDevice9* device;
    bool lit;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

// The same in plain GL; lit, the vertex shader does what the fixed-function
// transform does for one directional light with the vertex colour as the
// diffuse material (N.L clamped, times the colour, plus the ambient term).
class PlainMesh {
public:
    explicit PlainMesh(bool lit) : target(plainTarget()) {
        // Makes the plain context current before any GL object is created; the device's mesh was
        // set up just before this one.
        target.begin();
        program = PlainGlTarget::link(lit ? R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec3 normal;
uniform mat4 world;
uniform vec3 toLight;
uniform float ambient;
out vec4 vColour;
void main() {
    gl_Position = vec4(position, 1.0) * world;
    vec3 n = (vec4(normal, 0.0) * world).xyz;
    vColour = vec4(clamp(colour.rgb * max(dot(n, toLight), 0.0) + ambient, 0.0, 1.0), colour.a);
})"
                                          : R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 world;
out vec4 vColour;
void main() { gl_Position = vec4(position, 1.0) * world; vColour = colour; })",
                                      R"(#version 330 core
in vec4 vColour;
out vec4 result;
void main() { result = vColour; })");
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "world"), 1, GL_FALSE, &bench_scene::kMeshWorld.m[0][0]);
        // The Direct3D light direction points away from the light, while the shader wants a unit
        // vector towards it, so it is negated and divided by its length: (0.3, -0.4, 0.87), about
        // 1.003 long, becomes roughly (-0.30, 0.40, -0.87). The unlit program lacks these
        // uniforms; their location is then -1, which glUniform ignores.
        const float* d = bench_scene::kLightDirection;
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        glUniform3f(glGetUniformLocation(program, "toLight"), -d[0] / length, -d[1] / length, -d[2] / length);
        glUniform1f(glGetUniformLocation(program, "ambient"), bench_scene::kMeshAmbient);
        glGenVertexArrays(1, &vertexArray);
        // The vertex array records the attribute pointers and the index buffer bound from here on,
        // so frame() only has to bind it to get them back.
        glBindVertexArray(vertexArray);
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMeshVertices * meshStride(lit)), meshData(lit), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(meshIndices().size() * 4), meshIndices().data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = GLsizei(meshStride(lit));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        // The colour follows the position in an unlit vertex, at byte 12, but the normal in a lit
        // one, at byte 24.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(lit ? offsetof(LitMeshVertex, colour) : offsetof(MeshVertex, colour)));
        if (lit) {
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LitMeshVertex, nx)));
        }
        // Depth state stays with the context, so setting it once is enough. GL_LEQUAL is the
        // comparison Direct3D starts with, where GL's own default is GL_LESS.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    void frame() {
        target.begin();
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glDrawElements(GL_TRIANGLES, GLsizei(kMeshTriangles * 3), GL_UNSIGNED_INT, nullptr);
        target.present();
    }

private:
    PlainGlTarget& target;
    GLuint program = 0;
    GLuint vertexArray = 0;
};

// range(0): 1 for the lit mesh.
void BM_MeshInTurns(benchmark::State& state) {
    const bool lit = state.range(0) != 0;
    // Both sides are built before the loop, so uploads and shader compilation are not timed.
    DeviceMesh device(lit);
    PlainMesh plain(lit);
    framesInTurns(state, [&] { device.frame(); }, [&] { plain.frame(); });
    state.counters["triangles"] = kMeshTriangles;
    if (device.refused) {
        state.SkipWithError("the device refused the draw");
    }
}

// ---- Dynamic sprites ----

constexpr int kSprites = 10000;
// Has to divide kSprites, or the last batch would reach past the end of the vertex buffer. A batch
// has 4000 vertices, so its indices fit in 16 bits.
constexpr int kSpritesPerDraw = 1000;

using SpriteVertex = ScreenVertex;

using bench_scene::writeSprite;

// Indices for one batch, used by every draw: the base vertex of the draw moves them to its part of
// the buffer. Sprite 0 gives 0 1 2 2 1 3 and sprite 1 gives 4 5 6 6 5 7, two triangles sharing the
// edge from top right to bottom left.
std::vector<uint16_t> spriteIndices() {
    std::vector<uint16_t> indices;
    for (uint16_t s = 0; s < kSpritesPerDraw; ++s) {
        for (uint16_t corner : {0, 1, 2, 2, 1, 3}) {
            indices.push_back(uint16_t(s * 4 + corner));
        }
    }
    return indices;
}

// A white 16 x 16 image whose alpha climbs from 0 in the left column to 240 in the right one, so
// blending has partial coverage to work on. Texel 5 of a row is 0x50ffffff.
std::vector<uint32_t> spriteTexels() {
    std::vector<uint32_t> t(16 * 16);
    for (int i = 0; i < 256; ++i) {
        t[i] = (uint32_t((i % 16) * 16) << 24) | 0xffffff;
    }
    return t;
}

class DeviceSprites {
public:
    DeviceSprites() : device(shared().device) {
        // A dynamic buffer can't live in the managed pool, and D3DLOCK_DISCARD and
        // D3DLOCK_NOOVERWRITE are meant for dynamic buffers.
        device->CreateVertexBuffer(kSprites * 4 * sizeof(SpriteVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFvf,
                                   D3DPOOL_DEFAULT, &vertices, nullptr);
        std::vector<uint16_t> list = spriteIndices();
        device->CreateIndexBuffer(UINT(list.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                  nullptr);
        void* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, list.data(), list.size() * 2);
        indices->Unlock();
        device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        std::vector<uint32_t> t = spriteTexels();
        for (int y = 0; y < 16; ++y) {
            // Copies row by row because the locked rows are Pitch bytes apart, which may be more
            // than the 64 bytes of 16 texels.
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &t[y * 16], 64);
        }
        texture->UnlockRect(0);
    }
    ~DeviceSprites() {
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        vertices->Release();
        indices->Release();
        texture->Release();
    }
    void frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        setBlendedSpriteStates(device, texture);
        device->SetFVF(kFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(SpriteVertex));
        device->SetIndices(indices);
        for (int first = 0; first < kSprites; first += kSpritesPerDraw) {
            void* data = nullptr;
            const UINT offset = UINT(first) * 4 * sizeof(SpriteVertex);
            // A sprite takes 4 x 28 = 112 bytes, so the batch from sprite 1000 locks 112000 bytes
            // at offset 112000. DISCARD drops the previous frame's contents, so the lock needn't
            // wait for the GPU to finish with them; NOOVERWRITE promises to leave alone what this
            // frame's earlier draws read, which holds because batches don't overlap.
            vertices->Lock(offset, kSpritesPerDraw * 4 * sizeof(SpriteVertex), &data,
                           first == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
            auto* sprite = static_cast<SpriteVertex*>(data);
            for (int i = 0; i < kSpritesPerDraw; ++i) {
                writeSprite(sprite + i * 4, first + i, frames);
            }
            vertices->Unlock();
            // The base vertex first * 4 lets the shared indices, 0 to 3999, reach this batch's
            // vertices.
            refused |= FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, 0, kSpritesPerDraw * 4, 0,
                                                           kSpritesPerDraw * 2));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
        // Moves the sprites on for the next frame. The plain side counts the same way from 0, so
        // in each turn both draw the same positions.
        ++frames;
    }

    bool refused = false;

private:
    static constexpr DWORD kFvf = kScreenVertexFvf;
    IDirect3DDevice9* device;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DTexture9* texture = nullptr;
    int frames = 0;
};

// Mirrors DeviceSprites with the same sprites, indices and texels. Program, texture and blending
// are prepared once, and a frame refills the vertex buffer in the same ten batches.
class PlainSprites {
public:
    PlainSprites() : target(plainTarget()) {
        target.begin();
        // The shader turns pixels into clip space with y pointing up. The half pixel makes up for
        // Direct3D 9 placing pixel centres at whole coordinates and GL at halves: x 319.5 becomes
        // 320 and lands on 0. The 640 and 480 in the text have to follow kWidth and kHeight.
        program = PlainGlTarget::link(R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = vec4((position.xy + 0.5) * vec2(2.0 / 640.0, -2.0 / 480.0) + vec2(-1.0, 1.0), 0.0, 1.0);
    vColour = colour;
    vUv = uv;
})",
                                      R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, vUv) * vColour; })");
        glUseProgram(program);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        GLuint indexBuffer = 0;
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, kSprites * 4 * sizeof(SpriteVertex), nullptr, GL_STREAM_DRAW);
        std::vector<uint16_t> list = spriteIndices();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.size() * 2), list.data(), GL_STATIC_DRAW);
        PlainGlTarget::screenVertexAttributes();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint32_t> t = spriteTexels();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.data());
        // The texture has one level, and GL's default minifying filter expects mipmaps, without
        // which the texture would be incomplete. Nearest is also Direct3D's default filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void frame() {
        target.begin();
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        // The vertex array does not keep the GL_ARRAY_BUFFER binding, and the buffer calls below
        // act on that binding.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        for (int first = 0; first < kSprites; first += kSpritesPerDraw) {
            const GLintptr offset = GLintptr(first) * 4 * sizeof(SpriteVertex);
            const GLsizeiptr size = kSpritesPerDraw * 4 * sizeof(SpriteVertex);
            if (first == 0) {
                // Orphans the storage, GL's counterpart of DISCARD: the driver can hand out fresh
                // memory while the GPU still reads the old. The buffer keeps its name, so the
                // attribute pointers stay valid.
                glBufferData(GL_ARRAY_BUFFER, kSprites * 4 * sizeof(SpriteVertex), nullptr, GL_STREAM_DRAW);
            }
            // Unsynchronised mapping skips the wait for the GPU, as NOOVERWRITE does, and relies
            // on the same thing: no batch writes where an earlier one of this frame is being read.
            auto* sprite = static_cast<SpriteVertex*>(
                glMapBufferRange(GL_ARRAY_BUFFER, offset, size, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
            for (int i = 0; i < kSpritesPerDraw; ++i) {
                writeSprite(sprite + i * 4, first + i, frames);
            }
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glDrawElementsBaseVertex(GL_TRIANGLES, kSpritesPerDraw * 6, GL_UNSIGNED_SHORT, nullptr, first * 4);
        }
        target.present();
        ++frames;
    }

private:
    PlainGlTarget& target;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    int frames = 0;
};

void BM_SpritesInTurns(benchmark::State& state) {
    DeviceSprites device;
    PlainSprites plain;
    framesInTurns(state, [&] { device.frame(); }, [&] { plain.frame(); });
    state.counters["sprites"] = kSprites;
    if (device.refused) {
        state.SkipWithError("the device refused a draw");
    }
}

}  // namespace

// A fixed iteration count gives each run 60 times per side for its medians. Real time is used
// because waiting for the GPU hardly shows in CPU time.
BENCHMARK(BM_MeshInTurns)->ArgName("lit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();
BENCHMARK(BM_SpritesInTurns)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

BENCHMARK_MAIN();
