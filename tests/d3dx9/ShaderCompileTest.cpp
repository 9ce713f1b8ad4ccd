// HLSL and assembly from source: what the compiler hands back (token
// streams, constant tables, messages in the script reader's format) and that
// the GLSL inside compiles and links on this machine's OpenGL.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "d3d9/shaders/CompiledContainer.h"
#include "d3dx9.h"
#include "d3dx9shader.h"
#include "support/RunFolder.h"

namespace {

using platform::d3d9::shaders::CompiledShader;
using tarvine::test::RunFolder;
using platform::d3d9::shaders::kCompiledFourCC;
using platform::d3d9::shaders::readCompiledPayload;

// Holds what one compile gave back and owns two COM references, the code and the constant table,
// which the destructor releases. The error buffer isn't kept: take copies its text into errors.
// Pass a Compiled by reference, since a copy would release the same two pointers again. The result
// starts as E_FAIL, so a Compiled that no call has filled can't pass for a success.
struct Compiled {
    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    std::string errors;
    ID3DXConstantTable* table = nullptr;

    ~Compiled() {
        // Either pointer may still be null here: a failed compile leaves no code, and some tests
        // pass null instead of asking for a table.
        if (code) {
            code->Release();
        }
        if (table) {
            table->Release();
        }
    }
    // The pointer is borrowed from the code buffer and lives as long as this object does. It needs
    // a compile that gave code, which is why tests assert the result first.
    const DWORD* tokens() const { return static_cast<const DWORD*>(code->GetBufferPointer()); }
    // Finds the GLSL record that the compiler stored as a comment in the token stream and parses
    // it. The checks are EXPECT_ and not ASSERT_ because gtest's ASSERT_ macros return without a
    // value, which a function returning a shader can't do.
    CompiledShader glsl() const {
        // The search returns the bytes after the fourcc, so the reader's start is moved back one
        // word and its count is one higher: 40 payload bytes become 10 + 1 = 11 words.
        LPCVOID data = nullptr;
        UINT bytes = 0;
        EXPECT_EQ(D3DXFindShaderComment(tokens(), kCompiledFourCC, &data, &bytes), D3D_OK);
        // The record's reader takes the payload with its fourcc.
        auto shader = readCompiledPayload(static_cast<const uint32_t*>(data) - 1, bytes / 4 + 1);
        EXPECT_TRUE(shader.has_value());
        // When the payload can't be read, an empty shader is returned, so the test goes on to its
        // end with the failure already recorded.
        return shader.value_or(CompiledShader{});
    }
    // Looks a constant up by name among the top-level ones (a null parent) and returns its
    // description by value. A failed lookup is recorded under the name.
    D3DXCONSTANT_DESC constant(const char* name) const {
        D3DXCONSTANT_DESC desc{};
        // Goes in as the room available, one description, and is passed by address because the
        // call writes back the number it has.
        UINT count = 1;
        EXPECT_EQ(table->GetConstantDesc(table->GetConstantByName(nullptr, name), &desc, &count), D3D_OK) << name;
        return desc;
    }
};

// Takes a call's result and its error buffer (given by address: the call fills it).
void take(Compiled& c, HRESULT result, ID3DXBuffer* const& errorsAfterTheCall) {
    // The pointer is read here, in the body, when all the arguments have been evaluated. C++
    // doesn't fix the order of a call's arguments, so a parameter taken by value could have been
    // copied before the neighbouring compile call set it.
    ID3DXBuffer* errors = errorsAfterTheCall;
    c.result = result;
    // With no buffer there were no messages, and the text stays as it was, empty in a fresh
    // Compiled.
    if (errors) {
        // The copy stops at the first NUL, so comparing its length with the buffer's size also
        // catches a NUL inside the text: a message of 5 characters must come in a buffer of
        // exactly 6 bytes.
        c.errors = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_EQ(errors->GetBufferSize(), c.errors.size() + 1) << "text buffers count their NUL";
        errors->Release();
    }
}

// Compiles a source held in memory, with no include handler, and has take store the outcome in c.
// The code and table go straight into c's pointers without releasing older ones, so each call
// needs a fresh Compiled.
void compile(Compiled& c, const std::string& source, const char* profile, const char* entry = "main",
             const D3DXMACRO* defines = nullptr, DWORD flags = 0) {
    ID3DXBuffer* errors = nullptr;
    take(c, D3DXCompileShader(source.c_str(), UINT(source.size()), defines, nullptr, entry, profile, flags, &c.code,
                              &errors, &c.table),
         errors);
}

// Each global is a different case for the constant table: a matrix with the default column order,
// a row-major one, one that isn't square, a fixed register, a default value, a bool and an array.
// The order of the declarations decides the registers the table test expects, so adding or moving
// one changes those numbers. Every global is used in main.
const char* const kTransformVs = R"(
float4x4 WorldViewProj;
row_major float4x4 Rows;
float3x4 Wide;
float4 Tint : register(c20);
float Scale = 2.5;
bool Flip;
float Weights[3];
struct Out { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; float3 normal : NORMAL; };
Out main(float4 p : POSITION, float2 uv : TEXCOORD0, float3 n : NORMAL, float4 c : COLOR) {
    Out o;
    o.position = mul(p, WorldViewProj) + mul(p, Rows) * Scale + float4(mul(Wide, p), 0) * Weights[1];
    o.colour = Flip ? 1 - Tint * c : Tint * c;
    o.uv = uv;
    o.normal = n;
    return o;
}
)";

