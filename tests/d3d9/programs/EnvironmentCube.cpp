// Cube-mapped environment: two panels, each turned by its own entry of a
// palette of rotations kept in the vertex shader constants, reflect the eye
// ray into a cube map. The vs_2_0 vertex shader picks the palette entry with
// relative addressing (mova a0.x from the vertex's blend index, then
// c[a0.x + n]), one entry sitting at the far end of the constant file; the
// ps_2_0 pixel shader samples the cube. The panels turn to 45 degrees over
// the frames. Shaders are precompiled bytecode, as shipped in a header.
//
// The program checks its last frame itself: the left panel, turned one way,
// reflects the -X face, the right panel, turned the other way, the +X face.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <math.h>
#include <stdio.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXSHADER9 g_pVertexShader = NULL;
LPDIRECT3DPIXELSHADER9 g_pPixelShader = NULL;
LPDIRECT3DVERTEXDECLARATION9 g_pDecl = NULL;
LPDIRECT3DCUBETEXTURE9 g_pCubeMap = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 4;
// Where each panel's rotation starts in the constants (three rows each).
const UINT PALETTE_LEFT = 8;
const UINT PALETTE_RIGHT = 240;

struct PANELVERTEX {
    FLOAT x, y, z;
    FLOAT nx, ny, nz;
    FLOAT palette;  // first constant register of the panel's rotation
};

D3DVERTEXELEMENT9 g_decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    D3DDECL_END()};

// vs_2_0
// dcl_position v0
// dcl_normal v1
// dcl_blendindices v2
// mova a0.x, v2.x
// dp3 r0.x, v1, c[a0.x + 0]     ; the normal turned by the palette entry
// dp3 r0.y, v1, c[a0.x + 1]
// dp3 r0.z, v1, c[a0.x + 2]
// dp3 r1.x, r0, c4              ; c4: the eye ray
// add r1.x, r1.x, r1.x
// mad oT0.xyz, -r1.x, r0, c4    ; its reflection
// m4x4 oPos, v0, c0             ; c0..c3: the transposed view-projection
const DWORD g_vs20[] = {
    0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000, 0x0200001F, 0x80000003, 0x900F0001, 0x0200001F,
    0x80000002, 0x900F0002, 0x0200002E, 0xB0010000, 0x90000002, 0x04000008, 0x80010000, 0x90E40001,
    0xA0E42000, 0xB0000000, 0x04000008, 0x80020000, 0x90E40001, 0xA0E42001, 0xB0000000, 0x04000008,
    0x80040000, 0x90E40001, 0xA0E42002, 0xB0000000, 0x03000008, 0x80010001, 0x80E40000, 0xA0E40004,
    0x03000002, 0x80010001, 0x80000001, 0x80000001, 0x04000004, 0xE0070000, 0x81000001, 0x80E40000,
    0xA0E40004, 0x03000014, 0xC00F0000, 0x90E40000, 0xA0E40000, 0x0000FFFF,
};

// ps_2_0
// dcl t0.xyz
// dcl_cube s0
// texld r0, t0, s0
// mov oC0, r0
const DWORD g_ps20[] = {
    0xFFFF0200, 0x0200001F, 0x80000000, 0xB0070000, 0x0200001F, 0x98000000, 0xA00F0800, 0x03000042,
    0x800F0000, 0xB0E40000, 0xA0E40800, 0x02000001, 0x800F0800, 0x80E40000, 0x0000FFFF,
};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// One colour per face: +X red, -X green, +Y blue, -Y yellow, +Z magenta, -Z cyan.
HRESULT CreateCubeMap() {
    if (FAILED(g_pd3dDevice->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pCubeMap, NULL)))
        return E_FAIL;
    const DWORD colours[6] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff, 0xff00ffff};
    for (int face = 0; face < 6; face++) {
        D3DLOCKED_RECT rect;
        if (FAILED(g_pCubeMap->LockRect((D3DCUBEMAP_FACES)face, 0, &rect, NULL, 0))) return E_FAIL;
        for (UINT y = 0; y < 4; y++) {
            DWORD* row = (DWORD*)((BYTE*)rect.pBits + y * rect.Pitch);
            for (UINT x = 0; x < 4; x++) row[x] = colours[face];
        }
        g_pCubeMap->UnlockRect((D3DCUBEMAP_FACES)face, 0);
    }
    return S_OK;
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
    if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0) || caps.PixelShaderVersion < D3DPS_VERSION(2, 0) ||
        caps.MaxVertexShaderConst < PALETTE_RIGHT + 3) {
        printf("no shader model 2.0 with %u constants\n", PALETTE_RIGHT + 3);
        return E_FAIL;
    }
    if (FAILED(g_pd3dDevice->CreateVertexShader(g_vs20, &g_pVertexShader))) return E_FAIL;
    if (FAILED(g_pd3dDevice->CreatePixelShader(g_ps20, &g_pPixelShader))) return E_FAIL;
    if (FAILED(g_pd3dDevice->CreateVertexDeclaration(g_decl, &g_pDecl))) return E_FAIL;
    if (FAILED(CreateCubeMap())) return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    return S_OK;
}

