// Bump-mapped surface: a ps_1_1 pixel shader perturbs the lookup into an
// environment map with texbem, the (du, dv) offsets coming from a V8U8 bump
// map and the 2x2 bump matrix from the texture stage states. The bump
// strength grows over the frames, as a fade-in would; both shaders are
// assembled from source at start-up with D3DXAssembleShader.
//
// The program checks its last frame itself: where the bump map is flat the
// environment shows unmoved, where it slopes the environment is shifted by
// the matrix times the slope (a quarter of the map at full strength).
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>

// Opens a small window, draws the same textured quad for a fixed number of frames and turns the
// pixels it reads back into the process exit code. Direct3D objects live in globals: InitD3D fills
// them, Render and CheckLastFrame use them, and Cleanup releases whatever was made, even after a
// start-up that stopped halfway. InitD3D must succeed before either of the middle two runs. The
// expected colours hold only for the state Render leaves on its final call, so drawing and
// checking depend on the same texture layout, bump scale and frame count.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXSHADER9 g_pVertexShader = NULL;
LPDIRECT3DPIXELSHADER9 g_pPixelShader = NULL;
LPDIRECT3DTEXTURE9 g_pBumpMap = NULL;
LPDIRECT3DTEXTURE9 g_pEnvMap = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
// Must be at least 2, because Render divides by FRAMES - 1 to get the bump strength.
const int FRAMES = 5;

// The member order has to match D3DFVF_CUSTOMVERTEX, position first and then one texture
// coordinate pair; sizeof of this struct is also the stride of the draw call.
struct CUSTOMVERTEX {
    FLOAT x, y, z;
    FLOAT u, v;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_TEX1)

// SetTextureStageState takes a DWORD, so a float goes in as its bit pattern: 1.0f becomes
// 0x3f800000, where a plain cast would give 1.
inline DWORD F2DW(FLOAT f) { return *((DWORD*)&f); }

// Positions pass through untransformed, so the quad must already be in clip space. Both texture
// coordinate sets are the same, so a pixel reads its bump offset and its environment colour from
// the same (u, v).
const char g_strVertexShader[] =
    "vs_1_1\n"
    "dcl_position v0\n"
    "dcl_texcoord0 v1\n"
    "mov oPos, v0\n"
    "mov oT0, v1\n"  // bump map coordinates
    "mov oT1, v1\n"; // environment coordinates

// The order matters: texbem needs t0 already sampled, and it takes the matrix from the stage of
// its destination, t1, which is why Render sets the matrix on stage 1.
const char g_strPixelShader[] =
    "ps_1_1\n"
    "tex t0\n"          // (du, dv)
    "texbem t1, t0\n"   // environment at (u, v) + BUMPENVMAT * (du, dv)
    "mov r0, t1\n";

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

HRESULT AssembleShaders() {
    LPD3DXBUFFER pCode = NULL, pErrors = NULL;
    // The length leaves out the string's terminating zero, hence sizeof - 1.
    if (FAILED(D3DXAssembleShader(g_strVertexShader, sizeof(g_strVertexShader) - 1, NULL, NULL, 0, &pCode, &pErrors))) {
        if (pErrors) printf("%s\n", (const char*)pErrors->GetBufferPointer());
        return E_FAIL;
    }
    // The result is kept in hr so that the code buffer is released on success and failure alike
    // before returning; pCode is then free for the second shader.
    HRESULT hr = g_pd3dDevice->CreateVertexShader((const DWORD*)pCode->GetBufferPointer(), &g_pVertexShader);
    pCode->Release();
    if (FAILED(hr)) return hr;
    if (FAILED(D3DXAssembleShader(g_strPixelShader, sizeof(g_strPixelShader) - 1, NULL, NULL, 0, &pCode, &pErrors))) {
        if (pErrors) printf("%s\n", (const char*)pErrors->GetBufferPointer());
        return E_FAIL;
    }
    hr = g_pd3dDevice->CreatePixelShader((const DWORD*)pCode->GetBufferPointer(), &g_pPixelShader);
    pCode->Release();
    return hr;
}

// The bump map: flat on the right half, sloping by du = 0.25 on the left.
HRESULT CreateBumpMap() {
    if (FAILED(g_pd3dDevice->CreateTexture(8, 8, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &g_pBumpMap, NULL)))
        return E_FAIL;
    D3DLOCKED_RECT rect;
    if (FAILED(g_pBumpMap->LockRect(0, &rect, NULL, 0))) return E_FAIL;
    for (UINT y = 0; y < 8; y++) {
        // Rows are stepped by Pitch, which may be larger than the 16 bytes that 8 texels of 2
        // bytes take.
        BYTE* row = (BYTE*)rect.pBits + y * rect.Pitch;
        for (UINT x = 0; x < 8; x++) {
            // V8U8 stores signed bytes scaled by 127, so 32 reads as about 0.252. That is slightly
            // over a quarter, enough to move a lookup by one of the four environment bands.
            row[x * 2 + 0] = (BYTE)(CHAR)(x < 4 ? 32 : 0);  // du
            row[x * 2 + 1] = 0;                               // dv
        }
    }
    g_pBumpMap->UnlockRect(0);
    return S_OK;
}

