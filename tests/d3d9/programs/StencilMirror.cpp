// StencilMirror: a red post standing on a mirror floor. The mirror is drawn
// into the stencil buffer first, the post's reflection is drawn only where
// the stencil says mirror, and the mirror's own blue tint is blended over it:
// the classic stencil mirror.
//
// The program checks its last frame itself: the post is red, its reflection
// shows through the tint inside the mirror, and where the reflection reaches
// past the mirror's near edge the stencil keeps it out.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 3;
const DWORD BACKGROUND = 0xff404040;

struct CUSTOMVERTEX {
    FLOAT x, y, z;
    DWORD color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE)

// The post (vertices 0..3) stands on the mirror (vertices 4..7), the floor
// plane y = -1, from z = 2 to z = 8.
const CUSTOMVERTEX g_Scene[8] = {
    {-0.5f, 1.0f, 4.0f, 0xffff0000},  {0.5f, 1.0f, 4.0f, 0xffff0000},
    {-0.5f, -1.0f, 4.0f, 0xffff0000}, {0.5f, -1.0f, 4.0f, 0xffff0000},
    {-2.0f, -1.0f, 8.0f, 0x800000ff}, {2.0f, -1.0f, 8.0f, 0x800000ff},
    {-2.0f, -1.0f, 2.0f, 0x800000ff}, {2.0f, -1.0f, 2.0f, 0x800000ff},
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
    D3DCAPS9 caps;
    if (FAILED(g_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) return E_FAIL;
    // The stencil operations this program uses, as a careful sample asks.
    if (!(caps.StencilCaps & D3DSTENCILCAPS_REPLACE) || !(caps.StencilCaps & D3DSTENCILCAPS_KEEP)) {
        printf("no stencil replace\n");
        return E_FAIL;
    }
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;  // the back buffer keeps the last frame for the check
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // 90 degrees high, square: a point at depth z and height y lands at y / z.
    D3DMATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.5f, 1, 0, 0, -50.0f / 99.5f, 0};
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
    return S_OK;
}

HRESULT InitGeometry() {
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(sizeof(g_Scene), D3DUSAGE_WRITEONLY, D3DFVF_CUSTOMVERTEX,
                                                D3DPOOL_MANAGED, &g_pVB, NULL)))
        return E_FAIL;
    VOID* pVertices;
    if (FAILED(g_pVB->Lock(0, sizeof(g_Scene), &pVertices, 0))) return E_FAIL;
    memcpy(pVertices, g_Scene, sizeof(g_Scene));
    g_pVB->Unlock();
    return S_OK;
}

VOID SetWorld(const D3DMATRIX& world) { g_pd3dDevice->SetTransform(D3DTS_WORLD, &world); }

VOID Render() {
    const D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Reflection in the plane y = -1: y' = -2 - y.
    const D3DMATRIX reflect = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1};
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, BACKGROUND, 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        SetWorld(identity);
        g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

        // The post.
        g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

        // The mirror into the stencil buffer only: 1 wherever it is seen.
        g_pd3dDevice->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILREF, 1);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILMASK, 0xffffffff);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILWRITEMASK, 0xffffffff);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        g_pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        g_pd3dDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
        g_pd3dDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
        g_pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);

        // The reflected post where the stencil holds 1; reflection turns its
        // triangles round, so the other side is culled.
        g_pd3dDevice->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        SetWorld(reflect);
        g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        g_pd3dDevice->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        SetWorld(identity);

        // The mirror's tint over everything it shows.
        g_pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        g_pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        g_pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
        g_pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

int Near(DWORD pixel, DWORD expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)((pixel >> shift) & 0xff) - (int)((expected >> shift) & 0xff);
        if (d < -3 || d > 3) return 0;
    }
    return 1;
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // The post covers rows 24..39 of columns 28..35; the mirror rows 36..47
    // (its near edge at z = 2); the reflection rows 40..55, cut at row 48.
    struct Probe {
        UINT x, y;
        DWORD expected;
        const char* what;
    } probes[] = {
        {32, 30, 0xff0000, "the post"},
        {32, 44, 0x7f0080, "the reflection through the tint"},
        {32, 52, BACKGROUND & 0xffffff, "below the mirror, where the reflection is kept out"},
        {10, 46, 0x2020a0, "the mirror with nothing reflected"},
        {10, 20, BACKGROUND & 0xffffff, "above the mirror"},
    };
    int failures = 0;
    for (size_t i = 0; i < sizeof probes / sizeof probes[0]; i++) {
        DWORD pixel = ((DWORD*)((BYTE*)rect.pBits + probes[i].y * rect.Pitch))[probes[i].x] & 0xffffff;
        if (!Near(pixel, probes[i].expected)) {
            printf("%s at (%u, %u): %06lx, expected %06lx\n", probes[i].what, probes[i].x, probes[i].y,
                   (unsigned long)pixel, (unsigned long)probes[i].expected);
            failures++;
        }
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pVB != NULL) g_pVB->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "StencilMirror", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("StencilMirror", "StencilMirror", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitGeometry())) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render();
        }
        result = CheckLastFrame();
    } else {
        printf("the device could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
