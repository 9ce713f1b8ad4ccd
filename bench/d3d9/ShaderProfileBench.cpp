// Which GL profile the translated shaders run in: a 3.3 compatibility context
// taking MojoShader's GLSL as it comes (built-in varyings, gl_FragColor), or a
// 3.3 core context taking the same GLSL rewritten to core GLSL (named ins and
// outs, texture()). For each, on the same shader pairs in the same run:
//   - translate, compile and link every pair (what CreateVertexShader /
//     CreatePixelShader and the first draw cost);
//   - 1 000 small draws a frame, each switching program and uploading its
//     constants, finished with glFinish (what a frame of shader effects costs).
// Run: SDL_VIDEODRIVER=offscreen build/bench/d3d9_shader_profile_bench
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "d3d9/shaders/Assembly.h"
#include "d3d9/shaders/Translation.h"

namespace {

using namespace platform::d3d9::shaders;

// Takes a few shader pairs from assembly text to linked GL programs and times the stages
// separately in two contexts, one per profile. Text becomes tokens in assembled(), tokens become
// GLSL in translated(), and for the core context toCore() rewrites that GLSL before build()
// compiles and links it. The contexts live in function statics and share one thread, so a caller
// makes a context current before it builds, draws or deletes programs there. A benchmark argument
// of 0 selects the compatibility context and 1 the core context.
constexpr int kDrawsPerFrame = 1000;

struct PairSource {
    const char* vertex;
    const char* pixel;
};

// Shader pairs of the kinds effects use, models 1 to 3.
const PairSource kPairs[] = {
    {"vs_1_1\ndcl_position v0\ndcl_color v1\nm4x4 oPos, v0, c0\nmul oD0, v1, c4\n",
     "ps_1_1\nmov r0, v0\n"},
    {"vs_2_0\ndcl_position v0\ndcl_texcoord0 v1\nm4x4 oPos, v0, c0\nmov r0, c5\nloop aL, i0\nadd r0, r0, c4\nendloop\n"
     "if b0\nmul r0, r0, c6\nendif\nmov oD0, r0\nmov oT0, v1\n",
     "ps_2_0\ndcl v0\ndcl t0.xy\nmul r0, v0, c0\nadd r0, r0, t0\nmov oC0, r0\n"},
    {"vs_3_0\ndcl_position v0\ndcl_color v1\ndcl_position o0\ndcl_color o1\ndcl_texcoord0 o2\nm4x4 o0, v0, c0\n"
     "mul o1, v1, c4\nmov o2, v0\n",
     "ps_3_0\ndcl_color v0\ndcl_texcoord0 v1\nmad r0, v0, c0, c1\nmul r0, r0, v1.x\nmov oC0, r0\n"},
};

// A failure ends the process with the assembler's message, so callers can use the tokens without
// checking.
std::vector<uint32_t> assembled(const char* text) {
    std::vector<uint32_t> tokens;
    std::string error;
    if (!assembleShader(text, tokens, error)) {
        std::fprintf(stderr, "bench shader does not assemble: %s\n", error.c_str());
        std::exit(1);
    }
    return tokens;
}

// Runs in two steps: measureTokenStream fills measured from the tokens, and translate needs that
// result. The short-circuit keeps translate from running when measuring has failed, and error then
// holds the message of the step that failed.
std::string translated(const std::vector<uint32_t>& tokens) {
    MeasuredStream measured;
    Translation translation;
    std::string error;
    if (!measureTokenStream(tokens.data(), measured, error) || !translate(tokens.data(), measured, translation, error)) {
        std::fprintf(stderr, "bench shader does not translate: %s\n", error.c_str());
        std::exit(1);
    }
    return translation.glsl;
}

// MojoShader's GLSL in core form: what a core context would have to be given.
std::string toCore(std::string glsl, bool vertex) {
    struct Rule {
        std::regex pattern;
        const char* with;
    };
    // Static, so the regular expressions are compiled once and BM_Translate does not time their
    // construction on each call. The front colours of the vertex stage and the colours of the
    // pixel stage map to the same names, because GLSL links the two stages by name. In the texture
    // rule $1 carries the suffix over: texture2DLod( becomes textureLod( and texture2D( becomes
    // texture(.
    static const std::vector<Rule> common = {
        {std::regex(R"(#version \d+( compatibility)?)"), "#version 330 core"},
        {std::regex(R"(\n\s*gl_ClipVertex = gl_Position;)"), ""},
        {std::regex(R"(\btexture2D(Lod|Proj)?\()"), "texture$1("},
        {std::regex(R"(\bgl_FrontColor\b|\bgl_Color\b)"), "tv_color0"},
        {std::regex(R"(\bgl_FrontSecondaryColor\b|\bgl_SecondaryColor\b)"), "tv_color1"},
        {std::regex(R"(\bgl_TexCoord\b)"), "tv_texcoord"},
        {std::regex(R"(\bgl_FogFragCoord\b)"), "tv_fog"},
    };
    static const Rule attribute{std::regex(R"(\battribute\b)"), "in"};
    static const Rule fragColor{std::regex(R"(\bgl_FragColor\b)"), "tv_fragColor"};
    for (const Rule& rule : common) {
        glsl = std::regex_replace(glsl, rule.pattern, rule.with);
    }
    // These two rules apply to one stage each: attributes exist only in vertex shaders, and
    // gl_FragColor only in pixel shaders.
    const Rule& last = vertex ? attribute : fragColor;
    glsl = std::regex_replace(glsl, last.pattern, last.with);
    // The same variables are declared in both stages, as out in the vertex shader and as in in the
    // pixel shader. Names, types and the array size have to agree, or the pair does not link.
    const std::string interface = vertex ? "out" : "in";
    std::string declarations = interface + " vec4 tv_color0;\n" + interface + " vec4 tv_color1;\n" + interface +
                               " vec4 tv_texcoord[8];\n" + interface + " float tv_fog;\n";
    if (!vertex) {
        declarations += "out vec4 tv_fragColor;\n";
    }
    // The declarations go after the first line, because #version has to stay ahead of them.
    glsl.insert(glsl.find('\n') + 1, declarations);
    return glsl;
}

// The caller owns the returned shader and has to delete it. A compile error prints the log and the
// source, then ends the process.
GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bench shader does not compile: %s\n%s\n", log, source.c_str());
        std::exit(1);
    }
    return shader;
}

