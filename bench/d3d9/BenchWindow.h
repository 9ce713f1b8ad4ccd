// A window of the window stand-in with a device on it, for the benchmarks.
#pragma once

#include <functional>

#include "SceneWork.h"
#include "d3d9.h"
#include "windows.h"

struct BenchDevice {
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    BenchDevice(int width, int height);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
};

using bench_scene::kScreenVertexFvf;
using bench_scene::ScreenVertex;
using bench_scene::setBlendedSpriteStates;

// A hidden window with a GL 3.3 core context of its own and an offscreen
// framebuffer (colour and depth) of the bench's size: what the plain-OpenGL
// side of a benchmark draws into. present() blits it to the window, swaps
// and finishes, as the device's Present does.
struct PlainGlTarget {
    PlainGlTarget(int width, int height);
    ~PlainGlTarget();
    PlainGlTarget(const PlainGlTarget&) = delete;
    PlainGlTarget& operator=(const PlainGlTarget&) = delete;

    // Makes the context current and binds the framebuffer, cleared.
    void begin();
    void present();
    // A linked program of the two sources (attributes at their layout locations).
    static unsigned link(const char* vertexSource, const char* fragmentSource);
    // ScreenVertex records of the bound array buffer at locations 0 (position), 1 (colour), 2 (uv).
    static void screenVertexAttributes();

    int width;
    int height;
    void* window = nullptr;   // SDL_Window
    void* context = nullptr;  // SDL_GLContext
    unsigned framebuffer = 0;
};

namespace benchmark {
class State;
}

// Takes the two frames in turns, so that a machine whose load changes while
// it runs weighs on both alike, and reports the medians of each and their
// ratio as counters (device_ms, plain_gl_ms, ratio).
void framesInTurns(benchmark::State& state, const std::function<void()>& deviceFrame,
                   const std::function<void()>& plainFrame);
