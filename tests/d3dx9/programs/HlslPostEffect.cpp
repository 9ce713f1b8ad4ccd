// An HLSL post effect into a render target, the way effect code makes one:
// the scene drawn into a texture's surface with SetRenderTarget, then drawn
// to the back buffer through a pixel shader compiled with D3DXCompileShader
// that turns it to grey and darkens its edges, its constants set through the
// ID3DXConstantTable the compiler hands back.
//
// The program checks its last frame itself: the red square of the scene comes
// out grey (the three channels equal, the luminance of red), the blue
// background darker grey, and the frame's corners darkest.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>
#include <stdlib.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DTEXTURE9 g_pSceneTexture = NULL;
LPDIRECT3DPIXELSHADER9 g_pPostShader = NULL;
LPD3DXCONSTANTTABLE g_pPostConstants = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 3;

// The field order must match D3DFVF_SCREENVERTEX: position with rhw, diffuse colour, one pair of
// texture coordinates, 28 bytes together. The rhw marks the positions as already in pixels, so no
// matrix applies to them.
struct SCREENVERTEX {
    FLOAT x, y, z, rhw;
    DWORD color;
    FLOAT u, v;
};
#define D3DFVF_SCREENVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)

// The distance d runs from the middle of the picture. There edge is 1, and in a corner dot(d, d)
// is 0.25 + 0.25 = 0.5, which with a Vignette of 2 brings edge to 0. saturate keeps larger
// settings from going negative.
const char g_postSource[] =
    "sampler2D Scene : register(s0);\n"
    "float4 LuminanceWeights;\n"
    "float Vignette;\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
    "    float4 c = tex2D(Scene, uv);\n"
    "    float grey = dot(c.rgb, LuminanceWeights.rgb);\n"
    "    float2 d = uv - 0.5;\n"
    "    float edge = saturate(1 - dot(d, d) * Vignette);\n"
    "    return float4(grey * edge, grey * edge, grey * edge, 1);\n"
    "}\n";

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
    // The texture has the size of the back buffer, so each texel lands on one pixel. Render
    // targets must live in D3DPOOL_DEFAULT.
    if (FAILED(g_pd3dDevice->CreateTexture(WIDTH, HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, &g_pSceneTexture, NULL)))
        return E_FAIL;
    LPD3DXBUFFER pCode = NULL, pErrors = NULL;
    // The profile comes from the device, so the code is compiled for a version it can run. The
    // constant table is the only link from the names in the source to their registers, and Render
    // needs it for as long as it draws.
    if (FAILED(D3DXCompileShader(g_postSource, sizeof(g_postSource) - 1, NULL, NULL, "main",
                                 D3DXGetPixelShaderProfile(g_pd3dDevice), 0, &pCode, &pErrors, &g_pPostConstants))) {
        if (pErrors) printf("%s", (const char*)pErrors->GetBufferPointer());
        return E_FAIL;
    }
    HRESULT hr = g_pd3dDevice->CreatePixelShader((DWORD*)pCode->GetBufferPointer(), &g_pPostShader);
    // The device has made its shader from the bytecode by now, so the buffer can go whether or not
    // that succeeded.
    pCode->Release();
    return hr;
}

VOID DrawScreenQuad(FLOAT x0, FLOAT y0, FLOAT x1, FLOAT y1, DWORD color) {
    SCREENVERTEX quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, 0.0f, 0.0f},
                            {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f},
                            {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, 0.0f, 1.0f},
                            {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color, 1.0f, 1.0f}};
    g_pd3dDevice->SetFVF(D3DFVF_SCREENVERTEX);
    g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SCREENVERTEX));
}

