/*
 * Turns HLSL into SPIR-V with glslang, or only preprocesses it, and rewrites glslang's log as
 * error lines with columns. Both entry points build their shader through the same helper and lend
 * it an includer. The includer records the text of each opened file in a map while glslang reads,
 * and the log translation then searches that map for columns. The shader keeps raw pointers into
 * the HlslSource and its input holder, so both must outlive the parse.
 */
#include "d3dx9/shader/HlslFrontEnd.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <map>
#include <mutex>
#include <regex>
#include <sstream>

namespace platform::d3dx9 {

namespace {

// glslang needs its process set up before the first TShader is made. If several threads arrive
// together, one does the work and the others wait for it.
void initialiseGlslangOnce() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Lends glslang the files an #include names and remembers their text, so that
// messages about them can be given a column.
class Includer : public glslang::TShader::Includer {
public:
    Includer(IncludeResolver& resolver, std::map<std::string, std::string>& texts)
        : resolver_(resolver), texts_(texts) {}

    IncludeResult* includeLocal(const char* name, const char* includer, size_t depth) override {
        return include(name, includer, depth, false);
    }
    IncludeResult* includeSystem(const char* name, const char* includer, size_t depth) override {
        return include(name, includer, depth, true);
    }
    void releaseInclude(IncludeResult* result) override { delete result; }

private:
    // A failure is a result with an empty header name. The result stores only a pointer to the
    // message, so the text lives in the member failure_; a local string would be gone by the time
    // glslang reads it.
    IncludeResult* include(const char* name, const char* includer, size_t depth, bool system) {
        // Also ends a file that includes itself without a guard.
        if (depth > kMaxIncludeDepth) {
            failure_ = "#include nests deeper than " + std::to_string(kMaxIncludeDepth) + " levels";
            return new IncludeResult("", failure_.c_str(), failure_.size(), nullptr);
        }
        std::string error;
        auto opened = resolver_.open(name, includer ? includer : "", system, error);
        if (!opened) {
            failure_ = error;
            return new IncludeResult("", failure_.c_str(), failure_.size(), nullptr);
        }
        // Keyed by the resolver's name, not the one written in the #include, because that name is
        // handed to glslang and comes back in its messages. A file included twice keeps one entry.
        texts_[opened->name].assign(opened->data, opened->bytes);
        return new IncludeResult(opened->name, opened->data, opened->bytes, nullptr);
    }

    IncludeResolver& resolver_;
    std::map<std::string, std::string>& texts_;
    std::string failure_;  // glslang shows the text of a failed include as the reason
};

// The column of the first quoted token of message on the given line, else 1.
unsigned columnOf(const std::string& message, const std::string* text, unsigned line) {
    // For the message "'foo' : undeclared identifier" and the line "  x = foo;" the token is foo,
    // found at offset 6, which gives column 7.
    size_t open = message.find('\'');
    size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
    if (!text || close == std::string::npos || close == open + 1) {
        return 1;
    }
    std::string token = message.substr(open + 1, close - open - 1);
    size_t start = 0;
    // Skips line - 1 newlines. When the text has fewer lines, start ends as npos and the column
    // falls back to 1.
    for (unsigned l = 1; l < line && start != std::string::npos; ++l) {
        start = text->find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    if (start == std::string::npos) {
        return 1;
    }
    size_t end = text->find('\n', start);
    std::string lineText = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t at = lineText.find(token);
    return at == std::string::npos ? 1 : unsigned(at + 1);
}

// glslang's "ERROR: file:line: message" log as our lines; messages without a
// place are put at the start of the source.
std::string translateLog(const std::string& log, const std::string& rootName,
                         const std::map<std::string, std::string>& texts) {
    // The file group is greedy, so colons in a path survive: "ERROR: C:/a.hlsl:12: text" splits
    // into C:/a.hlsl, 12 and text.
    static const std::regex placed(R"(^(ERROR|WARNING): (.*):(\d+): (.*)$)");
    // The closing count, such as "ERROR: 2 compilation errors.", has no place and would otherwise
    // be reported as an error of its own.
    static const std::regex summary(R"(^ERROR: \d+ compilation errors?\..*$)");
    std::istringstream lines(log);
    std::string line, out, unplaced;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, placed)) {
            if (match[1] != "ERROR") {
                continue;
            }
            std::string file = match[2];
            unsigned number = unsigned(std::stoul(match[3]));
            std::string message = match[4];
            // For a message of blanks only, npos + 1 wraps to 0 and the whole string is erased.
            message.erase(message.find_last_not_of(" \t\r") + 1);
            auto text = texts.find(file);
            out += errorLine(file, number, columnOf(message, text == texts.end() ? nullptr : &text->second, number),
                             message);
        } else if (line.rfind("ERROR: ", 0) == 0 && !std::regex_match(line, summary)) {
            unplaced += errorLine(rootName, 1, 1, line.substr(7));
        }
    }
    // Errors without a place are returned only if none had one. Both can be empty, so callers
    // supply a general message.
    return out.empty() ? unplaced : out;
}

