// 10 000 textured, alpha-blended 8 x 8 quads per 640 x 480 frame: one
// DrawPrimitiveUP per quad through the device, against the same frame drawn
// with plain OpenGL (one streamed upload, one draw) in a context of its own.
// Each frame ends presented and finished (glFinish), so the GPU work counts.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchWindow.h"

namespace {

// Draws one fixed set of quads by two routes and times whole frames of each. Both routes take
// their vertices from quads() and their image from texels(), so they differ in how the work is
// submitted and not in what is drawn. DeviceFrame borrows the shared device and sets its states
// anew in each frame, while PlainGl sets its GL state once in its constructor and then only
// uploads and draws. The shared device has to exist before PlainGl is built, and plain() sees to
// that order.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 10000;
constexpr int kTextureSize = 32;

using Vertex = ScreenVertex;
constexpr DWORD kFvf = kScreenVertexFvf;

// Four strip-ordered corners per quad at fixed pseudo-random places.
const std::vector<Vertex>& quads() {
    static const std::vector<Vertex> vertices = [] {
        std::vector<Vertex> v;
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kQuads; ++i) {
            // The remainders keep a quad inside the frame: x runs from -0.5 to 630.5, so its right
            // edge ends at 638.5 at most. The half-pixel shift puts edges between pixels, because
            // Direct3D 9 has pixel centres at whole coordinates.
            float x = float(next() % (kWidth - 8)) - 0.5f, y = float(next() % (kHeight - 8)) - 0.5f;
            // Alpha is fixed at 0x80, about half, so that blending has an effect; only the lower
            // 24 bits are random.
            D3DCOLOR colour = 0x80000000u | (next() & 0xffffff);
            v.push_back({x, y, 0.5f, 1.0f, colour, 0, 0});
            v.push_back({x + 8, y, 0.5f, 1.0f, colour, 1, 0});
            v.push_back({x, y + 8, 0.5f, 1.0f, colour, 0, 1});
            v.push_back({x + 8, y + 8, 0.5f, 1.0f, colour, 1, 1});
        }
        return v;
    }();
    return vertices;
}

std::vector<uint32_t> texels() {
    std::vector<uint32_t> t(kTextureSize * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Alpha grows with x and green with y, in steps of 8 up to 248, under full red. The
            // last texel, x = y = 31, is 0xf8fff800.
            t[y * kTextureSize + x] = (uint32_t(x * 8) << 24) | (uint32_t(y * 8) << 8) | 0xff0000;
        }
    }
    return t;
}

BenchDevice& shared() {
    static BenchDevice device(kWidth, kHeight);
    return device;
}

// The device's frame, as an effect would draw it.
class DeviceFrame {
public:
    DeviceFrame() : device(shared().device) {
        device->CreateTexture(kTextureSize, kTextureSize, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                              &texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD);
        std::vector<uint32_t> t = texels();
        for (int y = 0; y < kTextureSize; ++y) {
            // Copied row by row because Pitch may exceed the 128 bytes of a row; one copy of the
            // whole block would then skew the image.
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &t[y * kTextureSize], kTextureSize * 4);
        }
        texture->UnlockRect(0);
    }
    ~DeviceFrame() {
        // The device holds a reference to a bound texture, so it is unbound before this object
        // gives up its own.
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    void frame() {
        const std::vector<Vertex>& v = quads();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        setBlendedSpriteStates(device, texture);
        // Linear filtering matches the texture parameters set in PlainGl, so both routes sample
        // alike.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetFVF(kFvf);
        for (int i = 0; i < kQuads; ++i) {
            // A strip of two triangles uses four vertices, so quad i starts at vertex i * 4.
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &v[size_t(i) * 4], sizeof(Vertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
    }

private:
    IDirect3DDevice9* device;
    IDirect3DTexture9* texture = nullptr;
};

void BM_DeviceDrawPrimitiveUP(benchmark::State& state) {
    // Created outside the loop, so making and filling the texture is not part of the frame time.
    DeviceFrame device;
    for (auto _ : state) {
        device.frame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same frame in plain GL: an offscreen framebuffer, one upload of every
// vertex, one indexed draw, a blit to the window.
class PlainGl {
public:
    PlainGl() : target(kWidth, kHeight) {
        program = link();
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint32_t> t = texels();
        // On a little-endian machine a 0xAARRGGBB value lies in memory as blue, green, red, alpha,
        // which is what GL_BGRA with unsigned bytes reads.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.data());
        // The default minifying filter expects mipmaps; with only level 0 uploaded the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vertexArray);
        // Bound before the index buffer, because the element array binding is recorded in the
        // bound vertex array.
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        std::vector<uint32_t> indices;
        for (uint32_t q = 0; q < kQuads; ++q) {
            for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) {
                // Two triangles per quad share the edge between corners 1 and 2, as the strip
                // does. Quad 1 gives 4, 5, 6 and 6, 5, 7.
                indices.push_back(q * 4 + corner);
            }
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        PlainGlTarget::screenVertexAttributes();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void frame() {
        const std::vector<Vertex>& v = quads();
        target.begin();
        // Specifying the whole store again lets the driver hand out fresh memory instead of
        // waiting for the previous frame's draw. It relies on vertexBuffer still being bound from
        // the constructor.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_INT, nullptr);
        target.present();
    }

private:
    static GLuint link() {
        // The position line maps pixels to clip space: x = -0.5 becomes -1 and x = 639.5 becomes
        // 1. The 640 and 480 are written out here, so they have to change together with kWidth and
        // kHeight.
        const char* vertex = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = vec4((position.xy + 0.5) * vec2(2.0 / 640.0, 2.0 / 480.0) - 1.0, position.z * 2.0 - 1.0, 1.0);
    vColour = colour;
    vUv = uv;
})";
        const char* fragment = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, vUv) * vColour; })";
        return PlainGlTarget::link(vertex, fragment);
    }

    PlainGlTarget target;
    GLuint program = 0, texture = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
};

PlainGl& plain() {
    shared();  // SDL's video is up
    static PlainGl gl;
    return gl;
}

void BM_PlainOpenGl(benchmark::State& state) {
    for (auto _ : state) {
        plain().frame();
    }
    // A rate counter is divided by the elapsed time: 300 iterations in 3 seconds show as 100
    // frames/s.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The two frames taken in turns: the medians of each and their ratio.
void BM_InTurns(benchmark::State& state) {
    DeviceFrame device;
    framesInTurns(state, [&] { device.frame(); }, [] { plain().frame(); });
}

}  // namespace

BENCHMARK(BM_PlainOpenGl)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DeviceDrawPrimitiveUP)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
// A fixed count of iterations replaces the minimum time used for the single runs.
BENCHMARK(BM_InTurns)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

BENCHMARK_MAIN();
