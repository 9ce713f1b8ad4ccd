// One Direct3D 9 program built two ways: for Linux against Tarvine's SDK
// (the platform library underneath) and for Windows with mingw-w64 against
// its own headers, run under Wine. It uses Win32 and Direct3D 9 names only,
// draws at 640 x 480 and syncs every frame with an event query after
// Present, so each frame's time is the whole of its work. Five scenes:
//   mesh      a static mesh of one million lit triangles from a vertex and an
//             index buffer, one DrawIndexedPrimitive
//   sprites   10 000 textured, blended sprites refilled into a dynamic vertex
//             buffer, 1 000 a lock: DISCARD, then NOOVERWRITE
//   switch    1 000 draws switching four vs_2_0/ps_2_0 pairs, constants per draw
//   up        2 000 DrawPrimitiveUP quads, textured and blended
//   pairs     a new shader pair each frame: create and first draw (50 pairs)
// The shaders are assembled bytecode, so neither side needs a compiler.
// Prints one line per scene: "scene NAME MEDIAN_MS [create MEDIAN_MS]".
// bench/wine/both-ways.sh runs both builds in turns and prints the table.
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../d3d9/SceneWork.h"

namespace {

using namespace bench_scene;

double nowMs() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&frequency);
    }
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void fail(const char* what) {
    std::fprintf(stderr, "both-ways: %s\n", what);
    std::exit(1);
}

LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Shader bytecode ----
// vs_2_0: dcl_position v0; add r0, v0, c0; mov oPos, r0; mul oD0, c1, c(2 + pair)
const DWORD kVertexShader[] = {0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x03000002, 0x800f0000,
                               0x90e40000, 0xa0e40000, 0x02000001, 0xc00f0000, 0x80e40000, 0x03000005,
                               0xd00f0000, 0xa0e40001, 0xa0e40002, 0x0000ffff};
const int kVertexPairRegister = 14;
// ps_2_0: dcl v0; mul r0, v0, c(pair); mov oC0, r0
const DWORD kPixelShader[] = {0xffff0200, 0x0200001f, 0x80000000, 0x900f0000, 0x03000005, 0x800f0000,
                              0x90e40000, 0xa0e40000, 0x02000001, 0x800f0800, 0x80e40000, 0x0000ffff};
const int kPixelPairRegister = 7;
// vs_2_0: def c8, k...; dcl_position v0; add r0, v0, c0; mov oPos, r0; mul oD0, c1, c8
const DWORD kNewVertexShader[] = {0xfffe0200, 0x05000051, 0xa00f0008, 0x3e800000, 0x3f000000, 0x3f400000,
                                  0x3f800000, 0x0200001f, 0x80000000, 0x900f0000, 0x03000002, 0x800f0000,
                                  0x90e40000, 0xa0e40000, 0x02000001, 0xc00f0000, 0x80e40000, 0x03000005,
                                  0xd00f0000, 0xa0e40001, 0xa0e40008, 0x0000ffff};
// ps_2_0: def c8, k...; dcl v0; mul r0, v0, c8; mov oC0, r0
const DWORD kNewPixelShader[] = {0xffff0200, 0x05000051, 0xa00f0008, 0x3e800000, 0x3f000000, 0x3f400000,
                                 0x3f800000, 0x0200001f, 0x80000000, 0x900f0000, 0x03000005, 0x800f0000,
                                 0x90e40000, 0xa0e40008, 0x02000001, 0x800f0800, 0x80e40000, 0x0000ffff};
const int kDefFirstValue = 3;   // the def's x, in both new shaders

IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, int size) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(UINT(size), UINT(size), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr))) {
        fail("no texture");
    }
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < size; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < size; ++x) {
            row[x] = (DWORD(x * 256 / size) << 24) | (DWORD(y * 256 / size) << 8) | 0xff0000;
        }
    }
    texture->UnlockRect(0);
    return texture;
}

// A scene draws one frame's content between BeginScene and EndScene.
class Scene {
public:
    virtual ~Scene() {}
    virtual void draw(IDirect3DDevice9* device, int frame) = 0;
};

// ---- The lit mesh ----

class MeshScene : public Scene {
public:
    explicit MeshScene(IDirect3DDevice9* device) {
        if (FAILED(device->CreateVertexBuffer(kMeshVertices * sizeof(LitMeshVertex), D3DUSAGE_WRITEONLY, kLitMeshFvf,
                                              D3DPOOL_MANAGED, &vertices, nullptr)) ||
            FAILED(device->CreateIndexBuffer(kMeshTriangles * 3 * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                                             D3DPOOL_MANAGED, &indices, nullptr))) {
            fail("no mesh buffers");
        }
        void* data = nullptr;
        vertices->Lock(0, 0, &data, 0);
        writeLitMesh(static_cast<LitMeshVertex*>(data));
        vertices->Unlock();
        indices->Lock(0, 0, &data, 0);
        writeMeshIndices(static_cast<unsigned*>(data));
        indices->Unlock();
    }
    ~MeshScene() {
        vertices->Release();
        indices->Release();
    }
    void draw(IDirect3DDevice9* device, int) override {
        setMeshStates(device, true);
        device->SetFVF(kLitMeshFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(LitMeshVertex));
        device->SetIndices(indices);
        if (FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kMeshVertices, 0, kMeshTriangles))) {
            fail("the mesh draw was refused");
        }
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

