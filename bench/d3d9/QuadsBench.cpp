// 10 000 textured, alpha-blended 8 x 8 quads per 640 x 480 frame: one
// DrawPrimitiveUP per quad through the device, against the same frame drawn
// with plain OpenGL (one streamed upload, one draw) in a context of its own.
// Each frame ends presented and finished (glFinish), so the GPU work counts.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchWindow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 10000;
constexpr int kTextureSize = 32;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Four strip-ordered corners per quad at fixed pseudo-random places.
const std::vector<Vertex>& quads() {
    static const std::vector<Vertex> vertices = [] {
        std::vector<Vertex> v;
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kQuads; ++i) {
            float x = float(next() % (kWidth - 8)) - 0.5f, y = float(next() % (kHeight - 8)) - 0.5f;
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
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &t[y * kTextureSize], kTextureSize * 4);
        }
        texture->UnlockRect(0);
    }
    ~DeviceFrame() {
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    void frame() {
        const std::vector<Vertex>& v = quads();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, texture);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetFVF(kFvf);
        for (int i = 0; i < kQuads; ++i) {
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
    PlainGl() {
        shared();  // SDL's video is up
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("plain gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        program = link();
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint32_t> t = texels();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        std::vector<uint32_t> indices;
        for (uint32_t q = 0; q < kQuads; ++q) {
            for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u}) {
                indices.push_back(q * 4 + corner);
            }
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~PlainGl() {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }

    void frame() {
        SDL_GL_MakeCurrent(window, context);
        const std::vector<Vertex>& v = quads();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
        glFinish();
    }

private:
    static GLuint compile(GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
    static GLuint link() {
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
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
        glLinkProgram(program);
        return program;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, colour = 0, depth = 0, program = 0, texture = 0;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
};

PlainGl& plain() {
    static PlainGl gl;
    return gl;
}

void BM_PlainOpenGl(benchmark::State& state) {
    for (auto _ : state) {
        plain().frame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The two frames taken in turns, so that a machine whose load changes while
// it runs weighs on both alike: the medians of each and their ratio.
void BM_InTurns(benchmark::State& state) {
    DeviceFrame device;
    std::vector<double> deviceTimes, plainTimes;
    auto timed = [](auto&& draw) {
        auto start = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        deviceTimes.push_back(timed([&] { device.frame(); }));
        plainTimes.push_back(timed([] { plain().frame(); }));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double d = median(deviceTimes), p = median(plainTimes);
    state.counters["device_ms"] = d;
    state.counters["plain_gl_ms"] = p;
    state.counters["ratio"] = p > 0 ? d / p : 0;
}

}  // namespace

BENCHMARK(BM_PlainOpenGl)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DeviceDrawPrimitiveUP)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_InTurns)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

BENCHMARK_MAIN();