// The environment: four vertical bands, red, green, blue, white.
HRESULT CreateEnvMap() {
    if (FAILED(g_pd3dDevice->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pEnvMap, NULL)))
        return E_FAIL;
    D3DLOCKED_RECT rect;
    if (FAILED(g_pEnvMap->LockRect(0, &rect, NULL, 0))) return E_FAIL;
    // The texture is one row high, so Pitch isn't needed here.
    DWORD* texels = (DWORD*)rect.pBits;
    texels[0] = 0xffff0000;
    texels[1] = 0xff00ff00;
    texels[2] = 0xff0000ff;
    texels[3] = 0xffffffff;
    g_pEnvMap->UnlockRect(0);
    return S_OK;
}

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    // Zeroed fields count too: no multisampling, which a lockable back buffer can't have, and no
    // automatic depth buffer.
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    // Without this flag the LockRect in CheckLastFrame would fail.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    D3DCAPS9 caps;
    g_pd3dDevice->GetDeviceCaps(&caps);
    // Checked before the shaders are created, so an adapter without ps_1_1 gets its own message.
    if (caps.PixelShaderVersion < D3DPS_VERSION(1, 1)) {
        printf("no pixel shader 1.1\n");
        return E_FAIL;
    }
    if (FAILED(AssembleShaders())) return E_FAIL;
    if (FAILED(CreateBumpMap()) || FAILED(CreateEnvMap())) return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The device has no depth buffer, and the single quad needs no depth test.
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    for (DWORD stage = 0; stage < 2; stage++) {
        // Point sampling keeps the band edges and the step in the bump map sharp, so pixels can be
        // compared for exact equality; linear filtering would blend neighbouring colours.
        g_pd3dDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        g_pd3dDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        g_pd3dDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        g_pd3dDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    return S_OK;
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        // The bump strength fades in to 1 at the last frame.
        FLOAT strength = (FLOAT)frame / (FRAMES - 1);
        // The matrix is strength times the identity, so u moves by strength * du and v by strength
        // * dv. With 5 frames the strength runs 0, 0.25, 0.5, 0.75, 1.
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT00, F2DW(strength));
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT01, F2DW(0.0f));
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT10, F2DW(0.0f));
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT11, F2DW(strength));
        g_pd3dDevice->SetTexture(0, g_pBumpMap);
        g_pd3dDevice->SetTexture(1, g_pEnvMap);
        g_pd3dDevice->SetVertexShader(g_pVertexShader);
        g_pd3dDevice->SetPixelShader(g_pPixelShader);
        // With Direct3D 9 pixel centres at whole coordinates, pixel x gets u = x / WIDTH exactly:
        // pixel 8 of 64 has u = 1/8, the middle of the first band.
        CUSTOMVERTEX quad[4] = {{-1.0f, 1.0f, 0.5f, 0.0f, 0.0f},
                                {1.0f, 1.0f, 0.5f, 1.0f, 0.0f},
                                {-1.0f, -1.0f, 0.5f, 0.0f, 1.0f},
                                {1.0f, -1.0f, 0.5f, 1.0f, 1.0f}};
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CUSTOMVERTEX));
        // Bindings are dropped after the draw and set again on the next call, so no frame relies
        // on what the previous one left bound.
        g_pd3dDevice->SetVertexShader(NULL);
        g_pd3dDevice->SetPixelShader(NULL);
        g_pd3dDevice->SetTexture(0, NULL);
        g_pd3dDevice->SetTexture(1, NULL);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Masks off the top byte, which X8R8G8B8 leaves undefined, so expected colours are written without
// alpha.
DWORD PixelAt(const D3DLOCKED_RECT& rect, UINT x, UINT y) {
    return ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff;
}

// Returns 0 when all probes match, 1 or 2 when the back buffer can't be fetched or locked, and 3
// on a wrong colour. Unshifted, the two left probes would show red and green instead of green and
// blue, so a lookup that ignores the bump map is caught.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // u = 1/8 + 1/4 lands in the green band, 3/8 + 1/4 in blue; the flat
    // right half keeps its own bands, blue and white.
    struct Probe {
        UINT x, y;
        DWORD expected;
    } probes[] = {{WIDTH / 8, HEIGHT / 2, 0x00ff00}, {3 * WIDTH / 8, HEIGHT / 2, 0x0000ff},
                  {5 * WIDTH / 8, HEIGHT / 2, 0x0000ff}, {7 * WIDTH / 8, HEIGHT / 4, 0xffffff}};
    int failures = 0;
    for (const Probe& probe : probes) {
        DWORD actual = PixelAt(rect, probe.x, probe.y);
        if (actual != probe.expected) {
            printf("pixel %u,%u: %06lx, expected %06lx\n", probe.x, probe.y, (unsigned long)actual,
                   (unsigned long)probe.expected);
            // Counting instead of returning at once lets every mismatch be printed and the surface
            // be unlocked and released.
            failures++;
        }
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    // Each pointer is tested because InitD3D can fail at any step. Resources go before the device,
    // and the device before the Direct3D object that made it.
    if (g_pEnvMap != NULL) g_pEnvMap->Release();
    if (g_pBumpMap != NULL) g_pBumpMap->Release();
    if (g_pPixelShader != NULL) g_pPixelShader->Release();
    if (g_pVertexShader != NULL) g_pVertexShader->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "BumpMap", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("BumpMap", "Bump-mapped surface", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    // Stays 1 if initialisation fails, so the exit code is nonzero without any frame drawn.
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            // PeekMessage doesn't wait, so an empty queue never holds up the next frame.
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device, its shaders or its textures could not be made\n");
    }
    // Runs on both paths, while the window the device was created for still exists.
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