class Context {
public:
    explicit Context(bool core) : core(core) {
        // SDL reads these attributes when the window and context are created, and they persist
        // between calls, so each Context sets them again before creating its own.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            core ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow(core ? "core" : "compatibility", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_GL_MakeCurrent(window, context);
        glGenVertexArrays(1, &vertexArray);
        // A core context cannot draw without a bound vertex array. It stays bound from here on, so
        // frame() does not bind it again.
        glBindVertexArray(vertexArray);
        const float triangle[] = {-0.1f, -0.1f, 0.5f, 1.0f, 0.1f, -0.1f, 0.5f, 1.0f, 0.0f, 0.1f, 0.5f, 1.0f};
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
        // Stride 0 means tightly packed: three vertices of four floats each, taken from the buffer
        // bound at this moment.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        // No array is enabled for this location, so each vertex gets the same constant value. The
        // build step ties location 1 to the second shader input.
        glVertexAttrib4f(1, 1.0f, 0.5f, 0.25f, 1.0f);
        glVertexAttrib4f(2, 0.5f, 0.5f, 0.0f, 1.0f);
    }
    ~Context() {
        // The context goes before the window it was created for.
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }

    void makeCurrent() { SDL_GL_MakeCurrent(window, context); }

    // A linked program with the uniform locations that frame() needs, looked up once here instead
    // of at each draw. A location is -1 when the program has no such uniform, and GL ignores
    // uploads to it.
    struct Linked {
        GLuint program;
        GLint floats;
        GLint fixup;
    };

    // The GLSL of every pair as this context takes it.
    std::vector<std::pair<std::string, std::string>> sources() const {
        std::vector<std::pair<std::string, std::string>> result;
        for (const PairSource& pair : kPairs) {
            std::string vertex = translated(assembled(pair.vertex));
            std::string pixel = translated(assembled(pair.pixel));
            if (core) {
                vertex = toCore(vertex, true);
                pixel = toCore(pixel, false);
            }
            result.emplace_back(vertex, pixel);
        }
        return result;
    }

    // Compiles and links every pair.
    std::vector<Linked> build(const std::vector<std::pair<std::string, std::string>>& glsl) {
        std::vector<Linked> linked;
        for (const auto& [vertex, pixel] : glsl) {
            GLuint program = glCreateProgram();
            GLuint vs = compile(GL_VERTEX_SHADER, vertex), ps = compile(GL_FRAGMENT_SHADER, pixel);
            glAttachShader(program, vs);
            glAttachShader(program, ps);
            // Attribute locations take effect at link time, so they are bound before
            // glLinkProgram. Location 0 is the one fed from the triangle buffer.
            glBindAttribLocation(program, 0, "vs_v0");
            glBindAttribLocation(program, 1, "vs_v1");
            glLinkProgram(program);
            // A shader still attached to a program is only marked for deletion here and goes away
            // with the program, so destroy() has just the programs to delete.
            glDeleteShader(vs);
            glDeleteShader(ps);
            GLint ok = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            if (!ok) {
                std::fprintf(stderr, "bench pair does not link\n");
                std::exit(1);
            }
            linked.push_back({program, glGetUniformLocation(program, "vs_uniforms_vec4"),
                              glGetUniformLocation(program, kPositionFixup)});
        }
        return linked;
    }

    // Program names belong to a context, so the context that built them has to be current.
    void destroy(const std::vector<Linked>& linked) {
        for (const Linked& program : linked) {
            glDeleteProgram(program.program);
        }
    }

