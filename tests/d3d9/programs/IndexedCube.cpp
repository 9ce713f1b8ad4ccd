// IndexedCube: a cube of eight coloured corners from a vertex buffer and a
// 16-bit index buffer, turning, with D3DX's matrices and a depth buffer.
// Lighting is off: the corners' colours shade the faces.
//
// The program checks its last frame itself: the cube covers the middle of
// the frame with the colours of its near faces, its far faces are hidden by
// the depth buffer, and the corners of the frame show the background.
#include <windows.h>
#include <d3dx9.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;
LPDIRECT3DINDEXBUFFER9 g_pIB = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 8;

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

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24X8;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    return S_OK;
}

HRESULT InitGeometry() {
    // Corner i has x, y, z of -1 or 1 by its bits 0, 1 and 2; its colour is its place.
    CUSTOMVERTEX vertices[8];
    for (int i = 0; i < 8; i++) {
        vertices[i].x = (i & 1) ? 1.0f : -1.0f;
        vertices[i].y = (i & 2) ? 1.0f : -1.0f;
        vertices[i].z = (i & 4) ? 1.0f : -1.0f;
        vertices[i].color = D3DCOLOR_XRGB((i & 1) ? 255 : 40, (i & 2) ? 255 : 40, (i & 4) ? 255 : 40);
    }
    // Two triangles a face, each face clockwise seen from outside.
    const WORD indices[] = {0, 2, 1, 1, 2, 3,  4, 5, 6, 5, 7, 6,  0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7,  0, 4, 2, 2, 4, 6,  1, 3, 5, 3, 7, 5};
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(sizeof(vertices), D3DUSAGE_WRITEONLY, D3DFVF_CUSTOMVERTEX,
                                                D3DPOOL_MANAGED, &g_pVB, NULL)))
        return E_FAIL;
    VOID* pData;
    if (FAILED(g_pVB->Lock(0, 0, &pData, 0))) return E_FAIL;
    memcpy(pData, vertices, sizeof(vertices));
    g_pVB->Unlock();
    if (FAILED(g_pd3dDevice->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                               &g_pIB, NULL)))
        return E_FAIL;
    if (FAILED(g_pIB->Lock(0, 0, &pData, 0))) return E_FAIL;
    memcpy(pData, indices, sizeof(indices));
    g_pIB->Unlock();
    return S_OK;
}

VOID SetupMatrices(int frame) {
    D3DXMATRIX matWorld;
    D3DXMatrixRotationYawPitchRoll(&matWorld, 0.4f + frame * 0.05f, 0.5f, 0.0f);
    g_pd3dDevice->SetTransform(D3DTS_WORLD, &matWorld);
    D3DXVECTOR3 vEyePt(0.0f, 0.0f, -5.0f);
    D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vUpVec(0.0f, 1.0f, 0.0f);
    D3DXMATRIX matView;
    D3DXMatrixLookAtLH(&matView, &vEyePt, &vLookatPt, &vUpVec);
    g_pd3dDevice->SetTransform(D3DTS_VIEW, &matView);
    D3DXMATRIX matProj;
    D3DXMatrixPerspectiveFovLH(&matProj, D3DX_PI / 4, (FLOAT)WIDTH / HEIGHT, 1.0f, 100.0f);
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &matProj);
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        SetupMatrices(frame);
        g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->SetIndices(g_pIB);
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

DWORD Pixel(const D3DLOCKED_RECT& rect, UINT x, UINT y) {
    return ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff;
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    if (Pixel(rect, 2, 2) != 0 || Pixel(rect, WIDTH - 3, HEIGHT - 3) != 0) {
        printf("background corners: %06lx %06lx\n", (unsigned long)Pixel(rect, 2, 2),
               (unsigned long)Pixel(rect, WIDTH - 3, HEIGHT - 3));
        failures++;
    }
    // The middle of the frame lies on the cube. Its near faces have z = -1
    // (turned towards the eye) and so less blue than the far corner (1, 1, 1),
    // which the depth buffer hides: no pixel is white.
    DWORD middle = Pixel(rect, WIDTH / 2, HEIGHT / 2);
    if (middle == 0) {
        printf("nothing in the middle\n");
        failures++;
    }
    int covered = 0;
    bool white = false;
    for (UINT y = 0; y < HEIGHT; y++)
        for (UINT x = 0; x < WIDTH; x++) {
            DWORD p = Pixel(rect, x, y);
            covered += p != 0;
            white = white || p == 0xffffff;
        }
    if (covered < int(WIDTH * HEIGHT / 8) || covered > int(WIDTH * HEIGHT / 2) || white) {
        printf("cube covers %d pixels%s\n", covered, white ? ", the far corner shows" : "");
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pIB != NULL) g_pIB->Release();
    if (g_pVB != NULL) g_pVB->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "IndexedCube", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("IndexedCube", "IndexedCube", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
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
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device or its buffers could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
