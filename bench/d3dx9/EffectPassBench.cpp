// .fx pass switching: 1 000 small quads a 640 x 480 frame, each drawn in the
// next of four passes of one technique (each pass its own shader pair and
// blend state) with its own position and colour parameters committed; against
// the same frame drawn with the four shader pairs set on the device directly
// and their constants written through ID3DXConstantTable. Both compile the same
// HLSL; the difference is what the effect's bookkeeping costs.
// Run: SDL_VIDEODRIVER=offscreen build/bench/d3dx9_effect_pass_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchWindow.h"
#include "d3dx9.h"

namespace {

// Times frames that change pass at every draw, once through ID3DXEffect and once with direct
// device calls. Both benchmarks take the quad from kQuad and the per-draw values from
// drawConstants, and end a frame in present(), which closes the scene they opened. Each opens a
// BenchDevice of its own and compiles its shaders before the loop, so compilation is not timed.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kDraws = 1000;
constexpr int kPasses = 4;

struct Vertex {
    float x, y, z;
};
const Vertex kQuad[4] = {{-1, 1, 0.5f}, {-1 + 24.0f / kWidth, 1, 0.5f}, {-1, 1 - 24.0f / kHeight, 0.5f},
                         {-1 + 24.0f / kWidth, 1 - 24.0f / kHeight, 0.5f}};

// Pass p scales the colour by p + 1, so each pass has a pixel shader of its own.
std::string effectSource() {
    std::string fx =
        "float4 Offset;\nfloat4 Colour;\n"
        "float4 VS(float4 p : POSITION) : POSITION { return p + Offset; }\n"
        "float4 PS(uniform float scale) : COLOR { return Colour * scale; }\n"
        "technique Switching {\n";
    for (int p = 0; p < kPasses; ++p) {
        // Pass 1, for example, blends and scales by 2.0. The number is a literal argument to PS,
        // so each compile yields a shader with its scale built in. Odd passes add to the target;
        // as the quads do not overlap and the target is cleared to 0, the sum equals a plain
        // write.
        fx += "  pass P" + std::to_string(p) + " { AlphaBlendEnable = " + (p % 2 ? "TRUE" : "FALSE") +
              "; SrcBlend = One; DestBlend = One; VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(" +
              std::to_string(p + 1) + ".0); }\n";
    }
    return fx + "}\n";
}

void drawConstants(int i, D3DXVECTOR4& offset, D3DXVECTOR4& colour) {
    // Draw 41 is column 1, row 1: offset (0.05, -0.08), that is 16 pixels right and 19.2 down. Its
    // colour is 6/7, 1/5, 2/3, and its pass 41 % 4 = 1.
    offset = D3DXVECTOR4(float(i % 40) * (2.0f / 40.0f), -float(i / 40 % 25) * (2.0f / 25.0f), 0, 0);
    colour = D3DXVECTOR4(float(i % 7) / 7.0f, float(i % 5) / 5.0f, float(i % 3) / 3.0f, 1.0f);
}

void present(IDirect3DDevice9* device) {
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    D3DLOCKED_RECT locked;  // reading a pixel waits for the frame, as a finished frame must
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // The volatile read cannot be removed by the compiler.
    benchmark::DoNotOptimize(*static_cast<volatile DWORD*>(locked.pBits));
    back->UnlockRect();
    back->Release();
}

void EffectPasses(benchmark::State& state) {
    BenchDevice bench(kWidth, kHeight);
    IDirect3DDevice9* device = bench.device;
    std::string fx = effectSource();
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXCreateEffect(device, fx.c_str(), UINT(fx.size()), nullptr, nullptr, 0, nullptr, &effect, &errors))) {
        state.SkipWithError(errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no effect");
        return;
    }
    // Looked up once, so the loop sets parameters by handle and not by name.
    D3DXHANDLE offset = effect->GetParameterByName(nullptr, "Offset"), colour = effect->GetParameterByName(nullptr, "Colour");
    device->SetFVF(D3DFVF_XYZ);
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        UINT passes = 0;
        // With this flag the effect neither saves nor restores device state, so what the last pass
        // set stays in force after End.
        effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        for (int i = 0; i < kDraws; ++i) {
            D3DXVECTOR4 o, c;
            drawConstants(i, o, c);
            // BeginPass sends the current parameter values with the pass. Set after it, they would
            // need CommitChanges before the draw.
            effect->SetVector(offset, &o);
            effect->SetVector(colour, &c);
            effect->BeginPass(UINT(i % kPasses));
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
            effect->EndPass();
        }
        effect->End();
        present(device);
    }
    state.counters["draws/s"] = benchmark::Counter(double(kDraws) * state.iterations(), benchmark::Counter::kIsRate);
    effect->Release();
}

void DirectShaders(benchmark::State& state) {
    BenchDevice bench(kWidth, kHeight);
    IDirect3DDevice9* device = bench.device;
    const char* vsSource = "float4 Offset;\nfloat4 main(float4 p : POSITION) : POSITION { return p + Offset; }\n";
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps[kPasses] = {};
    ID3DXConstantTable *vsTable = nullptr, *psTable[kPasses] = {};
    ID3DXBuffer* code = nullptr;
    D3DXCompileShader(vsSource, UINT(strlen(vsSource)), nullptr, nullptr, "main", "vs_2_0", 0, &code, nullptr, &vsTable);
    device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &vs);
    // The shader has been created, so its bytecode can go; code is reused for the next compile,
    // and without the release this buffer would be lost.
    code->Release();
    for (int p = 0; p < kPasses; ++p) {
        std::string psSource = "float4 Colour;\nfloat4 main() : COLOR { return Colour * " + std::to_string(p + 1) + ".0; }\n";
        D3DXCompileShader(psSource.c_str(), UINT(psSource.size()), nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr,
                          &psTable[p]);
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &ps[p]);
        code->Release();
    }
    device->SetFVF(D3DFVF_XYZ);
    // Set once, since the loop only turns blending on and off and never changes the factors or the
    // vertex shader.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetVertexShader(vs);
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        for (int i = 0; i < kDraws; ++i) {
            const int p = i % kPasses;
            D3DXVECTOR4 o, c;
            drawConstants(i, o, c);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, p % 2);
            device->SetPixelShader(ps[p]);
            // The name stands in for a handle here; the table finds its register and writes the
            // device's constant.
            vsTable->SetVector(device, "Offset", &o);
            psTable[p]->SetVector(device, "Colour", &c);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
        }
        present(device);
    }
    state.counters["draws/s"] = benchmark::Counter(double(kDraws) * state.iterations(), benchmark::Counter::kIsRate);
    // Unbound and released while the device still exists: bench was declared first, so it is
    // destroyed last.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vs->Release();
    vsTable->Release();
    for (int p = 0; p < kPasses; ++p) {
        ps[p]->Release();
        psTable[p]->Release();
    }
}

}  // namespace

BENCHMARK(EffectPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectShaders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
