// D3DX against what it stands on, in one run:
// - 10 000 textured, blended 8 x 8 sprites a 640 x 480 frame through
//   ID3DXSprite, against the same quads drawn one DrawPrimitiveUP each (the
//   device's own quad path), each frame presented and finished;
// - a screen of text (24 lines of 60 characters) a frame through ID3DXFont;
// - a 1024 x 1024 DXT1 .dds with its mip chain, and a .x grid of 20 000
//   triangles, loaded through D3DX against reading the same file's bytes.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "d3dx9.h"

namespace {

// Times sprites, text and file loading through D3DX, with plainer work beside the sprites and the
// loads as a yardstick. The two sprite benchmarks draw one list from places() with the same kind
// of texture; the load benchmarks and BM_RawRead get their paths from ddsFile() and xFile(), which
// write the file on the first call and afterwards just return its name. One device serves them, so
// state set by a benchmark can outlast it. main runs the registered benchmarks and then cleans up
// the files.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprites = 10000;

BenchDevice& shared() {
    static BenchDevice device(kWidth, kHeight);
    return device;
}

struct Place {
    float x, y;
    D3DCOLOR colour;
};

// Built once from a fixed seed, so both sprite benchmarks, in every run, draw the same places.
const std::vector<Place>& places() {
    static const std::vector<Place> all = [] {
        std::vector<Place> p;
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kSprites; ++i) {
            // x is at most 631 and y at most 471, so an 8 x 8 sprite stays on screen. Alpha is
            // fixed at 0x80, about half. The braces guarantee left-to-right evaluation, so the
            // three next() calls fill the fields in a fixed order.
            p.push_back({float(next() % (kWidth - 8)), float(next() % (kHeight - 8)), 0x80000000u | (next() & 0xffffff)});
        }
        return p;
    }();
    return all;
}

// The caller must release the result. It has a single level, with red following u, green following
// v and alpha 1 everywhere, so transparency comes from the sprite's colour alone.
IDirect3DTexture9* spriteTexture(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DXFillTexture(
        texture,
        [](D3DXVECTOR4* out, const D3DXVECTOR2* c, const D3DXVECTOR2*, LPVOID) { *out = D3DXVECTOR4(c->x, c->y, 1, 1); },
        nullptr);
    return texture;
}

void endFrame(IDirect3DDevice9* device) {
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();
}

void BM_SpriteBatch(benchmark::State& state) {
    IDirect3DDevice9* device = shared().device;
    IDirect3DTexture9* texture = spriteTexture(device);
    ID3DXSprite* sprite = nullptr;
    D3DXCreateSprite(device, &sprite);
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
        sprite->Begin(D3DXSPRITE_ALPHABLEND);
        for (const Place& p : places()) {
            const D3DXVECTOR3 at(p.x, p.y, 0);
            sprite->Draw(texture, nullptr, nullptr, &at, p.colour);
        }
        // Flushes what is still batched, so it has to come before the scene ends.
        sprite->End();
        endFrame(device);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    sprite->Release();
    texture->Release();
}

void BM_DeviceQuads(benchmark::State& state) {
    // Field order follows the FVF below: transformed position with rhw, diffuse, then one texture
    // coordinate pair, 28 bytes in all.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    IDirect3DDevice9* device = shared().device;
    IDirect3DTexture9* texture = spriteTexture(device);
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTexture(0, texture);
        // The states the sprite sets, so both frames do the same work per pixel.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        // Stage 0 takes alpha from the texture alone by default. That is 1 here, so without the
        // modulate the quads would be opaque.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (const Place& p : places()) {
            // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift lines
            // texels up with pixels. For x = 100 the quad spans 99.5 to 107.5, and pixel 100
            // samples u = 0.5 / 8, the middle of the first texel.
            const float x = p.x - 0.5f, y = p.y - 0.5f;
            const Vertex quad[4] = {{x, y, 0, 1, p.colour, 0, 0},
                                    {x + 8, y, 0, 1, p.colour, 1, 0},
                                    {x, y + 8, 0, 1, p.colour, 0, 1},
                                    {x + 8, y + 8, 0, 1, p.colour, 1, 1}};
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        endFrame(device);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The device lives on after this benchmark, so the alpha test is turned off and the texture
    // unbound before its release.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTexture(0, nullptr);
    texture->Release();
}

void BM_FontScreen(benchmark::State& state) {
    IDirect3DDevice9* device = shared().device;
    ID3DXFont* font = nullptr;
    D3DXCreateFontA(device, 16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, "DejaVu Sans", &font);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 abcde";
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
        for (int row = 0; row < 24; ++row) {
            RECT rect{0, row * 20, kWidth, row * 20 + 20};
            font->DrawTextA(nullptr, line.c_str(), -1, &rect, DT_LEFT | DT_SINGLELINE, 0xffffffff);
        }
        endFrame(device);
    }
    // The line has 60 characters, so a frame counts 1440; 100 frames a second would show as 144
    // 000.
    state.counters["characters/s"] =
        benchmark::Counter(double(state.iterations()) * 24 * double(line.size()), benchmark::Counter::kIsRate);
    font->Release();
}

