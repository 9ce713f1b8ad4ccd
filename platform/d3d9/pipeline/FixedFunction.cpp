/*
 * Turns a small description of the fixed-function state into a linked GL program and keeps it for
 * later draws. A lookup packs the key into an integer; if that is new, vertex and fragment GLSL
 * are written from the key, compiled and linked, and the uniform locations are stored beside the
 * program name. Building needs a current GL context. The source writers and the cache share the
 * uniform and varying names as plain strings, so a rename must be made in each place.
 */
#include "d3d9/pipeline/FixedFunction.h"

#include <cstdio>
#include <string>

namespace platform::d3d9 {

// Joins the fields into 41 bits, the first one highest. A new field that affects the shader source
// must be added here as well, or keys that differ in it alone would share one program.
uint64_t PipelineKey::packed() const {
    uint64_t bits = 0;
    // Masking keeps a value from spilling into its neighbour, so each width must cover its range:
    // 6 bits hold an argument's selector with the complement (0x10) and alpha replicate (0x20)
    // flags.
    auto put = [&bits](uint64_t value, int width) { bits = (bits << width) | (value & ((1ull << width) - 1)); };
    put(pretransformed, 1);
    put(textured, 1);
    put(flatShading, 1);
    put(colorOp, 5);
    put(colorArg1, 6);
    put(colorArg2, 6);
    put(alphaOp, 5);
    put(alphaArg1, 6);
    put(alphaArg2, 6);
    put(alphaFunc, 4);
    return bits;
}

namespace {

// aPosition.w holds the reciprocal of w. Multiplying the finished position by w cancels the later
// perspective divide yet keeps interpolation perspective-correct: 0.5 gives w = 2, and ndc * 2 / 2
// is ndc again. Zero or less falls back to w = 1.
const char* kVertexPretransformed = R"(
uniform vec4 uScreen;
uniform vec2 uDepth;
void place() {
    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy - uScreen.zw) * uScreen.xy - 1.0;
    gl_Position = vec4(ndc, aPosition.z * uDepth.x + uDepth.y, 1.0) * w;
}
)";

// The incoming w is ignored and replaced by 1, since the position still has to be transformed.
const char* kVertexTransformed = R"(
uniform mat4 uTransform;
void place() { gl_Position = uTransform * vec4(aPosition.xyz, 1.0); }
)";

// The three attribute locations are fixed in the source, so vertex arrays can be set up without
// asking the program. Both place() variants have the same signature, which lets main() stay the
// same.
std::string vertexSource(const PipelineKey& key) {
    std::string flat = key.flatShading ? "flat " : "";
    return std::string("#version 330 core\n") +
           "layout(location = 0) in vec4 aPosition;\n"
           "layout(location = 1) in vec4 aDiffuse;\n"
           "layout(location = 2) in vec2 aTexCoord;\n" +
           flat + "out vec4 vDiffuse;\nout vec2 vTexCoord;\n" +
           (key.pretransformed ? kVertexPretransformed : kVertexTransformed) +
           "void main() { place(); vDiffuse = aDiffuse; vTexCoord = aTexCoord; }\n";
}

// Stage 0 has no earlier stage: "current" is the diffuse colour.
std::string argument(DWORD arg) {
    // Replication comes before the complement, so both together give one minus alpha in all
    // channels. The brackets keep the term whole inside a product.
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE: value = "tex"; break;
        case D3DTA_TFACTOR: value = "uFactor"; break;
        default: value = "diffuse"; break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) {
        value = "vec4(" + value + ".a)";
    }
    if (arg & D3DTA_COMPLEMENT) {
        value = "(vec4(1.0) - " + value + ")";
    }
    return value;
}

bool readsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

std::string operation(DWORD op, DWORD arg1, DWORD arg2, bool textured) {
    std::string a = argument(arg1);
    std::string b = argument(arg2);
    bool usesArg1 = op != D3DTOP_SELECTARG2;
    bool usesArg2 = op != D3DTOP_SELECTARG1;
    // Without a texture an operation on the texture passes the current colour
    // on, so untextured draws show their vertex colours and alpha.
    if (!textured && ((usesArg1 && readsTexture(arg1)) || (usesArg2 && readsTexture(arg2)))) {
        return "diffuse";
    }
    switch (op) {
        case D3DTOP_DISABLE: return "diffuse";
        case D3DTOP_SELECTARG1: return a;
        case D3DTOP_SELECTARG2: return b;
        case D3DTOP_MODULATE2X: return "clamp(" + a + " * " + b + " * 2.0, 0.0, 1.0)";
        case D3DTOP_MODULATE4X: return "clamp(" + a + " * " + b + " * 4.0, 0.0, 1.0)";
        case D3DTOP_ADD: return "clamp(" + a + " + " + b + ", 0.0, 1.0)";
        case D3DTOP_ADDSIGNED: return "clamp(" + a + " + " + b + " - 0.5, 0.0, 1.0)";
        case D3DTOP_SUBTRACT: return "clamp(" + a + " - " + b + ", 0.0, 1.0)";
        // Left without a clamp, as the product of two values within 0..1 stays there.
        default: return a + " * " + b;  // D3DTOP_MODULATE and what is not offered
    }
}

