// PointSprites: a row of particles drawn as point sprites from a dynamic
// vertex buffer, each a textured square whose size shrinks with distance
// (POINTSCALEENABLE), blended additively, the way particle effects draw.
//
// The program checks its last frame itself: each sprite is a textured square
// (a white centre, a grey rim), and the far ones are smaller.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;
LPDIRECT3DTEXTURE9 g_pTexture = NULL;

const UINT WIDTH = 128;
const UINT HEIGHT = 64;
const int FRAMES = 3;
const int PARTICLES = 4;

struct POINTVERTEX {
    D3DVECTOR position;
    D3DCOLOR color;
};
#define D3DFVF_POINTVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE)

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

DWORD FtoDW(FLOAT f) { return *((DWORD*)&f); }

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;  // the back buffer keeps the last frame for the check
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(PARTICLES * sizeof(POINTVERTEX),
                                                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS,
                                                D3DFVF_POINTVERTEX, D3DPOOL_DEFAULT, &g_pVB, NULL)))
        return E_FAIL;
    // A 4 x 4 spot: white in the middle four texels, grey around.
    if (FAILED(g_pd3dDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_pTexture, NULL)))
        return E_FAIL;
    D3DLOCKED_RECT rect;
    if (FAILED(g_pTexture->LockRect(0, &rect, NULL, 0))) return E_FAIL;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] =
                (x == 1 || x == 2) && (y == 1 || y == 2) ? 0xffffffff : 0xff404040;
    g_pTexture->UnlockRect(0);

    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    D3DMATRIX projection = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.5f, 0};
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
    return S_OK;
}

VOID Render() {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        // Refill the particles each frame, as a particle system does.
        POINTVERTEX* pVertices;
        if (SUCCEEDED(g_pVB->Lock(0, 0, (void**)&pVertices, D3DLOCK_DISCARD))) {
            for (int i = 0; i < PARTICLES; i++) {
                // Each in the middle of its quarter of the screen, further each time.
                float z = 2.0f + 2.0f * i;
                float x = 2.0f * (-0.75f + 0.5f * i) * z;
                pVertices[i].position.x = x;
                pVertices[i].position.y = 0.0f;
                pVertices[i].position.z = z;
                pVertices[i].color = 0xffffffff;
            }
            g_pVB->Unlock();
        }
        g_pd3dDevice->SetTexture(0, g_pTexture);
        g_pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        g_pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        g_pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        g_pd3dDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
        g_pd3dDevice->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
        // 64 * 0.5 / distance pixels across: about 9, 7, 5 and 2.
        g_pd3dDevice->SetRenderState(D3DRS_POINTSIZE, FtoDW(0.5f));
        g_pd3dDevice->SetRenderState(D3DRS_POINTSIZE_MIN, FtoDW(1.0f));
        g_pd3dDevice->SetRenderState(D3DRS_POINTSCALE_A, FtoDW(0.0f));
        g_pd3dDevice->SetRenderState(D3DRS_POINTSCALE_B, FtoDW(0.0f));
        g_pd3dDevice->SetRenderState(D3DRS_POINTSCALE_C, FtoDW(1.0f));
        g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(POINTVERTEX));
        g_pd3dDevice->SetFVF(D3DFVF_POINTVERTEX);
        g_pd3dDevice->DrawPrimitive(D3DPT_POINTLIST, 0, PARTICLES);
        g_pd3dDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
        g_pd3dDevice->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
        g_pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Each sprite: white in its middle, grey at its rim, and the pixels it covers
// fewer with distance.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    int previous = WIDTH * HEIGHT;
    for (int i = 0; i < PARTICLES; i++) {
        // The sprite's quarter of the screen.
        int covered = 0;
        for (UINT y = 0; y < HEIGHT; y++)
            for (UINT x = i * WIDTH / PARTICLES; x < (i + 1) * WIDTH / PARTICLES; x++)
                covered += (((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff) != 0;
        if (covered == 0 || covered >= previous) {
            printf("sprite %d covers %d pixels after %d\n", i, covered, previous);
            failures++;
        }
        previous = covered;
    }
    // The nearest sprite, about 9 across at its quarter's centre: white in
    // the middle, grey in its corner texel.
    DWORD middle = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2) * rect.Pitch))[WIDTH / 8] & 0xffffff;
    DWORD corner = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2 - 3) * rect.Pitch))[WIDTH / 8 - 3] & 0xffffff;
    if (middle != 0xffffff || corner != 0x404040) {
        printf("nearest sprite: middle %06lx corner %06lx\n", (unsigned long)middle, (unsigned long)corner);
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pTexture != NULL) g_pTexture->Release();
    if (g_pVB != NULL) g_pVB->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "PointSprites", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("PointSprites", "PointSprites", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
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
        printf("the device or its buffer could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