// One sampler names its register and the other leaves the choice to the compiler, so the tests see
// both ways of assigning. The three inputs match outputs of kTransformVs, which lets the two link.
const char* const kTexturedPs = R"(
sampler2D Diffuse : register(s3);
samplerCUBE Sky;
float4 Tint;
float4 main(float2 uv : TEXCOORD0, float4 c : COLOR0, float3 n : NORMAL) : COLOR {
    return tex2D(Diffuse, uv) * Tint * c + texCUBE(Sky, n);
}
)";

// Uses what needs model 3: a texture read at an explicit level and the VFACE input. It also reads
// TEXCOORD1, which kTransformVs doesn't write, so the pair has to link although that input has no
// matching output.
const char* const kModel3Ps = R"(
sampler2D Image;
float Level;
struct In { float2 uv : TEXCOORD1; float face : VFACE; };
float4 main(In i) : COLOR0 {
    float4 t = tex2Dlod(Image, float4(i.uv, 0, Level));
    for (int k = 0; k < 4; ++k) { t.rgb *= 0.9; }
    return i.face > 0 ? t : t.bgra;
}
)";

// A GL 3.3 compatibility context, as the device has, to compile the GLSL in.
class GlContext {
public:
    // The attributes only affect contexts created after they are set, so they come before the
    // window and the context. The window stays hidden because nothing is drawn; it exists only to
    // carry the context.
    GlContext() {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window_ = SDL_CreateWindow("glsl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Without a window there is no context either, and ready() reports both failures as one.
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    }
    // The context goes first because it was created on the window.
    ~GlContext() {
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
    }
    // Check this before link: creating the context also made it current, and the GL calls there
    // need a current context.
    bool ready() const { return context_ != nullptr; }

    // Empty when the pair compiles and links, else the GL's log.
    std::string link(const CompiledShader& vertex, const CompiledShader& fragment) {
        // Both stages and the link append to one log, and a stage that fails doesn't stop the
        // rest, so a single run shows every message.
        GLuint program = glCreateProgram();
        std::string log;
        GLuint vs = stage(GL_VERTEX_SHADER, vertex.source, log), fs = stage(GL_FRAGMENT_SHADER, fragment.source, log);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Input i of the vertex shader gets attribute location i; the four inputs of kTransformVs
        // take 0 to 3. GL applies these bindings at link time, so they must be made before
        // glLinkProgram.
        for (size_t i = 0; i < vertex.inputs.size(); ++i) {
            glBindAttribLocation(program, GLuint(i), vertex.inputs[i].name);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char text[4096] = {};
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            log += text;
        }
        // The shaders are still attached, so GL only marks them for deletion here and frees them
        // when the program goes.
        glDeleteShader(vs);
        glDeleteShader(fs);
        glDeleteProgram(program);
        return log;
    }

private:
    // Returns the shader object even when it fails to compile, so the caller attaches and deletes
    // both stages in the same way.
    static GLuint stage(GLenum kind, const std::string& source, std::string& log) {
        GLuint shader = glCreateShader(kind);
        // glShaderSource wants the address of an array of strings, hence the local pointer. The
        // null lengths mean that the text ends at its NUL, and GL keeps its own copy.
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            char info[4096] = {};
            glGetShaderInfoLog(shader, sizeof info, nullptr, info);
            // The source follows the message, because the GLSL is generated and the line numbers
            // in the log mean nothing without it.
            log += std::string(info) + "\n" + source;
        }
        return shader;
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

// The same vertex source is compiled under both models, and each result must link with its pixel
// half. The context is made once and used for all the pairs.
TEST(D3dxShaderCompile, HlslOfBothModelsCompilesToGlslThatLinks) {
    struct Pair {
        const char* vs;
        const char* vsProfile;
        const char* ps;
        const char* psProfile;
    } pairs[] = {
        {kTransformVs, "vs_2_0", kTexturedPs, "ps_2_0"},
        {kTransformVs, "vs_3_0", kTexturedPs, "ps_3_0"},
        {kTransformVs, "vs_3_0", kModel3Ps, "ps_3_0"},
    };
    // Kept to the end of the process: the GL driver it loads stays mapped, so
    // what the driver keeps until exit is reported under its own name.
    static GlContext& gl = *new GlContext;
    ASSERT_TRUE(gl.ready()) << SDL_GetError();
    for (const Pair& pair : pairs) {
        // Declared inside the loop, so each pair's code and tables are released before the next
        // pair is compiled.
        Compiled vs, ps;
        compile(vs, pair.vs, pair.vsProfile);
        compile(ps, pair.ps, pair.psProfile);
        ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
        ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
        // The version token has 0xFFFE for a vertex or 0xFFFF for a pixel shader in its upper
        // half, then the major and minor version in a byte each. Character 3 of the profile is the
        // major digit, so "vs_3_0" must give 0xFFFE0300.
        EXPECT_EQ(D3DXGetShaderVersion(vs.tokens()), pair.vsProfile[3] == '3' ? 0xFFFE0300u : 0xFFFE0200u);
        EXPECT_EQ(D3DXGetShaderVersion(ps.tokens()), pair.psProfile[3] == '3' ? 0xFFFF0300u : 0xFFFF0200u);
        EXPECT_EQ(D3DXGetShaderSize(vs.tokens()), vs.code->GetBufferSize()) << "the stream ends with its end token";
        EXPECT_EQ(gl.link(vs.glsl(), ps.glsl()), "") << pair.psProfile;
    }
}

// Tint keeps c20 and the others are packed from c0 in the order they are declared: three matrices
// of four registers fill 0 to 11, Scale takes 12, Flip 13 and Weights 14 to 16.
TEST(D3dxShaderCompile, ConstantTableGivesRegistersAndShapes) {
    Compiled vs;
    compile(vs, kTransformVs, "vs_2_0");
    ASSERT_EQ(vs.result, D3D_OK) << vs.errors;
    struct Expected {
        const char* name;
        UINT index, count;
        D3DXPARAMETER_CLASS parameterClass;
        D3DXPARAMETER_TYPE type;
        UINT rows, columns, elements;
    } table[] = {
        {"Tint", 20, 1, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 1},  // the register the source gives
        {"WorldViewProj", 0, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1},
        {"Rows", 4, 4, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 1},
        {"Wide", 8, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 3, 4, 1},  // a column_major 3x4 takes 4 columns
        {"Scale", 12, 1, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 1},
        {"Flip", 13, 1, D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 1},
        {"Weights", 14, 3, D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 3},
    };
    for (const Expected& e : table) {
        D3DXCONSTANT_DESC d = vs.constant(e.name);
        // This holds for Flip too: the bool lives in a float register, and only its Type says that
        // it is a bool.
        EXPECT_EQ(d.RegisterSet, D3DXRS_FLOAT4) << e.name;
        EXPECT_EQ(d.RegisterIndex, e.index) << e.name;
        EXPECT_EQ(d.RegisterCount, e.count) << e.name;
        EXPECT_EQ(d.Class, e.parameterClass) << e.name;
        EXPECT_EQ(d.Type, e.type) << e.name;
        EXPECT_EQ(d.Rows, e.rows) << e.name;
        EXPECT_EQ(d.Columns, e.columns) << e.name;
        EXPECT_EQ(d.Elements, e.elements) << e.name;
    }
    // Asserted because the next line reads through the pointer. The value is the initialiser that
    // the source gives Scale.
    ASSERT_NE(vs.constant("Scale").DefaultValue, nullptr);
    EXPECT_EQ(static_cast<const float*>(vs.constant("Scale").DefaultValue)[0], 2.5f);
    // Each scalar element fills a whole register, so element 1 of Weights, which starts at 14,
    // must be at 15.
    D3DXHANDLE second = vs.table->GetConstantElement(vs.table->GetConstantByName(nullptr, "Weights"), 1);
    D3DXCONSTANT_DESC element{};
    UINT count = 1;
    ASSERT_EQ(vs.table->GetConstantDesc(second, &element, &count), D3D_OK);
    EXPECT_EQ(element.RegisterIndex, 15u);
    EXPECT_EQ(vs.table->GetConstantByName(nullptr, "Weights[2]") != nullptr, true) << "element names work as handles";
    EXPECT_EQ(vs.table->GetConstantByName(nullptr, "Missing"), nullptr);

    // The table inside the stream reads back the same through D3DXGetShaderConstantTable.
    ID3DXConstantTable* again = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(vs.tokens(), &again), D3D_OK);
    D3DXCONSTANTTABLE_DESC desc{};
    again->GetDesc(&desc);
    EXPECT_EQ(desc.Version, 0xFFFE0200u);
    // One for each global of kTransformVs, the same seven as in the table above.
    EXPECT_EQ(desc.Constants, 7u);
    again->Release();

    CompiledShader glsl = vs.glsl();
    // The inputs follow the parameters of main: position, uv, normal and colour. The count is
    // asserted because entries 0 and 3 are read next.
    ASSERT_EQ(glsl.inputs.size(), 4u);
    EXPECT_EQ(glsl.inputs[0].usage, 0);  // POSITION
    EXPECT_EQ(glsl.inputs[3].usage, 10);  // COLOR
    // The array must reach the highest register in use, Tint's c20, so its size is 20 + 1 = 21,
    // although c17 to c19 are empty.
    EXPECT_NE(glsl.source.find("uniform vec4 vs_uniforms_vec4[21];"), std::string::npos);

    Compiled ps;
    compile(ps, kTexturedPs, "ps_2_0");
    ASSERT_EQ(ps.result, D3D_OK) << ps.errors;
    EXPECT_EQ(ps.table->GetSamplerIndex(ps.table->GetConstantByName(nullptr, "Diffuse")), 3u);
    EXPECT_EQ(ps.table->GetSamplerIndex(ps.table->GetConstantByName(nullptr, "Sky")), 0u) << "first free register";
    EXPECT_EQ(ps.constant("Sky").Type, D3DXPT_SAMPLERCUBE);
    // Tint is a float constant and not a sampler, and -1 is the answer for that.
    EXPECT_EQ(ps.table->GetSamplerIndex(ps.table->GetConstantByName(nullptr, "Tint")), UINT(-1));
    LPCSTR samplers[16] = {};
    UINT samplerCount = 0;
    D3DXGetShaderSamplers(ps.tokens(), samplers, &samplerCount);
    // The count is the highest sampler register plus one and not the number of samplers: s3 makes
    // it 4 with only two declared, and the unused slots in between are null.
    ASSERT_EQ(samplerCount, 4u);
    EXPECT_STREQ(samplers[3], "Diffuse");
    EXPECT_EQ(samplers[1], nullptr);
    // In the GLSL a sampler is named after its register and not after its name in the HLSL.
    EXPECT_NE(ps.glsl().source.find("uniform sampler2D ps_s3;"), std::string::npos);
}

// Each failing case expects a line that starts with the source's name, the line and the column. In
// the first, two spaces and "return " take up nine characters, so the unknown name is at column
// 10. Errors that belong to no single place are reported at 1:1.
TEST(D3dxShaderCompile, ErrorsComeBackInTheScriptReadersFormat) {
    struct Case {
        const char* source;
        const char* profile;
        const char* entry;
        const char* expected;  // the start of the first message line
    } cases[] = {
        {"float4 main() : COLOR {\n  return undefinedThing;\n}\n", "ps_2_0", "main",
         "ERROR memory:2:10: 'undefinedThing' : unknown variable\n"},
        {"float4 main() : COLOR { return 1; }\n", "ps_2_0", "other",
         "ERROR memory:1:1: the entry point 'other' is not defined\n"},
        {"float4 main() : COLOR { return 1; }\n", "ps_9_9", "main", "ERROR memory:1:1: the profile 'ps_9_9'"},
        {"float4 c[40];\nfloat4 main() : COLOR { return c[39]; }\n", "ps_2_0", "main",
         "ERROR memory:1:1: the constants need more than the 32 float registers"},
        {"float4 main(float4 p : POSITION) : COLOR { return p; }\n", "vs_2_0", "main", nullptr},
    };
    for (const Case& c : cases) {
        Compiled compiled;
        compile(compiled, c.source, c.profile, c.entry);
        // A null expectation marks the case that must succeed.
        if (!c.expected) {
            // A vertex shader writing a COLOR output but no position still compiles.
            EXPECT_EQ(compiled.result, D3D_OK) << compiled.errors;
            continue;
        }
        EXPECT_EQ(compiled.result, D3DXERR_INVALIDDATA) << c.source;
        EXPECT_EQ(compiled.code, nullptr);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix. The rest of the message may change freely.
        EXPECT_EQ(compiled.errors.rfind(c.expected, 0), 0u) << compiled.errors;
        EXPECT_EQ(compiled.errors.back(), '\n');
    }
}

// Includes are looked up from the folder of the file that names them: main.hlsl finds
// lib/colour.hlsli, and that one finds tint.hlsli beside itself in lib.
TEST(D3dxShaderCompile, FilesIncludesAndMacros) {
    RunFolder folder;
    std::string dir = folder.file("shaders");
    folder.writeFile("shaders/lib/colour.hlsli", "#include \"tint.hlsli\"\nfloat4 colour() { return TINT * SCALE; }\n");
    folder.writeFile("shaders/lib/tint.hlsli", "#define TINT float4(1, 0.5, 0.25, 1)\n");
    folder.writeFile("shaders/main.hlsl", "#include \"lib/colour.hlsli\"\nfloat4 main() : COLOR { return colour(); }\n");
    folder.writeFile("shaders/broken.hlsl", "#include \"lib/bad.hlsli\"\nfloat4 main() : COLOR { return 1; }\n");
    folder.writeFile("shaders/lib/bad.hlsli", "float4 f() {\n  return nope;\n}\n");

    // The list has no count, so the pair of nulls marks its end.
    D3DXMACRO defines[] = {{"SCALE", "2"}, {nullptr, nullptr}};
    Compiled good;
    ID3DXBuffer* errors = nullptr;
    take(good, D3DXCompileShaderFromFileA((dir + "/main.hlsl").c_str(), defines, nullptr, "main", "ps_2_0", 0,
                                          &good.code, &errors, nullptr),
         errors);
    EXPECT_EQ(good.result, D3D_OK) << good.errors;
    Compiled noMacro;
    take(noMacro, D3DXCompileShaderFromFileA((dir + "/main.hlsl").c_str(), nullptr, nullptr, "main", "ps_2_0", 0,
                                             &noMacro.code, &errors, nullptr),
         errors);
    EXPECT_NE(noMacro.errors.find("SCALE"), std::string::npos) << "the macro was what made it compile";

    Compiled broken;
    // take released the last buffer but can't clear this variable, so it is reset before it is
    // passed on again.
    errors = nullptr;
    take(broken, D3DXCompileShaderFromFileA((dir + "/broken.hlsl").c_str(), nullptr, nullptr, "main", "ps_2_0", 0,
                                            &broken.code, &errors, nullptr),
         errors);
    // The message must give the included file and the line within it, not the place of the
    // #include in broken.hlsl.
    EXPECT_EQ(broken.errors.rfind("ERROR " + dir + "/lib/bad.hlsli:2:10: 'nope'", 0), 0u) << broken.errors;

    Compiled missing;
    errors = nullptr;
    // This goes through the wide-character entry point, and the path must come back readable in
    // the narrow message text.
    std::wstring wide = L"/no/such/file.hlsl";
    take(missing, D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "main", "ps_2_0", 0, &missing.code,
                                             &errors, nullptr),
         errors);
    EXPECT_EQ(missing.result, D3DXERR_INVALIDDATA);
    EXPECT_NE(missing.errors.find("/no/such/file.hlsl"), std::string::npos) << missing.errors;
}