// Null stands for D3DCMP_ALWAYS and unknown values, and the discard is then left out.
const char* comparison(DWORD func) {
    switch (func) {
        case D3DCMP_NEVER: return "false";
        case D3DCMP_LESS: return "alpha8 < uAlphaRef";
        case D3DCMP_EQUAL: return "alpha8 == uAlphaRef";
        case D3DCMP_LESSEQUAL: return "alpha8 <= uAlphaRef";
        case D3DCMP_GREATER: return "alpha8 > uAlphaRef";
        case D3DCMP_NOTEQUAL: return "alpha8 != uAlphaRef";
        case D3DCMP_GREATEREQUAL: return "alpha8 >= uAlphaRef";
        default: return nullptr;
    }
}

std::string fragmentSource(const PipelineKey& key) {
    // The flat qualifier has to be the same on vDiffuse in both shaders, so both writers take it
    // from the same key field.
    std::string flat = key.flatShading ? "flat " : "";
    std::string source = "#version 330 core\n" + flat +
                         "in vec4 vDiffuse;\nin vec2 vTexCoord;\n"
                         "uniform sampler2D uTexture;\nuniform float uAlphaRef;\nuniform vec4 uFactor;\n"
                         "out vec4 fragColor;\n"
                         "void main() {\n"
                         "    vec4 diffuse = vDiffuse;\n";
    if (key.textured) {
        source += "    vec4 tex = texture(uTexture, vTexCoord);\n";
    }
    // A disabled colour operation switches off the whole stage, so the alpha operation is not
    // consulted either.
    if (key.colorOp == D3DTOP_DISABLE) {
        source += "    vec4 color = diffuse;\n";
    } else {
        source += "    vec4 color = vec4((" + operation(key.colorOp, key.colorArg1, key.colorArg2, key.textured) + ").rgb, (" +
                  operation(key.alphaOp, key.alphaArg1, key.alphaArg2, key.textured) + ").a);\n";
    }
    if (const char* test = comparison(key.alphaFunc)) {
        // Brings alpha to whole steps of 0..255 before comparing, so 0.2 becomes 51 and uAlphaRef
        // has to be on that scale.
        source += "    float alpha8 = floor(color.a * 255.0 + 0.5);\n";
        source += std::string("    if (!(") + test + ")) discard;\n";
    }
    source += "    fragColor = color;\n}\n";
    return source;
}

// Returns a shader the caller must delete, or 0 after printing the log, which is cut to the
// buffer's 1023 characters.
GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const PipelineKey& key) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource(key));
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource(key));
    if (vertex == 0 || fragment == 0) {
        // One of the two may have compiled; GL ignores the name 0, so both can be deleted without
        // a test.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is merely marked for deletion and goes away with the program, so nothing
    // else has to keep track of it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

// The cache owns the result and callers must not delete it. Each Program is allocated separately,
// so its address stays the same while other entries are added.
Program* ProgramCache::get(const PipelineKey& key) {
    uint64_t packed = key.packed();
    auto found = programs.find(packed);
    if (found != programs.end()) {
        return found->second.get();
    }
    auto program = std::make_unique<Program>();
    program->name = link(key);
    if (program->name == 0) {
        // Failures are remembered too: the same key then returns null at once, without compiling
        // and printing the log again on every draw.
        programs.emplace(packed, nullptr);
        return nullptr;
    }
    // A uniform that the program lacks gives -1, such as uTransform in a pretransformed one; GL
    // ignores a glUniform call on that location.
    program->transform = glGetUniformLocation(program->name, "uTransform");
    program->screen = glGetUniformLocation(program->name, "uScreen");
    program->depth = glGetUniformLocation(program->name, "uDepth");
    program->alphaRef = glGetUniformLocation(program->name, "uAlphaRef");
    program->factor = glGetUniformLocation(program->name, "uFactor");
    // glUniform1i acts on the program in use, so the new one is bound first and stays bound. A
    // lookup that finds its entry binds nothing, so callers cannot rely on either state.
    glUseProgram(program->name);
    // The sampler stays on texture unit 0 for the program's whole life, so it is set once here and
    // its location is not kept.
    glUniform1i(glGetUniformLocation(program->name, "uTexture"), 0);
    Program* result = program.get();
    programs.emplace(packed, std::move(program));
    return result;
}

}  // namespace platform::d3d9