    // One frame of draws, each with its own program and constants.
    void frame(const std::vector<Linked>& linked) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Seven vec4 values, enough for c0 to c6, the highest constant the vertex shaders name.
        // The first four form an identity matrix, and the last, which has no initialiser, is zero.
        float constants[7 * 4] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 1, 0.1f, 0.1f, 0.1f, 1};
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            // Cycling through the three pairs makes each draw use another program than the one
            // before. The list has to be non-empty, since its size is the divisor.
            const Linked& program = linked[size_t(i) % linked.size()];
            glUseProgram(program.program);
            // Runs from -1 at i = 0 through 0 at i = 20 to 0.95 at i = 39, then starts over, so
            // successive draws upload different values.
            constants[12] = float(i % 40) * 0.05f - 1.0f;  // moves the triangle
            glUniform4fv(program.floats, 7, constants);
            glUniform4f(program.fixup, 1.0f / 256.0f, 1.0f / 256.0f, 0.0f, 0.0f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
        // Waits for the GPU, so that the time of a frame covers its drawing and none of it runs on
        // into the next one.
        glFinish();
    }

private:
    bool core;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint vertexArray = 0, buffer = 0;
};

Context& context(bool core) {
    // The video subsystem has to be up before either Context opens its window. The first call
    // builds both contexts, whichever is asked for, and creating a context makes it current, so
    // callers cannot assume that the one returned is current.
    static bool video = SDL_Init(SDL_INIT_VIDEO) == 0;
    (void)video;
    static Context compatibility(false);
    static Context coreContext(true);
    return core ? coreContext : compatibility;
}

const char* label(bool core) { return core ? "core, rewritten GLSL" : "compatibility, MojoShader GLSL"; }

// Assembly text to the GLSL the context compiles (the assembly is not the
// device's work; it is the same for both).
void BM_Translate(benchmark::State& state) {
    const bool core = state.range(0) != 0;
    Context& gl = context(core);
    std::vector<std::vector<uint32_t>> tokens;
    for (const PairSource& pair : kPairs) {
        tokens.push_back(assembled(pair.vertex));
        tokens.push_back(assembled(pair.pixel));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            std::string glsl = translated(tokens[i]);
            if (core) {
                // Vertex and pixel tokens alternate in the list, so an even index is a vertex
                // shader: index 4 is the vertex shader of the third pair.
                glsl = toCore(glsl, i % 2 == 0);
            }
            benchmark::DoNotOptimize(glsl.data());
        }
    }
    (void)gl;
    state.SetLabel(label(core));
    // One iteration handles all three pairs, so 100 iterations in a second count as 300 pairs/s.
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations() * std::size(kPairs)), benchmark::Counter::kIsRate);
}

void BM_CompileAndLink(benchmark::State& state) {
    Context& gl = context(state.range(0) != 0);
    gl.makeCurrent();
    // Translation is done ahead of the loop, which leaves compiling, linking and deleting as the
    // timed work.
    const auto glsl = gl.sources();
    for (auto _ : state) {
        std::vector<Context::Linked> linked = gl.build(glsl);
        glFinish();
        gl.destroy(linked);
    }
    state.SetLabel(label(state.range(0) != 0));
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations() * std::size(kPairs)), benchmark::Counter::kIsRate);
}

void BM_SwitchingDraws(benchmark::State& state) {
    Context& gl = context(state.range(0) != 0);
    gl.makeCurrent();
    // Built once before the loop, so the frames show the cost of switching between finished
    // programs and not of making them.
    std::vector<Context::Linked> linked = gl.build(gl.sources());
    for (auto _ : state) {
        gl.frame(linked);
    }
    gl.destroy(linked);
    state.SetLabel(label(state.range(0) != 0));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Both contexts' frames in turns, so that a change of the machine's load
// weighs on both alike: the medians and their ratio.
void BM_SwitchingDrawsInTurns(benchmark::State& state) {
    Context& compatibility = context(false);
    Context& core = context(true);
    compatibility.makeCurrent();
    // Each context gets programs of its own, built while it is current, since the two do not share
    // objects.
    std::vector<Context::Linked> compatibilityPrograms = compatibility.build(compatibility.sources());
    core.makeCurrent();
    std::vector<Context::Linked> corePrograms = core.build(core.sources());
    std::vector<double> compatibilityTimes, coreTimes;
    auto timed = [](Context& gl, const std::vector<Context::Linked>& programs) {
        // The context switch comes before the clock starts, so it is not counted in the frame.
        gl.makeCurrent();
        auto start = std::chrono::steady_clock::now();
        gl.frame(programs);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        compatibilityTimes.push_back(timed(compatibility, compatibilityPrograms));
        coreTimes.push_back(timed(core, corePrograms));
    }
    // Works on a copy and gives 0 for an empty list; for an even count it takes the upper of the
    // two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double a = median(compatibilityTimes), b = median(coreTimes);
    state.counters["compatibility_ms"] = a;
    state.counters["core_ms"] = b;
    // Compatibility time over core time: 3 ms against 2 ms gives 1.5, so a value above 1 means
    // core is faster. A core median of 0 gives 0 instead of a division by zero.
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

BENCHMARK(BM_Translate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAndLink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchingDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// With 200 iterations each median rests on 200 frames per context.
BENCHMARK(BM_SwitchingDrawsInTurns)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
