// Fog: a floor running away from the camera into grey linear vertex fog,
// and a red post standing on it in exponential per-pixel (table) fog: the
// two classic fog setups.
//
// The program checks its last frame itself: the floor fades towards the fog
// colour with distance, and the post has the colour the exp formula gives.
#include <windows.h>
#include <d3d9.h>

#include <math.h>
#include <stdio.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 3;
const int STRIPS = 32;  // the floor, cut across so the per-vertex fog can vary

struct CUSTOMVERTEX {
    FLOAT x, y, z;
    DWORD color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_DIFFUSE)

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
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24X8;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // 90 degrees high, square: a point at depth z and height y lands at y / z.
    D3DMATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.5f, 1, 0, 0, -50.0f / 99.5f, 0};
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
    return S_OK;
}

VOID Render() {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(128, 128, 128), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
        g_pd3dDevice->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(128, 128, 128));
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);

        // The floor at y = -1 from z = 1 to z = 33, linear fog from 2 to 30 per vertex.
        g_pd3dDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        g_pd3dDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        g_pd3dDevice->SetRenderState(D3DRS_FOGSTART, FtoDW(2.0f));
        g_pd3dDevice->SetRenderState(D3DRS_FOGEND, FtoDW(30.0f));
        CUSTOMVERTEX floor[(STRIPS + 1) * 2];
        for (int i = 0; i <= STRIPS; i++) {
            float z = 1.0f + i;
            CUSTOMVERTEX left = {-40.0f, -1.0f, z, 0xffffffff}, right = {40.0f, -1.0f, z, 0xffffffff};
            floor[i * 2] = left;
            floor[i * 2 + 1] = right;
        }
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, STRIPS * 2, floor, sizeof(CUSTOMVERTEX));

        // The post at z = 10, exp fog of density 0.1 per pixel.
        g_pd3dDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        g_pd3dDevice->SetRenderState(D3DRS_FOGDENSITY, FtoDW(0.1f));
        CUSTOMVERTEX post[4] = {{-1.0f, 3.0f, 10.0f, 0xffff0000},
                                {1.0f, 3.0f, 10.0f, 0xffff0000},
                                {-1.0f, -1.0f, 10.0f, 0xffff0000},
                                {1.0f, -1.0f, 10.0f, 0xffff0000}};
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, post, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    // Down the left of the floor, from the horizon towards the camera: each
    // row at least as bright as the one above, white at the bottom, near the
    // fog colour at the horizon.
    DWORD above = 0;
    for (UINT y = HEIGHT / 2 + 2; y < HEIGHT; y++) {
        DWORD blue = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[8] & 0xff;
        if (blue < above) {
            printf("row %u: %02lx is darker than the row above (%02lx)\n", y, (unsigned long)blue,
                   (unsigned long)above);
            failures++;
        }
        above = blue;
    }
    DWORD nearest = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT - 1) * rect.Pitch))[8] & 0xffffff;
    DWORD farthest = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2 + 1) * rect.Pitch))[8] & 0xff;
    if (nearest != 0xffffff || farthest > 0xb8) {
        printf("floor: near %06lx, far %02lx\n", (unsigned long)nearest, (unsigned long)farthest);
        failures++;
    }
    // The post: red * e^-1 + grey * (1 - e^-1).
    DWORD post = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2 - 4) * rect.Pitch))[WIDTH / 2] & 0xffffff;
    float f = expf(-1.0f);
    DWORD red = (DWORD)(255 * f + 128 * (1 - f) + 0.5f), grey = (DWORD)(128 * (1 - f) + 0.5f);
    int dr = (int)((post >> 16) & 0xff) - (int)red, dg = (int)((post >> 8) & 0xff) - (int)grey;
    if (dr < -3 || dr > 3 || dg < -3 || dg > 3) {
        printf("post %06lx, expected about %02lx%02lx%02lx\n", (unsigned long)post, (unsigned long)red,
               (unsigned long)grey, (unsigned long)grey);
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Fog", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Fog", "Fog", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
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
        printf("the device could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