// Rows of a turn by angle about y, for dp3 against the normal.
void SetPaletteEntry(UINT reg, float angle) {
    float c = cosf(angle), s = sinf(angle);
    float rows[12] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
    g_pd3dDevice->SetVertexShaderConstantF(reg, rows, 3);
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        D3DXMATRIX viewProj, transposed;
        D3DXMatrixIdentity(&viewProj);
        D3DXMatrixTranspose(&transposed, &viewProj);
        g_pd3dDevice->SetVertexShaderConstantF(0, (float*)&transposed, 4);
        float eye[4] = {0, 0, 1, 0};
        g_pd3dDevice->SetVertexShaderConstantF(4, eye, 1);
        float angle = (D3DX_PI / 4) * frame / (FRAMES - 1);
        SetPaletteEntry(PALETTE_LEFT, angle);
        SetPaletteEntry(PALETTE_RIGHT, -angle);

        g_pd3dDevice->SetVertexShader(g_pVertexShader);
        g_pd3dDevice->SetPixelShader(g_pPixelShader);
        g_pd3dDevice->SetVertexDeclaration(g_pDecl);
        g_pd3dDevice->SetTexture(0, g_pCubeMap);
        // Two panels facing the viewer, left and right of the middle.
        const float l = (float)PALETTE_LEFT, r = (float)PALETTE_RIGHT;
        PANELVERTEX panels[12] = {
            {-0.9f, 0.9f, 0.5f, 0, 0, -1, l},  {-0.1f, 0.9f, 0.5f, 0, 0, -1, l}, {-0.9f, -0.9f, 0.5f, 0, 0, -1, l},
            {-0.1f, 0.9f, 0.5f, 0, 0, -1, l},  {-0.1f, -0.9f, 0.5f, 0, 0, -1, l}, {-0.9f, -0.9f, 0.5f, 0, 0, -1, l},
            {0.1f, 0.9f, 0.5f, 0, 0, -1, r},   {0.9f, 0.9f, 0.5f, 0, 0, -1, r},  {0.1f, -0.9f, 0.5f, 0, 0, -1, r},
            {0.9f, 0.9f, 0.5f, 0, 0, -1, r},   {0.9f, -0.9f, 0.5f, 0, 0, -1, r}, {0.1f, -0.9f, 0.5f, 0, 0, -1, r},
        };
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, panels, sizeof(PANELVERTEX));
        g_pd3dDevice->SetTexture(0, NULL);
        g_pd3dDevice->SetVertexShader(NULL);
        g_pd3dDevice->SetPixelShader(NULL);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

DWORD PixelAt(const D3DLOCKED_RECT& rect, UINT x, UINT y) {
    return ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff;
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // The eye ray (0, 0, 1) off a normal turned 45 degrees from (0, 0, -1)
    // leaves along x: -X (green) on the left, +X (red) on the right.
    struct Probe {
        UINT x, y;
        DWORD expected;
    } probes[] = {{WIDTH / 4, HEIGHT / 2, 0x00ff00}, {3 * WIDTH / 4, HEIGHT / 2, 0xff0000},
                  {WIDTH / 2, HEIGHT / 2, 0x000000}, {WIDTH / 4, 1, 0x000000}};
    int failures = 0;
    for (const Probe& probe : probes) {
        DWORD actual = PixelAt(rect, probe.x, probe.y);
        if (actual != probe.expected) {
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
    if (g_pCubeMap != NULL) g_pCubeMap->Release();
    if (g_pDecl != NULL) g_pDecl->Release();
    if (g_pPixelShader != NULL) g_pPixelShader->Release();
    if (g_pVertexShader != NULL) g_pVertexShader->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "EnvCube", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("EnvCube", "Cube-mapped environment", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL,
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
        printf("the device, its shaders or its cube map could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
