// What a new vs_2_0 / ps_2_0 pair costs through the device: the two create
// calls, the first draw with them (the program is linked and the driver
// compiles its draw state there), and a second create of the same bytecode.
// Each round makes its own pairs (a def literal tells them apart) and the
// figures are milliseconds a pair, as minimum, median and maximum over the
// rounds.
//   SDL_VIDEODRIVER=offscreen build/bench/d3d9_shader_create_bench [ROUNDS [PAIRS]]
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchShaders.h"
#include "BenchWindow.h"
#include "Spread.h"

namespace {

using Clock = std::chrono::steady_clock;

// A typical pair: a transform, a texture coordinate and a colour from
// constants, a literal that makes each pair its own bytecode.
std::string vertexSource(int pair) {
    return "vs_2_0\ndef c10, " + std::to_string(pair) + ".0, 0.5, 0.25, 1.0\ndcl_position v0\ndcl_texcoord0 v1\n"
           "dp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\n"
           "mul r0, c4, c10\nmov oD0, r0\nmov oT0, v1\n";
}
std::string pixelSource(int pair) {
    return "ps_2_0\ndef c10, " + std::to_string(pair) + ".0, 0.5, 0.25, 1.0\ndcl v0\ndcl t0.xy\ndcl_2d s0\n"
           "texld r0, t0, s0\nmul r0, r0, v0\nmad r0, r0, c0, c10\nmov oC0, r0\n";
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Pair {
    IDirect3DVertexShader9* vertex = nullptr;
    IDirect3DPixelShader9* pixel = nullptr;
    void release() {
        if (vertex != nullptr) vertex->Release();
        if (pixel != nullptr) pixel->Release();
        *this = Pair{};
    }
};

Pair create(IDirect3DDevice9* device, const std::vector<DWORD>& vs, const std::vector<DWORD>& ps) {
    Pair pair;
    if (FAILED(device->CreateVertexShader(vs.data(), &pair.vertex)) ||
        FAILED(device->CreatePixelShader(ps.data(), &pair.pixel))) {
        std::fprintf(stderr, "the device refuses the bench shaders\n");
        std::exit(1);
    }
    return pair;
}

struct Vertex {
    float x, y, z, u, v;
};
const Vertex kQuad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};

void draw(IDirect3DDevice9* device, const Pair& pair) {
    device->BeginScene();
    device->SetVertexShader(pair.vertex);
    device->SetPixelShader(pair.pixel);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
    device->EndScene();
    glFinish();
}

void print(const char* name, const std::vector<double>& values) {
    bench::Spread spread = bench::spreadOf(values);
    std::printf("%-34s min %.4f  median %.4f  max %.4f ms a pair\n", name, spread.minimum, spread.median,
                spread.maximum);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 50;
    BenchDevice bench(64, 64);
    IDirect3DDevice9* device = bench.device;
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    draw(device, Pair{});   // the fixed-function path's first draw is not the pairs'

    std::vector<double> creates, firstDraws, sums, recreates;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<DWORD>> vs, ps;
        for (int p = 0; p < pairs; ++p) {
            vs.push_back(assembled(vertexSource(round * pairs + p)));
            ps.push_back(assembled(pixelSource(round * pairs + p)));
        }
        std::vector<Pair> made(pairs);
        double createMs = 0.0, drawMs = 0.0, recreateMs = 0.0;
        for (int p = 0; p < pairs; ++p) {
            Clock::time_point start = Clock::now();
            made[p] = create(device, vs[p], ps[p]);
            createMs += millisecondsSince(start);
            start = Clock::now();
            draw(device, made[p]);
            drawMs += millisecondsSince(start);
        }
        for (int p = 0; p < pairs; ++p) {
            Clock::time_point start = Clock::now();
            Pair again = create(device, vs[p], ps[p]);
            recreateMs += millisecondsSince(start);
            again.release();
        }
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (Pair& pair : made) pair.release();
        creates.push_back(createMs / pairs);
        firstDraws.push_back(drawMs / pairs);
        sums.push_back((createMs + drawMs) / pairs);
        recreates.push_back(recreateMs / pairs);
    }
    std::printf("%d rounds of %d new vs_2_0/ps_2_0 pairs\n", rounds, pairs);
    print("create (both calls)", creates);
    print("first draw", firstDraws);
    print("create + first draw", sums);
    print("create again, same bytecode", recreates);
    texture->Release();
    return 0;
}
