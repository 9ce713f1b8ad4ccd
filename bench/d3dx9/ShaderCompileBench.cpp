// What running the HLSL compiler in its worker process costs: one typical
// pixel shader (a texture read, constants, a macro) compiled in this process
// as the D3DX calls did before the worker, through D3DXCompileShader to a
// running worker with nothing kept, with the worker started for the compile,
// and found again among the kept results.
// Run: build/bench/d3dx9_shader_compile_bench
#include <benchmark/benchmark.h>

#include <string>

#include "d3dx9.h"
#include "d3dx9/shader/HlslCompiler.h"
#include "d3dx9/shader/IsolatedCompile.h"

namespace {

const std::string kSource = R"(
sampler2D Image : register(s0);
float4 Tint : register(c2) = float4(1, 0.5, 0.25, 1);
float Gain;
#define SCALE 2
float4 main(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR {
    float4 texel = tex2D(Image, uv * SCALE);
    return lerp(texel * Tint, colour, saturate(Gain));
}
)";

void compileThroughD3dx(benchmark::State& state) {
    ID3DXBuffer* code = nullptr;
    if (FAILED(D3DXCompileShader(kSource.c_str(), UINT(kSource.size()), nullptr, nullptr, "main", "ps_2_0", 0, &code,
                                 nullptr, nullptr))) {
        state.SkipWithError("the shader does not compile");
        return;
    }
    code->Release();
}

void InThisProcess(benchmark::State& state) {
    for (auto _ : state) {
        platform::d3dx9::HostIncludes includes(nullptr, "memory", false);
        platform::d3dx9::HlslSource source{"memory", kSource, "", "main", false, false};
        benchmark::DoNotOptimize(platform::d3dx9::compileHlslShader(source, "ps_2_0", includes));
    }
}
BENCHMARK(InThisProcess)->Unit(benchmark::kMillisecond);

void InTheRunningWorker(benchmark::State& state) {
    compileThroughD3dx(state);  // the worker runs before the first timed compile
    for (auto _ : state) {
        platform::testing::clearShaderCompileCache();
        compileThroughD3dx(state);
    }
}
BENCHMARK(InTheRunningWorker)->Unit(benchmark::kMillisecond);

void WithTheWorkerStarted(benchmark::State& state) {
    for (auto _ : state) {
        platform::testing::setShaderWorkerPath(nullptr);  // ends the running worker
        platform::testing::clearShaderCompileCache();
        compileThroughD3dx(state);
    }
}
BENCHMARK(WithTheWorkerStarted)->Unit(benchmark::kMillisecond);

void KeptFromBefore(benchmark::State& state) {
    compileThroughD3dx(state);
    for (auto _ : state) {
        compileThroughD3dx(state);
    }
}
BENCHMARK(KeptFromBefore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