VOID Render() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL, pSceneSurface = NULL;
    // Both Get calls add a reference, which the two Release calls at the end of Render give back
    // every frame.
    g_pd3dDevice->GetRenderTarget(0, &pBackBuffer);
    g_pSceneTexture->GetSurfaceLevel(0, &pSceneSurface);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        // The scene: a red square on blue, into the texture.
        g_pd3dDevice->SetRenderTarget(0, pSceneSurface);
        // Clear works on the current render target, so it has to follow SetRenderTarget.
        g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        g_pd3dDevice->SetTexture(0, NULL);
        // Covers x from 40 to 120 and y from 30 to 90, which leaves the check's side pixel at x =
        // 20 on the blue.
        DrawScreenQuad(WIDTH / 4.0f, HEIGHT / 4.0f, WIDTH * 3 / 4.0f, HEIGHT * 3 / 4.0f, D3DCOLOR_XRGB(255, 0, 0));

        // The post effect: the texture through the pixel shader, to the back buffer.
        g_pd3dDevice->SetRenderTarget(0, pBackBuffer);
        D3DXVECTOR4 weights(0.299f, 0.587f, 0.114f, 0.0f);
        g_pPostConstants->SetVector(g_pd3dDevice, "LuminanceWeights", &weights);
        g_pPostConstants->SetFloat(g_pd3dDevice, "Vignette", 2.0f);
        // The stage is asked of the table by the sampler's name, so it follows the source if the
        // register there changes.
        g_pd3dDevice->SetTexture(g_pPostConstants->GetSamplerIndex(g_pPostConstants->GetConstantByName(NULL, "Scene")),
                                 g_pSceneTexture);
        g_pd3dDevice->SetPixelShader(g_pPostShader);
        DrawScreenQuad(0.0f, 0.0f, (FLOAT)WIDTH, (FLOAT)HEIGHT, 0xffffffff);
        // The next frame's square must be drawn without the shader, and the texture must be
        // unbound before it becomes the render target again.
        g_pd3dDevice->SetPixelShader(NULL);
        g_pd3dDevice->SetTexture(0, NULL);
        g_pd3dDevice->EndScene();
    }
    pSceneSurface->Release();
    pBackBuffer->Release();
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    DWORD centre = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2) * rect.Pitch))[WIDTH / 2] & 0xffffff;
    DWORD side = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2) * rect.Pitch))[WIDTH / 8] & 0xffffff;
    DWORD corner = ((DWORD*)rect.pBits)[0] & 0xffffff;
    int r = (centre >> 16) & 0xff, g = (centre >> 8) & 0xff, b = centre & 0xff;
    // Red alone gives 0.299 * 255 = 76, or 4c in hex, and so near the middle the darkening takes
    // off almost nothing. The channels may differ by 1 for rounding.
    if (abs(r - g) > 1 || abs(g - b) > 1 || abs(r - 76) > 4) {
        printf("the square's middle is %06x, not the grey of red (4c4c4c)\n", (unsigned)centre);
        failures++;
    }
    int sideGrey = side & 0xff;
    // Blue gives 0.114 * 255 = 29 before darkening. At x = 20 the distance is about 0.372, so edge
    // is 1 - 0.138 * 2 = 0.72 and the grey comes to about 21. A result of 29 would mean that the
    // vignette had no effect.
    if (!(sideGrey > 10 && sideGrey < 29)) {
        printf("the background beside the square is %06x, not the darkened grey of blue\n", (unsigned)side);
        failures++;
    }
    // At pixel (0, 0) edge is only about 0.015, so the grey rounds to 0, below the side's 21.
    if ((corner & 0xff) >= (DWORD)sideGrey) {
        printf("the corner %06x is not darker than the side %06x\n", (unsigned)corner, (unsigned)side);
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

// Goes from the objects made on the device to the device and then to Direct3D itself, skipping
// whatever InitD3D did not reach.
VOID Cleanup() {
    if (g_pPostConstants) g_pPostConstants->Release();
    if (g_pPostShader) g_pPostShader->Release();
    if (g_pSceneTexture) g_pSceneTexture->Release();
    if (g_pd3dDevice) g_pd3dDevice->Release();
    if (g_pD3D) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "PostEffect", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("PostEffect", "An HLSL post effect", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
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
        printf("the device, the render target or the post shader could not be made\n");
    }
    // Runs before DestroyWindow because the device presents to that window.
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