// ---- Files ----

std::string temporary(const char* name) { return std::string("/tmp/d3dx9_bench_") + std::to_string(getpid()) + name; }

const std::string& ddsFile() {
    static const std::string name = [] {
        std::string file = temporary(".dds");
        IDirect3DTexture9* texture = nullptr;
        // A level count of 0 asks for the full chain: 11 levels, from 1024 down to 1.
        D3DXCreateTexture(shared().device, 1024, 1024, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        // Runs for each texel of each level. Blue is a 64 x 64 checkerboard: at u = 0.02, v = 0.01
        // the cells are 1 and 0, whose xor is odd, so blue is 1.
        D3DXFillTexture(
            texture,
            [](D3DXVECTOR4* out, const D3DXVECTOR2* c, const D3DXVECTOR2*, LPVOID) {
                *out = D3DXVECTOR4(c->x, c->y, float((int(c->x * 64) ^ int(c->y * 64)) & 1), 1);
            },
            nullptr);
        // Through a DXT1 texture, so the file holds DXT1 levels.
        IDirect3DTexture9* compressed = nullptr;
        D3DXCreateTexture(shared().device, 1024, 1024, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &compressed);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            IDirect3DSurface9 *from = nullptr, *to = nullptr;
            texture->GetSurfaceLevel(level, &from);
            compressed->GetSurfaceLevel(level, &to);
            // Both textures have equal sizes at each level, so no filter is needed and only the
            // format changes.
            D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
            from->Release();
            to->Release();
        }
        D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_DDS, compressed, nullptr);
        compressed->Release();
        texture->Release();
        return file;
    }();
    return name;
}

const std::string& xFile() {
    static const std::string name = [] {
        std::string file = temporary(".x");
        constexpr int n = 100;  // 100 x 100 quads: 20 000 triangles
        std::string text = "xof 0302txt 0032\nMesh {\n" + std::to_string((n + 1) * (n + 1)) + ";\n";
        for (int y = 0; y <= n; ++y) {
            for (int x = 0; x <= n; ++x) {
                // Each coordinate closes with a semicolon of its own; commas separate the vertices
                // and another semicolon ends the list.
                text += std::to_string(x * 0.01) + ";" + std::to_string(y * 0.01) + ";0.0;" +
                        (x == n && y == n ? ";\n" : ",\n");
            }
        }
        text += std::to_string(n * n) + ";\n";
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // a is the quad's first corner in a grid of 101 vertices a row. For x = 2, y = 1
                // it is 103, and the face is 103, 204, 205, 104.
                const int a = y * (n + 1) + x;
                text += "4;" + std::to_string(a) + "," + std::to_string(a + n + 1) + "," + std::to_string(a + n + 2) +
                        "," + std::to_string(a + 1) + (x == n - 1 && y == n - 1 ? ";;\n" : ";,\n");
            }
        }
        text += "}\n";
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        return file;
    }();
    return name;
}

void readBytes(const std::string& name, std::vector<uint8_t>& bytes) {
    FILE* in = std::fopen(name.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    // Trims the buffer to what was actually read. Its capacity is kept, so repeated reads of one
    // file into the same vector do not allocate again.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
}

// Takes the path's function, not the path: registration runs before main, so this way the file and
// the device are not made until a benchmark runs.
void BM_RawRead(benchmark::State& state, const std::string& (*file)()) {
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        readBytes(file(), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LoadDds(benchmark::State& state) {
    const std::string& file = ddsFile();
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        // D3DX_FROM_FILE takes the stored number of levels and D3DFMT_UNKNOWN the stored format,
        // so the load neither builds mip levels nor recompresses.
        D3DXCreateTextureFromFileExA(shared().device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FROM_FILE, 0,
                                     D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                     &texture);
        if (texture == nullptr) {
            state.SkipWithError("the .dds did not load");
            break;
        }
        texture->Release();
    }
}

void BM_LoadX(benchmark::State& state) {
    const std::string& file = xFile();
    for (auto _ : state) {
        ID3DXMesh* mesh = nullptr;
        D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, shared().device, nullptr, nullptr, nullptr, nullptr, &mesh);
        if (mesh == nullptr) {
            state.SkipWithError("the .x did not load");
            break;
        }
        mesh->Release();
    }
}

BENCHMARK(BM_SpriteBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FontScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RawRead, dds, ddsFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RawRead, x, xFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadX)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Setting the variable to any value, even an empty one, keeps the .dds; the .x file is removed
    // either way.
    if (std::getenv("D3DX9_BENCH_KEEP") == nullptr) {
        std::remove(ddsFile().c_str());
    }
    std::remove(xFile().c_str());
    benchmark::Shutdown();
    return 0;
}