// A glslang shader with the strings it points to, which must outlive parsing.
struct ShaderInput {
    std::unique_ptr<glslang::TShader> shader;
    std::string preamble;
    const char* text = nullptr;
    int length = 0;
    const char* name = nullptr;
};

// The holder is on the heap because glslang keeps the addresses of its text, length and name
// members, not copies; they must not move after this call.
std::unique_ptr<ShaderInput> makeShader(const HlslSource& source) {
    initialiseGlslangOnce();
    EShLanguage stage = source.pixelShader ? EShLangFragment : EShLangVertex;
    auto input = std::make_unique<ShaderInput>();
    input->shader = std::make_unique<glslang::TShader>(stage);
    glslang::TShader& shader = *input->shader;
    input->preamble = source.defines;
    if (source.rowMajorMatrices) {
        // A directive needs its own line, so source.defines has to be empty or end in a newline.
        input->preamble += "#pragma pack_matrix(row_major)\n";
    }
    shader.setPreamble(input->preamble.c_str());
    input->text = source.text.c_str();
    input->length = int(source.text.size());
    input->name = source.name.c_str();
    shader.setStringsWithLengthsAndNames(&input->text, &input->length, &input->name, 1);
    shader.setEntryPoint(source.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Lets glslang carry HLSL semantics into the SPIR-V as decorations.
    shader.setEnvTargetHlslFunctionality1();
    return input;
}

// Shared by parsing, preprocessing and linking, so that the steps apply the same rules. The DX9
// flag makes glslang accept Direct3D 9 style samplers.
constexpr EShMessages kMessages =
    EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslDX9Compatible | EShMsgHlslLegalization);

}  // namespace

SpirvModule compileHlsl(const HlslSource& source, IncludeResolver& includes) {
    SpirvModule module;
    std::unique_ptr<ShaderInput> input = makeShader(source);
    glslang::TShader* shader = input->shader.get();
    // The includer adds only included files, so the root text is entered here, under the same name
    // makeShader gives glslang.
    std::map<std::string, std::string> texts{{source.name, source.text}};
    Includer includer(includes, texts);
    if (!shader->parse(GetDefaultResources(), 100, false, kMessages, includer)) {
        module.errors = translateLog(shader->getInfoLog(), source.name, texts);
        // compileHlslShader passes these errors on as they are; without the fallback a failure
        // could reach the user with no message.
        if (module.errors.empty()) {
            module.errors = errorLine(source.name, 1, 1, "the shader does not compile");
        }
        return module;
    }
    // Declared after input and so destroyed before it, as glslang requires a program to go before
    // its shaders.
    glslang::TProgram program;
    program.addShader(shader);
    bool linked = program.link(kMessages);
    // Linking can succeed without the entry point and leave just a note in the log, so the log is
    // searched on success too.
    if (linked && std::string(program.getInfoLog()).find("Entry point not found") != std::string::npos) {
        module.errors = errorLine(source.name, 1, 1, "the entry point '" + source.entryPoint + "' is not defined");
        return module;
    }
    if (!linked) {
        module.errors = translateLog(program.getInfoLog(), source.name, texts);
        if (module.errors.empty()) {
            module.errors = errorLine(source.name, 1, 1, "the shader does not link (is '" + source.entryPoint +
                                                             "' its entry point?)");
        }
        return module;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false;  // legalises what HLSL allows and SPIR-V does not (samplers in locals)
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(shader->getStage()), module.words, &logger, &options);
    // Empty words are the sign of failure for callers; whatever the logger gathered is dropped
    // when code was written.
    if (module.words.empty()) {
        module.errors = errorLine(source.name, 1, 1, "no code was generated: " + logger.getAllMessages());
    }
    return module;
}

// module.words stays empty even on success, so success has to be judged by empty errors, not by
// words as after compileHlsl.
SpirvModule preprocessHlsl(const HlslSource& source, IncludeResolver& includes, std::string& text) {
    SpirvModule module;
    std::unique_ptr<ShaderInput> input = makeShader(source);
    glslang::TShader* shader = input->shader.get();
    std::map<std::string, std::string> texts{{source.name, source.text}};
    Includer includer(includes, texts);
    if (!shader->preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &text, includer)) {
        module.errors = translateLog(shader->getInfoLog(), source.name, texts);
        if (module.errors.empty()) {
            module.errors = errorLine(source.name, 1, 1, "the source does not preprocess");
        }
    }
    return module;
}

}  // namespace platform::d3dx9