// Covers the assembler and the functions that read token streams. The buffers are plain pointers
// here, with no Compiled to own them, so each one is released by hand.
TEST(D3dxShaderCompile, AssemblyAndTokenStreams) {
    const char* vs = "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n";
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    // Asserted because the token pointer is taken from the code buffer right after.
    ASSERT_EQ(D3DXAssembleShader(vs, UINT(strlen(vs)), nullptr, nullptr, 0, &code, &errors), D3D_OK);
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(D3DXGetShaderVersion(tokens), 0xFFFE0200u);
    EXPECT_EQ(D3DXGetShaderSize(tokens), code->GetBufferSize());
    ID3DXConstantTable* table = nullptr;
    EXPECT_EQ(D3DXGetShaderConstantTable(tokens, &table), D3DXERR_INVALIDDATA) << "assembly has no constant table";
    ID3DXBuffer* text = nullptr;
    EXPECT_EQ(D3DXDisassembleShader(tokens, FALSE, nullptr, &text), E_NOTIMPL) << "a call left out says so";
    EXPECT_EQ(text, nullptr);
    // tokens points into this buffer and must not be used after this line.
    code->Release();

    // A ps_3_0 input keeps the usage its dcl_ line names, so it links with the vertex half that writes it.
    const char* ps = "ps_3_0\ndcl_texcoord2 v0\ndcl_color1 v1\nadd oC0, v0, v1\n";
    ASSERT_EQ(D3DXAssembleShader(ps, UINT(strlen(ps)), nullptr, nullptr, 0, &code, &errors), D3D_OK);
    std::vector<std::pair<DWORD, DWORD>> usages;   // (usage, index) of each input declaration
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    // Walks the stream from the word after the version up to the end token. A comment keeps its
    // length in bits 16 to 30, another instruction in bits 24 to 27, and the step adds one for the
    // token itself. A dcl with two words after it advances by 3. The bound leaves room to read the
    // word after the current one.
    for (size_t at = 1; at + 2 < code->GetBufferSize() / 4 && words[at] != 0x0000FFFFu;
         at += 1 + ((words[at] & 0xFFFF) == 0xFFFE ? (words[at] >> 16) & 0x7FFF : (words[at] >> 24) & 0x0F)) {
        // Opcode 0x1F is dcl. Its next word has the usage in the low five bits and the usage index
        // in bits 16 to 19, so dcl_texcoord2 gives TEXCOORD and 2.
        if ((words[at] & 0xFFFF) == 0x1F) {
            usages.push_back({words[at + 1] & 0x1F, (words[at + 1] >> 16) & 0xF});
        }
    }
    EXPECT_EQ(usages, (std::vector<std::pair<DWORD, DWORD>>{{D3DDECLUSAGE_TEXCOORD, 2}, {D3DDECLUSAGE_COLOR, 1}}));
    code->Release();

    const char* bad = "ps_2_0\nmov r0, t0\nfrobnicate r1\n";
    ASSERT_EQ(D3DXAssembleShader(bad, UINT(strlen(bad)), nullptr, nullptr, 0, &code, &errors), D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    // The unknown instruction is on the third line, counting the profile as the first.
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())).rfind("ERROR memory:3:1: ", 0), 0u)
        << static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();

    // Streams without an end token within reach, or with a bad version, read as nothing.
    std::vector<DWORD> endless(300000, 0x00000001u);
    // A valid version at the front means that the zero size can only come from the missing end
    // token.
    endless[0] = 0xFFFE0200u;
    EXPECT_EQ(D3DXGetShaderSize(endless.data()), 0u);
    // The opposite case: the end token is there, but the upper half of the first word is neither
    // 0xFFFE nor 0xFFFF.
    DWORD notAShader[] = {0x12345678u, 0x0000FFFFu};
    EXPECT_EQ(D3DXGetShaderVersion(notAShader), 0u);
    EXPECT_EQ(D3DXGetShaderConstantTable(notAShader, &table), D3DXERR_INVALIDDATA);
}