private:
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

// ---- Dynamic sprites ----

const int kSprites = 10000;
const int kSpritesPerLock = 1000;

class SpriteScene : public Scene {
public:
    explicit SpriteScene(IDirect3DDevice9* device) {
        const UINT indexCount = kSpritesPerLock * 6;
        if (FAILED(device->CreateVertexBuffer(kSprites * 4 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                              kScreenVertexFvf, D3DPOOL_DEFAULT, &vertices, nullptr)) ||
            FAILED(device->CreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                             &indices, nullptr))) {
            fail("no sprite buffers");
        }
        void* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        WORD* index = static_cast<WORD*>(data);
        for (WORD s = 0; s < kSpritesPerLock; ++s) {
            const WORD corners[6] = {0, 1, 2, 2, 1, 3};
            for (WORD corner : corners) {
                *index++ = WORD(s * 4 + corner);
            }
        }
        indices->Unlock();
        texture = makeTexture(device, 16);
    }
    ~SpriteScene() {
        vertices->Release();
        indices->Release();
        texture->Release();
    }
    void draw(IDirect3DDevice9* device, int frame) override {
        setBlendedSpriteStates(device, texture);
        device->SetFVF(kScreenVertexFvf);
        device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
        device->SetIndices(indices);
        for (int first = 0; first < kSprites; first += kSpritesPerLock) {
            void* data = nullptr;
            const UINT size = kSpritesPerLock * 4 * sizeof(ScreenVertex);
            if (FAILED(vertices->Lock(UINT(first) * 4 * sizeof(ScreenVertex), size, &data,
                                      first == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE))) {
                fail("the sprite lock was refused");
            }
            ScreenVertex* sprite = static_cast<ScreenVertex*>(data);
            for (int i = 0; i < kSpritesPerLock; ++i) {
                writeSprite(sprite + i * 4, first + i, frame);
            }
            vertices->Unlock();
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, first * 4, 0, kSpritesPerLock * 4, 0, kSpritesPerLock * 2);
        }
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

private:
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DTexture9* texture = nullptr;
};

// ---- Shader switching ----

const int kPairs = 4;
const int kSwitchDraws = 1000;

class SwitchScene : public Scene {
public:
    explicit SwitchScene(IDirect3DDevice9* device) {
        for (int p = 0; p < kPairs; ++p) {
            DWORD vertexCode[sizeof kVertexShader / sizeof(DWORD)], pixelCode[sizeof kPixelShader / sizeof(DWORD)];
            std::memcpy(vertexCode, kVertexShader, sizeof vertexCode);
            std::memcpy(pixelCode, kPixelShader, sizeof pixelCode);
            vertexCode[kVertexPairRegister] += DWORD(p);
            pixelCode[kPixelPairRegister] += DWORD(p);
            if (FAILED(device->CreateVertexShader(vertexCode, &vertex[p])) ||
                FAILED(device->CreatePixelShader(pixelCode, &pixel[p]))) {
                fail("the shaders were refused");
            }
        }
    }
    ~SwitchScene() {
        for (int p = 0; p < kPairs; ++p) {
            vertex[p]->Release();
            pixel[p]->Release();
        }
    }
    void draw(IDirect3DDevice9* device, int) override {
        const float scales[kPairs * 4] = {1, 1, 1, 1, 0.5f, 1, 1, 1, 1, 0.5f, 1, 1, 1, 1, 0.5f, 1};
        device->SetVertexShaderConstantF(2, scales, kPairs);
        device->SetPixelShaderConstantF(0, scales, kPairs);
        drawSwitchingQuads(device, vertex, pixel, kPairs, kSwitchDraws);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }

private:
    IDirect3DVertexShader9* vertex[kPairs] = {};
    IDirect3DPixelShader9* pixel[kPairs] = {};
};

// ---- DrawPrimitiveUP quads ----

const int kUpQuads = 2000;

class UpQuadScene : public Scene {
public:
    explicit UpQuadScene(IDirect3DDevice9* device) : texture(makeTexture(device, 32)) {
        DWORD seed = 12345;
        for (int i = 0; i < kUpQuads; ++i) {
            seed = seed * 1664525u + 1013904223u;
            float x = float(seed % (kWidth - 8)) - 0.5f;
            seed = seed * 1664525u + 1013904223u;
            float y = float(seed % (kHeight - 8)) - 0.5f;
            seed = seed * 1664525u + 1013904223u;
            D3DCOLOR colour = 0x80000000u | (seed & 0xffffff);
            ScreenVertex quad[4] = {{x, y, 0.5f, 1, colour, 0, 0},
                                    {x + 8, y, 0.5f, 1, colour, 1, 0},
                                    {x, y + 8, 0.5f, 1, colour, 0, 1},
                                    {x + 8, y + 8, 0.5f, 1, colour, 1, 1}};
            corners.insert(corners.end(), quad, quad + 4);
        }
    }
    ~UpQuadScene() { texture->Release(); }
    void draw(IDirect3DDevice9* device, int) override {
        setBlendedSpriteStates(device, texture);
        device->SetFVF(kScreenVertexFvf);
        for (int i = 0; i < kUpQuads; ++i) {
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &corners[size_t(i) * 4], sizeof(ScreenVertex));
        }
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

private:
    IDirect3DTexture9* texture;
    std::vector<ScreenVertex> corners;
};

