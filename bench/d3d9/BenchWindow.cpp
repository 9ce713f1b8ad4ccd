/*
 * Sets up the two sides that a benchmark compares, a Direct3D 9 device on its own window and a
 * plain OpenGL target with a separate context, and times them against each other. The plain side
 * draws between begin(), which selects its context and clears, and present(), which shows the
 * result and waits for it. framesInTurns() then calls one frame of each side per iteration and
 * turns the collected times into counters. A failed device creation ends the process, so code that
 * holds a BenchDevice can use its pointers without checking them.
 */
#include "BenchWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

BenchDevice::BenchDevice(int width, int height) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = passOn;
    description.lpszClassName = "d3d9_bench";
    RegisterClassExA(&description);
    window = CreateWindowExA(0, "d3d9_bench", "d3d9 bench", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = UINT(width);
    parameters.BackBufferHeight = UINT(height);
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Present must not wait for the display's refresh, or the frame time would measure the
    // monitor; the plain side gets the same from a swap interval of 0.
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (direct3d == nullptr || FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                                             &device))) {
        std::fprintf(stderr, "no device\n");
        std::exit(1);
    }
}

// Releases in reverse order of creation: the device goes before the object that made it, and the
// window it presents to goes last.
BenchDevice::~BenchDevice() {
    device->Release();
    direct3d->Release();
    DestroyWindow(window);
}

PlainGlTarget::PlainGlTarget(int w, int h) : width(w), height(h) {
    // SDL reads these attributes when the window and context are created, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    auto* sdlWindow = SDL_CreateWindow("plain gl", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    window = sdlWindow;
    context = SDL_GL_CreateContext(sdlWindow);
    SDL_GL_MakeCurrent(sdlWindow, context);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLuint colour = 0, depth = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, w, h);
}

PlainGlTarget::~PlainGlTarget() {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void PlainGlTarget::begin() {
    // The other side of a benchmark may have left a different context current, and GL calls go to
    // whichever one is.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PlainGlTarget::present() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The destination's y runs from height down to 0, so the image is turned upside down on its
    // way to the window.
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
    // Waits until the GPU is done, so that the frame's time includes the drawing and not just the
    // queuing of commands.
    glFinish();
}

// Needs a current context, as GL object names belong to one.
unsigned PlainGlTarget::link(const char* vertexSource, const char* fragmentSource) {
    auto compile = [](GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    return program;
}

void PlainGlTarget::screenVertexAttributes() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // A record is 28 bytes: four floats of position (0 to 15), the colour (16 to 19) and two
    // floats of uv (20 to 27).
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), nullptr);
    // D3DCOLOR is 0xAARRGGBB, which lies in little-endian memory as B, G, R, A; GL_BGRA puts the
    // channels back in order and requires the normalised flag.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ScreenVertex), reinterpret_cast<void*>(16));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), reinterpret_cast<void*>(20));
}

void framesInTurns(benchmark::State& state, const std::function<void()>& deviceFrame,
                   const std::function<void()>& plainFrame) {
    std::vector<double> deviceTimes, plainTimes;
    auto timed = [](const std::function<void()>& draw) {
        auto start = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        deviceTimes.push_back(timed(deviceFrame));
        plainTimes.push_back(timed(plainFrame));
    }
    // Takes a copy, so sorting leaves the caller's list alone. With an even count it picks the
    // upper of the two middle values: of 60 times, the 31st smallest. No times give 0, and the
    // ratio below is then 0 too.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double d = median(deviceTimes), p = median(plainTimes);
    state.counters["device_ms"] = d;
    state.counters["plain_gl_ms"] = p;
    state.counters["ratio"] = p > 0 ? d / p : 0;
}