TEST(D3dxShaderCompile, AnIncludeHandlerOpensTheIncludes) {
    // Serves one header from memory and refuses any other name. The counters let the test match
    // each successful Open with its Close.
    struct Headers : ID3DXInclude {
        int opened = 0, closed = 0;
        std::string asked;
        HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override {
            asked = name;
            // Static because the compiler reads the text after Open has returned. The size passed
            // out leaves off the NUL.
            static const char text[] = "float4 shade() { return float4(0.5, 0.5, 0.5, 1); }\n";
            if (asked != "shade.h") {
                return E_FAIL;
            }
            // Counted after the name check, so a refused include doesn't raise the number.
            ++opened;
            *data = text;
            *bytes = sizeof text - 1;
            return S_OK;
        }
        HRESULT Close(LPCVOID) override {
            ++closed;
            return S_OK;
        }
    } headers;
    const std::string good = "#include \"shade.h\"\nfloat4 main() : COLOR { return shade(); }\n";
    Compiled compiled;
    ID3DXBuffer* errors = nullptr;
    take(compiled, D3DXCompileShader(good.c_str(), UINT(good.size()), nullptr, &headers, "main", "ps_2_0", 0,
                                     &compiled.code, &errors, nullptr),
         errors);
    EXPECT_EQ(compiled.result, D3D_OK) << compiled.errors;
    EXPECT_EQ(headers.opened, 1);
    EXPECT_EQ(headers.closed, 1) << "every opened include is closed";

    const std::string bad = "#include \"missing.h\"\nfloat4 main() : COLOR { return 1; }\n";
    Compiled failed;
    // The same handler is used again, but this name makes its Open fail, which must fail the whole
    // compile with a message naming the header.
    errors = nullptr;
    take(failed, D3DXCompileShader(bad.c_str(), UINT(bad.size()), nullptr, &headers, "main", "ps_2_0", 0, &failed.code,
                                   &errors, nullptr),
         errors);
    EXPECT_EQ(failed.result, D3DXERR_INVALIDDATA);
    EXPECT_NE(failed.errors.find("missing.h"), std::string::npos) << failed.errors;
}
