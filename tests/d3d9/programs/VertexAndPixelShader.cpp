// Vertex and pixel shader: a quad turning on the screen, transformed and
// tinted by a vs_2_0 vertex shader and coloured by a ps_2_0 pixel shader,
// both created from precompiled bytecode as shipped in a header.
//
// The program checks its last frame itself: the centre has the colour the two
// shaders' constants give, the edge of the quad's inner circle too, and the
// corners keep the clear colour.
#include <windows.h>
#include <d3d9.h>

#include <math.h>
#include <stdio.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXSHADER9 g_pVertexShader = NULL;
LPDIRECT3DPIXELSHADER9 g_pPixelShader = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 4;

struct CUSTOMVERTEX {
    FLOAT x, y, z;
    DWORD color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE)

// vs_2_0
// dcl_position v0
// dcl_color v1
// m4x4 oPos, v0, c0      ; c0..c3: the transposed world * view * projection
// mul oD0, v1, c4        ; c4: tint
const DWORD g_vs20[] = {
    0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x0200001F, 0x8000000A, 0x900F0001, 0x03000014,
    0xC00F0000, 0x90E40000, 0xA0E40000, 0x03000005, 0xD00F0000, 0x90E40001, 0xA0E40004, 0x0000FFFF,
};

// ps_2_0
// dcl v0
// mul r0, v0, c0         ; c0: filter
// add r0, r0, c1         ; c1: glow
// mov oC0, r0
const DWORD g_ps20[] = {
    0xFFFF0200, 0x0200001F, 0x80000000, 0x900F0000, 0x03000005, 0x800F0000, 0x90E40000, 0xA0E40000,
    0x03000002, 0x800F0000, 0x80E40000, 0xA0E40001, 0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFF,
};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    D3DCAPS9 caps;
    g_pd3dDevice->GetDeviceCaps(&caps);
    if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0) || caps.PixelShaderVersion < D3DPS_VERSION(2, 0)) {
        printf("no shader model 2.0\n");
        return E_FAIL;
    }
    if (FAILED(g_pd3dDevice->CreateVertexShader(g_vs20, &g_pVertexShader))) return E_FAIL;
    if (FAILED(g_pd3dDevice->CreatePixelShader(g_ps20, &g_pPixelShader))) return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    return S_OK;
}

// Turns by angle about z and halves: the quad's corners stay inside the screen.
void SetTransformConstants(float angle) {
    float c = cosf(angle) * 0.5f, s = sinf(angle) * 0.5f;
    // Rows of the transposed matrix: what m4x4 dots the position with.
    float matrix[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1};
    g_pd3dDevice->SetVertexShaderConstantF(0, matrix, 4);
    float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    g_pd3dDevice->SetVertexShaderConstantF(4, tint, 1);
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pd3dDevice->SetVertexShader(g_pVertexShader);
        g_pd3dDevice->SetPixelShader(g_pPixelShader);
        SetTransformConstants(0.3f * frame);
        float filter[4] = {0.5f, 1.0f, 1.0f, 1.0f}, glow[4] = {0.0f, 0.0f, 0.25f, 0.0f};
        g_pd3dDevice->SetPixelShaderConstantF(0, filter, 1);
        g_pd3dDevice->SetPixelShaderConstantF(1, glow, 1);
        CUSTOMVERTEX quad[4] = {{-1.0f, 1.0f, 0.0f, 0xffffffff},
                                {1.0f, 1.0f, 0.0f, 0xffffffff},
                                {-1.0f, -1.0f, 0.0f, 0xffffffff},
                                {1.0f, -1.0f, 0.0f, 0xffffffff}};
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->SetVertexShader(NULL);
        g_pd3dDevice->SetPixelShader(NULL);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

DWORD PixelAt(const D3DLOCKED_RECT& rect, UINT x, UINT y) {
    return ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff;
}

bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff);
        if (d < -2 || d > 2) return false;
    }
    return true;
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // White * tint (1, .5, .25) * filter (.5, 1, 1) + glow (0, 0, .25): a mid grey.
    const DWORD shaded = 0x808080, clear = 0x000040;
    struct Probe {
        UINT x, y;
        DWORD expected;
    } probes[] = {{WIDTH / 2, HEIGHT / 2, shaded}, {WIDTH / 2 + 12, HEIGHT / 2, shaded},
                  {WIDTH / 2, HEIGHT / 2 - 12, shaded}, {1, 1, clear}, {WIDTH - 2, HEIGHT - 2, clear}};
    int failures = 0;
    for (const Probe& probe : probes) {
        DWORD actual = PixelAt(rect, probe.x, probe.y);
        if (!Near(actual, probe.expected)) {
            printf("pixel %u,%u: %06lx, expected %06lx\n", probe.x, probe.y, (unsigned long)actual,
                   (unsigned long)probe.expected);
            failures++;
        }
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pPixelShader != NULL) g_pPixelShader->Release();
    if (g_pVertexShader != NULL) g_pVertexShader->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Shaders", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Shaders", "Vertex and pixel shader", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL,
                             NULL, wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device or its shaders could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
