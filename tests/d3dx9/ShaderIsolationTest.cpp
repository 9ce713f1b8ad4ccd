// Sources that crash or hang the compilers we do not own come back from the
// D3DX calls as error results with a message, and the next call compiles
// again; #include without a handler; results kept by source, so a source is
// compiled once.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"
#include "d3dx9/shader/IsolatedCompile.h"
#include "support/RunFolder.h"

namespace {

namespace hooks = platform::testing;

const std::string kGoodPs = "float4 main() : COLOR { return float4(0, 1, 0, 1); }\n";
const std::string kGoodAsm = "ps_2_0\nmov oC0, c0\n";

std::string text(ID3DXBuffer* buffer) {
    std::string s = buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
    if (buffer) {
        buffer->Release();
    }
    return s;
}

struct Result {
    HRESULT result;
    std::string errors;
};

Result compileHlsl(const std::string& source, ID3DXInclude* include = nullptr, const D3DXMACRO* defines = nullptr) {
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    HRESULT r = D3DXCompileShader(source.c_str(), UINT(source.size()), defines, include, "main", "ps_2_0", 0, &code,
                                  &errors, nullptr);
    if (code) {
        code->Release();
    }
    return {r, text(errors)};
}

Result assemble(const std::string& source) {
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    HRESULT r = D3DXAssembleShader(source.c_str(), UINT(source.size()), nullptr, nullptr, 0, &code, &errors);
    if (code) {
        code->Release();
    }
    return {r, text(errors)};
}

size_t lineCount(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

// The inputs that took the host down when glslang ran in it.
const char* const kCrashingHlsl[] = {
    "in ",
    "float A; float4 A;",
    "float4 main(float2 [uv) : COLOR { return 1; }",
};

class ShaderIsolation : public d3d9test::DeviceTest {};

TEST_F(ShaderIsolation, SourcesThatCrashTheCompilerAreErrorsAndTheNextCompileWorks) {
    for (const char* source : kCrashingHlsl) {
        Result r = compileHlsl(source);
        EXPECT_EQ(r.result, D3DXERR_INVALIDDATA) << source;
        EXPECT_EQ(r.errors.rfind("ERROR memory:1:1: the HLSL compiler crashed on this source (", 0), 0u) << r.errors;
        EXPECT_EQ(lineCount(r.errors), 1u) << r.errors;
        EXPECT_EQ(compileHlsl(kGoodPs).result, D3D_OK) << "the worker is started again";
    }
    // An effect whose shader crashes the compiler: the message names the file's place.
    const std::string fx = "float A; float4 A;\nfloat4 F() : COLOR { return A; }\n"
                           "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(device, fx.c_str(), UINT(fx.size()), nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(text(errors).find("the HLSL compiler crashed on this source"), std::string::npos);
}

TEST_F(ShaderIsolation, AssemblyIncludesAndOpenQuotes) {
    struct Case {
        const char* source;
        const char* expected;  // in the first message
    } cases[] = {
        // Source in memory has no folder: without a handler its #include is refused, as D3DX refuses it.
        {"ps_2_0\n#include \"x.h\"\nmov oC0, c0\n", "give the call an ID3DXInclude"},
        {"ps_2_0\nmov r0, \"", "ERROR memory:"},  // ends inside a quote: an error, not a hang
        {"ps_2_0\nmov r0, '", "ERROR memory:"},
    };
    for (const Case& c : cases) {
        Result r = assemble(c.source);
        EXPECT_EQ(r.result, D3DXERR_INVALIDDATA) << c.source;
        EXPECT_NE(r.errors.substr(0, r.errors.find('\n')).find(c.expected), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find("did not finish"), std::string::npos) << r.errors;
    }

    // From a file, an #include is opened beside the file that names it, nested ones beside theirs.
    tarvine::test::RunFolder folder;
    folder.writeFile("shaders/main.psh", "ps_2_0\n#include \"lib/body.inc\"\n");
    folder.writeFile("shaders/lib/body.inc", "#include \"colour.inc\"\nmov oC0, COLOUR\n");
    folder.writeFile("shaders/lib/colour.inc", "#define COLOUR c3");  // no last newline either
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    ASSERT_EQ(D3DXAssembleShaderFromFileA(folder.file("shaders/main.psh").c_str(), nullptr, nullptr, 0, &code, &errors),
              D3D_OK)
        << text(errors);
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(tokens[0], 0xFFFF0200u);
    size_t at = 1;
    while ((tokens[at] & 0xFFFF) == 0xFFFE) {  // comments before the first instruction
        at += 1 + ((tokens[at] >> 16) & 0x7FFF);
    }
    ASSERT_EQ(tokens[at] & 0xFFFF, 1u) << "mov";
    EXPECT_EQ(tokens[at + 2] & 0x7FF, 3u) << "the source register is c3, from the nested include";
    code->Release();
}

TEST_F(ShaderIsolation, ACompilerThatHangsIsStoppedWithinTheLimit) {
    hooks::setShaderWorkerTimeLimit(1000);
    ASSERT_EQ(compileHlsl(kGoodPs + "// warm\n").result, D3D_OK);
    int stuck = hooks::shaderWorkerProcess();
    ASSERT_GT(stuck, 0);
    ::kill(stuck, SIGSTOP);  // a worker that never answers, as a compiler caught in a loop
    Result r = compileHlsl(kGoodPs + "// never answered\n");
    EXPECT_EQ(r.result, D3DXERR_INVALIDDATA);
    EXPECT_EQ(r.errors, "ERROR memory:1:1: the HLSL compiler did not finish within 1 s on this source and was stopped\n");
    EXPECT_EQ(compileHlsl(kGoodPs + "// after\n").result, D3D_OK) << "another worker takes over";
    EXPECT_NE(hooks::shaderWorkerProcess(), stuck);
    EXPECT_EQ(compileHlsl(kGoodPs + "// never answered\n").result, D3D_OK) << "a hang is not kept as the result";
    hooks::setShaderWorkerTimeLimit(0);
}

TEST_F(ShaderIsolation, EachSourceIsCompiledOnce) {
    // An include handler whose file can change between compiles.
    struct Header : ID3DXInclude {
        std::string contents = "#define GREEN 1\n";
        HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR, LPCVOID, LPCVOID* data, UINT* bytes) override {
            *data = contents.data();
            *bytes = UINT(contents.size());
            return S_OK;
        }
        HRESULT Close(LPCVOID) override { return S_OK; }
    } header;
    const std::string source = "#include \"h.h\"\nfloat4 main() : COLOR { return GREEN; }\n";
    D3DXMACRO scale[] = {{"SCALE", "2"}, {nullptr, nullptr}};
    hooks::clearShaderCompileCache();
    unsigned long before = hooks::shaderWorkerRequests();
    struct Step {
        std::function<Result()> compile;
        unsigned long requests;  // to the worker so far
        HRESULT result;
    } steps[] = {
        {[&] { return compileHlsl(source, &header); }, 1, D3D_OK},
        {[&] { return compileHlsl(source, &header); }, 1, D3D_OK},          // the same: kept
        {[&] { return compileHlsl(source, &header, scale); }, 2, D3D_OK},   // other defines
        {[&] { header.contents = "#define GREEN nope\n"; return compileHlsl(source, &header); }, 3,
         D3DXERR_INVALIDDATA},                                               // the included file changed
        {[&] { return compileHlsl(source, &header); }, 3, D3DXERR_INVALIDDATA},  // errors are kept too
        {[&] { return assemble(kGoodAsm); }, 4, D3D_OK},
        {[&] { return assemble(kGoodAsm); }, 4, D3D_OK},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        Result r = steps[i].compile();
        EXPECT_EQ(r.result, steps[i].result) << "step " << i << ": " << r.errors;
        EXPECT_EQ(hooks::shaderWorkerRequests() - before, steps[i].requests) << "step " << i;
    }
}

TEST_F(ShaderIsolation, CompilesFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<HRESULT> results(6, E_FAIL);
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            results[i] = compileHlsl(kGoodPs + "// thread " + std::to_string(i) + "\n").result;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(results, std::vector<HRESULT>(results.size(), D3D_OK));
}

TEST_F(ShaderIsolation, AMissingWorkerIsSaidOnceInTheError) {
    hooks::setShaderWorkerPath("/nonexistent/tarvine-shader-worker");
    Result r = compileHlsl(kGoodPs + "// no worker\n");
    hooks::setShaderWorkerPath(nullptr);
    EXPECT_EQ(r.result, D3DXERR_INVALIDDATA);
    EXPECT_EQ(r.errors,
              "ERROR memory:1:1: no shader can be compiled: the compiler worker '/nonexistent/tarvine-shader-worker' "
              "could not be started (No such file or directory); it belongs beside libtarvine_platform.so\n");
    EXPECT_EQ(compileHlsl(kGoodPs + "// no worker\n").result, D3D_OK) << "a missing worker is not kept as the result";
}

}  // namespace
