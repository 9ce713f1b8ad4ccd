// Feedback: render to texture, the way effect code does it. Each frame the
// last frame's texture is drawn into the other render-target texture at 90 %
// brightness, a white square is drawn on top one step further to the right,
// and the new texture goes to the back buffer. The square leaves a trail that
// fades towards its start.
//
// The program checks its last frame itself: it copies the back buffer into
// system memory with GetRenderTargetData and reads the trail.
#include <windows.h>
#include <d3d9.h>

#include <cstdio>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DTEXTURE9 g_pFrames[2] = {NULL, NULL};  // ping-pong render targets
LPDIRECT3DSURFACE9 g_pBackBuffer = NULL;

const UINT WIDTH = 128;
const UINT HEIGHT = 64;
const int FRAMES = 24;
const int STEP = 4;  // pixels the square moves a frame
const int SIZE = 4;  // its side
const int ROW = 30;  // its top row

struct CUSTOMVERTEX {
    FLOAT x, y, z, rhw;
    DWORD color;
    FLOAT tu, tv;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)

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
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    for (int i = 0; i < 2; i++) {
        if (FAILED(g_pd3dDevice->CreateTexture(WIDTH, HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                               D3DPOOL_DEFAULT, &g_pFrames[i], NULL)))
            return E_FAIL;
        LPDIRECT3DSURFACE9 pSurface = NULL;
        g_pFrames[i]->GetSurfaceLevel(0, &pSurface);
        g_pd3dDevice->SetRenderTarget(0, pSurface);
        g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        pSurface->Release();
    }
    g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &g_pBackBuffer);
    g_pd3dDevice->SetRenderTarget(0, g_pBackBuffer);
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pd3dDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    g_pd3dDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
    return S_OK;
}

VOID DrawRect(float x0, float y0, float x1, float y1, DWORD color) {
    CUSTOMVERTEX quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, 0.0f, 0.0f},
        {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f},
        {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, 0.0f, 1.0f},
        {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, 1.0f, 1.0f},
    };
    g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CUSTOMVERTEX));
}

VOID Render(int frame) {
    LPDIRECT3DTEXTURE9 pLast = g_pFrames[frame % 2];
    LPDIRECT3DTEXTURE9 pNext = g_pFrames[(frame + 1) % 2];
    LPDIRECT3DSURFACE9 pTarget = NULL;
    pNext->GetSurfaceLevel(0, &pTarget);

    g_pd3dDevice->BeginScene();
    // Last frame, faded: the texture modulated by the vertex colour.
    g_pd3dDevice->SetRenderTarget(0, pTarget);
    g_pd3dDevice->SetTexture(0, pLast);
    DrawRect(0, 0, (float)WIDTH, (float)HEIGHT, D3DCOLOR_XRGB(230, 230, 230));
    // The square, untextured.
    g_pd3dDevice->SetTexture(0, NULL);
    float x = (float)(frame * STEP);
    DrawRect(x, (float)ROW, x + SIZE, (float)(ROW + SIZE), D3DCOLOR_XRGB(255, 255, 255));
    // The new frame to the back buffer.
    g_pd3dDevice->SetRenderTarget(0, g_pBackBuffer);
    g_pd3dDevice->SetTexture(0, pNext);
    DrawRect(0, 0, (float)WIDTH, (float)HEIGHT, D3DCOLOR_XRGB(255, 255, 255));
    g_pd3dDevice->SetTexture(0, NULL);
    g_pd3dDevice->EndScene();
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
    pTarget->Release();
}

// The last frame: the square bright, its trail darker frame by frame towards
// where it started, nothing ahead of it or off its row.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pCopy = NULL;
    if (FAILED(g_pd3dDevice->CreateOffscreenPlainSurface(WIDTH, HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &pCopy,
                                                         NULL)))
        return 1;
    if (FAILED(g_pd3dDevice->GetRenderTargetData(g_pBackBuffer, pCopy))) return 2;
    D3DLOCKED_RECT rect;
    if (FAILED(pCopy->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 3;
    int failures = 0;
    DWORD last = 0x100;
    for (int frame = FRAMES - 1; frame >= 0; frame--) {
        int x = frame * STEP + 1, y = ROW + 1;
        DWORD pixel = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x];
        DWORD green = (pixel >> 8) & 0xff;
        if (frame == FRAMES - 1 ? green != 0xff : (green >= last || green == 0)) {
            printf("frame %d of the trail: pixel %08lx after %02lx\n", frame, (unsigned long)pixel,
                   (unsigned long)last);
            failures++;
        }
        last = green;
    }
    DWORD ahead = ((DWORD*)((BYTE*)rect.pBits + (ROW + 1) * rect.Pitch))[FRAMES * STEP + 1] & 0xffffff;
    DWORD above = ((DWORD*)((BYTE*)rect.pBits + (ROW - 4) * rect.Pitch))[8] & 0xffffff;
    if (ahead != 0 || above != 0) {
        printf("pixels off the trail: ahead %06lx above %06lx\n", (unsigned long)ahead, (unsigned long)above);
        failures++;
    }
    pCopy->UnlockRect();
    pCopy->Release();
    return failures == 0 ? 0 : 4;
}

VOID Cleanup() {
    if (g_pBackBuffer != NULL) g_pBackBuffer->Release();
    for (int i = 0; i < 2; i++)
        if (g_pFrames[i] != NULL) g_pFrames[i]->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Feedback", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Feedback", "Feedback", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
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
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device or its render targets could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