// ---- New shader pairs ----

// Frame f creates a pair no frame made before (its def holds f) and draws
// with it once; the create calls are timed on their own too.
class NewPairScene : public Scene {
public:
    void draw(IDirect3DDevice9* device, int frame) override {
        DWORD vertexCode[sizeof kNewVertexShader / sizeof(DWORD)], pixelCode[sizeof kNewPixelShader / sizeof(DWORD)];
        std::memcpy(vertexCode, kNewVertexShader, sizeof vertexCode);
        std::memcpy(pixelCode, kNewPixelShader, sizeof pixelCode);
        const float value = 0.001f * float(frame + 1);
        std::memcpy(&vertexCode[kDefFirstValue], &value, sizeof value);
        std::memcpy(&pixelCode[kDefFirstValue], &value, sizeof value);
        IDirect3DVertexShader9* vertex = nullptr;
        IDirect3DPixelShader9* pixel = nullptr;
        const double start = nowMs();
        if (FAILED(device->CreateVertexShader(vertexCode, &vertex)) ||
            FAILED(device->CreatePixelShader(pixelCode, &pixel))) {
            fail("a new shader pair was refused");
        }
        createTimes.push_back(nowMs() - start);
        drawSwitchingQuads(device, &vertex, &pixel, 1, 1);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        vertex->Release();
        pixel->Release();
    }
    std::vector<double> createTimes;
};

// ---- The frame loop ----

struct Window {
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DQuery9* frameEnd = nullptr;

    Window() {
        WNDCLASSEXA description;
        std::memset(&description, 0, sizeof description);
        description.cbSize = sizeof description;
        description.lpfnWndProc = passOn;
        description.lpszClassName = "both_ways";
        RegisterClassExA(&description);
        RECT area = {0, 0, kWidth, kHeight};
        AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW, FALSE);
        window = CreateWindowExA(0, "both_ways", "both ways", WS_OVERLAPPEDWINDOW, 0, 0, area.right - area.left,
                                 area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters;
        std::memset(&parameters, 0, sizeof parameters);
        parameters.BackBufferWidth = kWidth;
        parameters.BackBufferHeight = kHeight;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (direct3d == nullptr ||
            FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device)) ||
            FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &frameEnd))) {
            fail("no device with event queries");
        }
    }
    ~Window() {
        frameEnd->Release();
        device->Release();
        direct3d->Release();
        DestroyWindow(window);
    }

    // One frame of the scene, presented and waited for; its milliseconds.
    double frame(Scene& scene, int number) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        const double start = nowMs();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        device->BeginScene();
        scene.draw(device, number);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        frameEnd->Issue(D3DISSUE_END);
        while (frameEnd->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
        }
        return nowMs() - start;
    }

    // The median of `frames` frames after `warmUp` untimed ones.
    double run(Scene& scene, int warmUp, int frames) {
        std::vector<double> times;
        for (int i = 0; i < warmUp + frames; ++i) {
            double ms = frame(scene, i);
            if (i >= warmUp) {
                times.push_back(ms);
            }
        }
        return median(times);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // An optional argument names the one scene to run.
    const char* only = argc > 1 ? argv[1] : nullptr;
    auto chosen = [only](const char* name) { return only == nullptr || std::strcmp(only, name) == 0; };
    Window window;
    IDirect3DDevice9* device = window.device;
    if (chosen("mesh")) {
        MeshScene scene(device);
        std::printf("scene mesh %.3f\n", window.run(scene, 3, 20));
    }
    if (chosen("sprites")) {
        SpriteScene scene(device);
        std::printf("scene sprites %.3f\n", window.run(scene, 10, 200));
    }
    if (chosen("switch")) {
        SwitchScene scene(device);
        std::printf("scene switch %.3f\n", window.run(scene, 10, 200));
    }
    if (chosen("up")) {
        UpQuadScene scene(device);
        std::printf("scene up %.3f\n", window.run(scene, 10, 200));
    }
    if (chosen("pairs")) {
        NewPairScene scene;
        // The first pair pays what any first shader pays; it is not counted.
        double ms = window.run(scene, 1, 50);
        scene.createTimes.erase(scene.createTimes.begin());
        std::printf("scene pairs %.3f create %.3f\n", ms, median(scene.createTimes));
    }
    std::fflush(stdout);
    return 0;
}
