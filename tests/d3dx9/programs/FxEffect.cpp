// An .fx effect on a mesh, the way effect code draws one: the effect made
// from source with D3DXCreateEffect, its matrices set by semantic and its
// colour by name each frame, every pass of the technique drawn around
// DrawSubset of a box from D3DXCreateBox.
//
// The program checks its last frame itself: the box's lit faces are the
// effect's orange, brighter where the light falls square, and the corners of
// the frame keep the clear colour.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>

// InitD3D fills these in this order. They stay NULL until made, which lets Cleanup run after a
// failure at any step.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPD3DXEFFECT g_pEffect = NULL;
LPD3DXMESH g_pBox = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 3;

// An array and not a pointer, so that sizeof gives the length of the text. The shader multiplies
// the row vector on the left, which fits the order world, view, projection in Render. The cast to
// float3x3 drops the translation, which must not move a normal. A face square to the light gets
// the full colour, and one turned away keeps 0.2 of it.
const char g_effectSource[] =
    "float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION;\n"
    "float4x4 g_mWorld : WORLD;\n"
    "float4 g_Colour = {1, 1, 1, 1};\n"
    "float3 g_LightDir = {0, 0, 1};  // from the camera into the scene\n"
    "struct VS_OUTPUT { float4 Position : POSITION; float4 Diffuse : COLOR0; };\n"
    "VS_OUTPUT RenderSceneVS(float4 vPos : POSITION, float3 vNormal : NORMAL) {\n"
    "    VS_OUTPUT Output;\n"
    "    Output.Position = mul(vPos, g_mWorldViewProjection);\n"
    "    float3 n = normalize(mul(vNormal, (float3x3)g_mWorld));\n"
    "    Output.Diffuse = g_Colour * (0.2 + 0.8 * max(0, dot(n, -g_LightDir)));\n"
    "    Output.Diffuse.a = 1;\n"
    "    return Output;\n"
    "}\n"
    "float4 RenderScenePS(float4 Diffuse : COLOR0) : COLOR0 { return Diffuse; }\n"
    "technique RenderScene {\n"
    "    pass P0 {\n"
    "        ZEnable = TRUE;\n"
    "        CullMode = CCW;\n"
    "        VertexShader = compile vs_2_0 RenderSceneVS();\n"
    "        PixelShader = compile ps_2_0 RenderScenePS();\n"
    "    }\n"
    "}\n";

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// On failure it returns at once and releases none of the globals; main calls Cleanup in either
// case.
HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    // The depth buffer is needed by the pass's ZEnable and by the clear in Render, which fails if
    // asked to clear a depth buffer that does not exist.
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    // CheckLastFrame locks the back buffer to read its pixels, which Direct3D 9 permits only with
    // this flag.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    LPD3DXBUFFER pErrors = NULL;
    // The length leaves out the closing zero of the string.
    if (FAILED(D3DXCreateEffect(g_pd3dDevice, g_effectSource, sizeof(g_effectSource) - 1, NULL, NULL, 0, NULL,
                                &g_pEffect, &pErrors))) {
        // The buffer holds compiler messages; it can be NULL when the call failed for another
        // reason.
        if (pErrors) printf("%s", (const char*)pErrors->GetBufferPointer());
        return E_FAIL;
    }
    // The box is centred on the origin and carries positions and normals, the two inputs
    // RenderSceneVS reads.
    if (FAILED(D3DXCreateBox(g_pd3dDevice, 1.0f, 1.0f, 1.0f, &g_pBox, NULL))) return E_FAIL;
    return S_OK;
}

VOID Render(int frame) {
    // The blue of 64 is the 0x000040 that CheckLastFrame looks for in the corner.
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        D3DXMATRIXA16 mWorld, mView, mProj;
        // The yaw grows with the frame from 0.60 to 0.62, so each frame needs new matrices, and
        // the last one still shows the front face in the middle.
        D3DXMatrixRotationYawPitchRoll(&mWorld, 0.6f + 0.01f * frame, 0.5f, 0.0f);
        D3DXVECTOR3 vEye(0.0f, 0.0f, -3.0f), vAt(0.0f, 0.0f, 0.0f), vUp(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&mView, &vEye, &vAt, &vUp);
        // The cast makes the ratio 1.33; dividing the two integers would give 1.
        D3DXMatrixPerspectiveFovLH(&mProj, D3DX_PI / 4, (FLOAT)WIDTH / HEIGHT, 0.1f, 100.0f);
        D3DXMATRIXA16 mWorldViewProjection = mWorld * mView * mProj;
        // The handles are looked up by semantic, so the effect may rename its matrices as long as
        // WORLDVIEWPROJECTION and WORLD stay.
        g_pEffect->SetMatrix(g_pEffect->GetParameterBySemantic(NULL, "WORLDVIEWPROJECTION"), &mWorldViewProjection);
        g_pEffect->SetMatrix(g_pEffect->GetParameterBySemantic(NULL, "WORLD"), &mWorld);
        D3DXVECTOR4 vColour(1.0f, 0.5f, 0.0f, 1.0f);
        g_pEffect->SetVector("g_Colour", &vColour);
        g_pEffect->SetTechnique("RenderScene");
        UINT cPasses;
        // The values are set before Begin and BeginPass, which applies them to the device. A value
        // changed inside a pass would need CommitChanges before the draw. Begin also reports the
        // number of passes, one for this technique.
        g_pEffect->Begin(&cPasses, 0);
        for (UINT p = 0; p < cPasses; ++p) {
            g_pEffect->BeginPass(p);
            g_pBox->DrawSubset(0);
            g_pEffect->EndPass();
        }
        g_pEffect->End();
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Returns 0 when the picture is right, 1 or 2 when the back buffer cannot be fetched or locked,
// and 3 when a pixel is wrong. main passes this on as the exit code.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    // Pitch counts bytes and may exceed WIDTH * 4, so the row is found through a BYTE pointer and
    // the column through a DWORD pointer. The mask drops the unused top byte of X8R8G8B8.
    DWORD centre = ((DWORD*)((BYTE*)rect.pBits + (HEIGHT / 2) * rect.Pitch))[WIDTH / 2] & 0xffffff;
    DWORD corner = ((DWORD*)rect.pBits)[0] & 0xffffff;
    DWORD r = (centre >> 16) & 0xff, g = (centre >> 8) & 0xff, b = centre & 0xff;
    // In the last frame the front face meets the light at cos 0.62 * cos 0.5 = 0.71, so its
    // brightness is 0.2 + 0.8 * 0.71 = 0.77. That makes red about 197, green about 98 and blue 0,
    // well inside these limits.
    if (!(r > 80 && g > r / 4 && g < r && b < 16)) {
        printf("the box's middle is %06x, not lit orange\n", (unsigned)centre);
        failures++;
    }
    if (corner != 0x000040) {
        printf("the corner is %06x, not the clear colour\n", (unsigned)corner);
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pBox) g_pBox->Release();
    if (g_pEffect) g_pEffect->Release();
    if (g_pd3dDevice) g_pd3dDevice->Release();
    if (g_pD3D) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "FxEffect", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("FxEffect", "An .fx effect", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    // Stays 1 if InitD3D fails, so the program cannot report success without a checked frame.
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            // PeekMessage does not wait, so the frames go on when the queue is empty.
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device, the effect or the box could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
