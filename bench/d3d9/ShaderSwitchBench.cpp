// 1 000 small quads a 640 x 480 frame, each drawn with the next of four
// vertex and pixel shader pairs and its own constants (a position offset and
// a colour): through the device (SetVertexShader, SetPixelShader, constants,
// DrawPrimitiveUP), against the same frame in plain OpenGL (four programs,
// glUseProgram, glUniform4fv, one draw from a static buffer) in a context of
// its own. Each frame ends presented and finished (glFinish).
// Run: SDL_VIDEODRIVER=offscreen build/bench/d3d9_shader_switch_bench
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchShaders.h"
#include "BenchWindow.h"

namespace {

// The device and the plain GL side both take their size and draw count from these, so the two
// frames stay comparable when one is changed.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDraws = 1000;
// The scale table in DeviceFrame has exactly four rows, so it has to change together with this
// count.
constexpr int kPairs = 4;

using Vertex = bench_scene::PositionVertex;

using bench_scene::drawConstants;
const auto& kQuad = bench_scene::kCornerQuad;

// Pair p scales the colour constant by p + 1 in its own way, so each pair is a
// program of its own.
std::string vertexSource(int pair) {
    // c0 and c1 are the offset and the colour shared by all pairs, so the scale registers start at
    // c2: pair 3 reads c5.
    return "vs_2_0\ndcl_position v0\nadd r0, v0, c0\nmov oPos, r0\nmul oD0, c1, c" + std::to_string(2 + pair) + "\n";
}
std::string pixelSource(int pair) {
    // Pixel constants are a register file of their own, so here pair p reads plain c0 to c3.
    return "ps_2_0\ndcl v0\nmul r0, v0, c" + std::to_string(pair) + "\nmov oC0, r0\n";
}

BenchDevice& shared() {
    // Built on the first call. PlainGl calls this inside its constructor, so the device is
    // complete before that object is and, statics being destroyed in reverse, outlives it at exit.
    static BenchDevice device(kWidth, kHeight);
    return device;
}

// Owns the shader pairs for one benchmark run and borrows the shared device, which has to outlive
// it.
class DeviceFrame {
public:
    DeviceFrame() : device(shared().device) {
        for (int p = 0; p < kPairs; ++p) {
            std::vector<DWORD> vs = assembled(vertexSource(p)), ps = assembled(pixelSource(p));
            if (FAILED(device->CreateVertexShader(vs.data(), &vertex[p])) ||
                FAILED(device->CreatePixelShader(ps.data(), &pixel[p]))) {
                std::fprintf(stderr, "the device refuses the bench shaders\n");
                std::exit(1);
            }
        }
        // One row of four floats per pair: pair 0 leaves the colour alone, pairs 1, 2 and 3 halve
        // red, green and blue. Vertex and pixel shader both apply the row, so pair 1 ends with a
        // quarter of the red.
        const float scales[kPairs * 4] = {1, 1, 1, 1, 0.5f, 1, 1, 1, 1, 0.5f, 1, 1, 1, 1, 0.5f, 1};
        // The count is in four-float registers, so this fills c2 to c5. Constants belong to the
        // device and survive a shader switch, so setting them once is enough while the frame
        // leaves these registers alone.
        device->SetVertexShaderConstantF(2, scales, kPairs);
        device->SetPixelShaderConstantF(0, scales, kPairs);
    }
    ~DeviceFrame() {
        // The device keeps a reference to a bound shader, so both are unbound first for the
        // releases below to be the last ones.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (int p = 0; p < kPairs; ++p) {
            // No null check is needed: the constructor ends the process unless every pair was
            // created.
            vertex[p]->Release();
            pixel[p]->Release();
        }
    }

    void frame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
        bench_scene::drawSwitchingQuads(device, vertex, pixel, kPairs, kDraws);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Waits for the GPU, so the measured time holds the drawing itself and not just the
        // queueing of commands.
        glFinish();
    }

private:
    IDirect3DDevice9* device;
    IDirect3DVertexShader9* vertex[kPairs] = {};
    IDirect3DPixelShader9* pixel[kPairs] = {};
};

