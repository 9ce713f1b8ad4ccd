// Effect and shader source readers under arbitrary input: the effect
// tokenizer and parser, the scan of a shader's global declarations, the
// reader of the constant table a shader carries, and the whole of
// D3DXCreateEffect on a device (the preprocessor and the HLSL compiler run
// in the compiler worker: a source they crash on is an error result).
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d9.h"
#include "d3dx9.h"
#include "d3dx9/effect/EffectDescription.h"
#include "d3dx9/shader/ConstantTableData.h"
#include "d3dx9/shader/IsolatedCompile.h"
#include "d3dx9/shader/SourceScan.h"
#include "windows.h"

namespace {

LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// One small window with a device for every input (null when none can be made).
IDirect3DDevice9* makeDevice() {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = passOn;
    description.lpszClassName = "fx_fuzz_window";
    RegisterClassExA(&description);
    HWND window = CreateWindowExA(0, "fx_fuzz_window", "fx fuzz", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                                  nullptr);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 32;
    parameters.BackBufferHeight = 32;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    if (window && direct3d) {
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &parameters, &device);
    }
    return device;
}

IDirect3DDevice9* device = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::testing::setShaderWorkerTimeLimit(2000);  // well inside the fuzzer's -timeout=5
    device = makeDevice();
    return device ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::d3dx9::fx::EffectDescription description;
    std::string error;
    if (platform::d3dx9::fx::parseEffect(text, "fuzz.fx", description, error) && description.hlsl.size() != text.size()) {
        __builtin_trap();  // the shader compiler's copy keeps every offset
    }
    platform::d3dx9::scanGlobals(text);
    platform::d3dx9::readConstantTable(data, size);

    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXCreateEffect(device, text.data(), UINT(text.size()), nullptr, nullptr, 0, nullptr, &effect,
                                      &errors);
    if (SUCCEEDED(result) != (effect != nullptr) || (FAILED(result) && !errors)) {
        __builtin_trap();  // an effect, or a message why not
    }
    if (effect) {
        effect->Release();
    }
    if (errors) {
        errors->Release();
    }
    return 0;
}
