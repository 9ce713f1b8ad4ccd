// hlsl_probe FILE PROFILE: compiles FILE's main with D3DXCompileShaderFromFile
// and prints what came back, for the Windows tests:
//   version XXXXXXXX     the bytecode's version token
//   constants N          the constant table's count
//   tint found           the table names the constant "tint"
//   failed: LINE         the first line of the errors, where it failed
#include <cstdio>
#include <string>

#include "d3dx9.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hlsl_probe FILE PROFILE\n");
        return 2;
    }
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    HRESULT result = D3DXCompileShaderFromFileA(argv[1], nullptr, nullptr, "main", argv[2], 0, &code, &errors, &table);
    if (FAILED(result)) {
        std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "(no errors)";
        std::printf("failed: %s\n", text.substr(0, text.find('\n')).c_str());
        return 1;
    }
    std::printf("version %08lx\n", static_cast<unsigned long>(*static_cast<const DWORD*>(code->GetBufferPointer())));
    D3DXCONSTANTTABLE_DESC desc{};
    if (table != nullptr && SUCCEEDED(table->GetDesc(&desc))) {
        std::printf("constants %u\n", desc.Constants);
        if (table->GetConstantByName(nullptr, "tint") != nullptr) {
            std::printf("tint found\n");
        }
        table->Release();
    }
    code->Release();
    return 0;
}