// The same frame in plain GL: programs written for it, a static quad.
class PlainGl {
public:
    PlainGl() {
        shared();  // SDL's video is up
        // SDL reads these attributes when the window and context are created, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("plain gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(window, context);
        // Without this a swap could wait for the display's refresh, and that wait would be counted
        // as drawing time.
        SDL_GL_SetSwapInterval(0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(1, &colourTexture);
        glBindTexture(GL_TEXTURE_2D, colourTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
        for (int p = 0; p < kPairs; ++p) {
            programs[p] = link(p);
            offsets[p] = glGetUniformLocation(programs[p], "offset");
            colours[p] = glGetUniformLocation(programs[p], "colour");
        }
        glGenVertexArrays(1, &vertexArray);
        // A core profile context draws only with a vertex array bound. It stays bound, as does the
        // viewport, so frame() sets neither again.
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Three floats feed a vec4 input; GL fills the missing w with 1.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~PlainGl() {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }

    void frame() {
        // The device's frame may have run since the last call, as in BM_InTurns, so the context is
        // made current every time.
        SDL_GL_MakeCurrent(window, context);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kDraws; ++i) {
            float offset[4], colour[4];
            drawConstants(i, offset, colour);
            const int p = i % kPairs;
            // glUniform4fv writes to the program in use, so this comes first. With i % kPairs,
            // draws 0 to 3 take programs 0 to 3 and draw 4 returns to 0: no two neighbouring draws
            // share one.
            glUseProgram(programs[p]);
            glUniform4fv(offsets[p], 1, offset);
            glUniform4fv(colours[p], 1, colour);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The destination's y runs from kHeight down to 0, which turns the picture upside down on
        // its way to the window. The draw binding is left at the window, hence the bind at the
        // start of each frame.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, kHeight, kWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
        glFinish();
    }

private:
    static GLuint compile(GLenum type, const std::string& source) {
        GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }
    static GLuint link(int pair) {
        const std::string scale = pair == 0 ? "vec4(1.0)" : "vec4(1.0, 1.0, 1.0, 1.0) * 0.5 + 0.5";
        // Location 0 has to match the attribute set up in the constructor, and the uniform names
        // those it looks up.
        const std::string vertex = "#version 330 core\nlayout(location = 0) in vec4 position;\nuniform vec4 offset;\n"
                                   "uniform vec4 colour;\nout vec4 vColour;\n"
                                   "void main() { gl_Position = position + offset; vColour = colour * " + scale + "; }\n";
        const std::string fragment = "#version 330 core\nin vec4 vColour;\nout vec4 result;\n"
                                     "void main() { result = vColour * " + scale + "; }\n";
        GLuint program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
        glLinkProgram(program);
        return program;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, colourTexture = 0, vertexArray = 0, vertexBuffer = 0;
    GLuint programs[kPairs] = {};
    // A location is valid only for the program of the same index.
    GLint offsets[kPairs] = {}, colours[kPairs] = {};
};

PlainGl& plain() {
    static PlainGl gl;
    return gl;
}

void BM_DeviceShaderSwitching(benchmark::State& state) {
    // Made outside the loop, so creating the shaders is not timed.
    DeviceFrame device;
    for (auto _ : state) {
        device.frame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainOpenGl(benchmark::State& state) {
    for (auto _ : state) {
        plain().frame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The two frames taken in turns: the medians of each and their ratio.
void BM_InTurns(benchmark::State& state) {
    DeviceFrame device;
    std::vector<double> deviceTimes, plainTimes;
    auto timed = [](auto&& draw) {
        auto start = std::chrono::steady_clock::now();
        draw();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        // Alternating frame by frame lets a drift in machine speed fall on both sides alike.
        deviceTimes.push_back(timed([&] { device.frame(); }));
        plainTimes.push_back(timed([] { plain().frame(); }));
    }
    // Takes a copy because it sorts. With 200 samples it returns index 100, the upper of the two
    // middle values; one slow turn, such as a first one that also builds PlainGl, hardly moves it.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double d = median(deviceTimes), p = median(plainTimes);
    state.counters["device_ms"] = d;
    state.counters["plain_gl_ms"] = p;
    // Above 1 the device is slower: 3 ms against 2 ms gives 1.5.
    state.counters["ratio"] = p > 0 ? d / p : 0;
}

}  // namespace

// Real time, because time spent blocked on the GPU would be missing from CPU time.
BENCHMARK(BM_PlainOpenGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DeviceShaderSwitching)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// A fixed count gives both medians 200 samples each.
BENCHMARK(BM_InTurns)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

BENCHMARK_MAIN();
