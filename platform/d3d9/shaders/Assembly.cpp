/*
 * Turns shader assembly into bytecode with a guarded MojoShader call, then corrects the input
 * declarations of ps_3_0 shaders. The correction reads the usages from the source text into a
 * table by register, then walks the token stream and patches each matching dcl instruction in
 * place.
 */
#include "d3d9/shaders/Assembly.h"

#include <array>
#include <regex>

#include "d3d9/shaders/MojoShaderCall.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kDclOpcode = 0x1F;
constexpr uint32_t kRegisterInput = 1;

// The position in the list is the D3DDECLUSAGE value written into the token, so the order must not
// change: "texcoord" gives 5, "color" gives 10. An unknown name gives -1.
int usageCode(const std::string& name) {
    static const std::array<const char*, 14> names = {"position", "blendweight", "blendindices", "normal", "psize",
                                                      "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                                      "color",    "fog",         "depth",        "sample"};
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return int(i);
        }
    }
    return -1;
}

}  // namespace

void mendPixelInputUsages(const std::string& source, std::vector<uint32_t>& tokens) {
    static const std::regex version(R"(^\s*ps_3_0\b)", std::regex::icase);
    if (!std::regex_search(source, version)) {
        return;
    }
    // Captures name, optional index and register: "dcl_texcoord3 v2" gives "texcoord", "3" and
    // "2". An absent index counts as 0.
    static const std::regex declaration(R"(dcl_([a-z]+?)(\d*)\s+v(\d+))", std::regex::icase);
    std::array<int, 16> usage{}, index{};
    // -1 marks a register the source gives no known usage, and its declaration is left as it is.
    usage.fill(-1);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const int reg = std::stoi((*it)[3]);
        if (reg < 16) {
            usage[size_t(reg)] = usageCode(name);
            index[size_t(reg)] = (*it)[2].length() > 0 ? std::stoi((*it)[2]) : 0;
        }
    }
    // Starts past the version token. The bound keeps both operands of a dcl, at + 1 and at + 2,
    // inside the stream.
    for (size_t at = 1; at + 2 < tokens.size();) {
        const uint32_t token = tokens[at];
        // A comment holds its payload length in bits 16 to 30 and must be skipped whole, or its
        // data would be read as instructions: 0x0003FFFE advances by 4.
        if ((token & 0xFFFF) == 0xFFFE) {
            at += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        if ((token & 0xFFFF) == kDclOpcode) {
            const uint32_t dest = tokens[at + 2];
            // The register type is split in the token: bits 28 to 30 are its low three bits, bits
            // 11 and 12 its high two.
            const uint32_t type = ((dest >> 28) & 7) | ((dest >> 8) & 0x18);
            const uint32_t reg = dest & 0x7FF;
            if (type == kRegisterInput && reg < 16 && usage[reg] >= 0) {
                // Usage sits in bits 0 to 4 and its index in bits 16 to 19; the other bits are
                // kept. For texcoord3 the value put in is 0x00030005.
                tokens[at + 1] = (tokens[at + 1] & ~0x000F001Fu) | uint32_t(usage[reg]) | (uint32_t(index[reg] & 15) << 16);
            }
        }
        at += 1 + ((token >> 24) & 0x0F);
    }
}

bool assembleShader(const std::string& source, std::vector<uint32_t>& tokens, std::string& error) {
    // Owns the memory behind data, so the bytecode is copied into tokens before this goes out of
    // scope.
    MojoShaderCall call;
    const MOJOSHADER_parseData* data = call.assemble(source);
    if (data == nullptr) {
        error = "the assembler gave up on it (its assertion above)";
        return false;
    }
    const bool ok = data->error_count == 0 && data->output != nullptr && data->output_len % 4 == 0;
    if (ok) {
        const auto* words = reinterpret_cast<const uint32_t*>(data->output);
        tokens.assign(words, words + data->output_len / 4);
        mendPixelInputUsages(source, tokens);
    } else if (data->error_count > 0) {
        const MOJOSHADER_error& first = data->errors[0];
        error = "line " + std::to_string(first.error_position) + ": " + (first.error != nullptr ? first.error : "error");
    } else {
        error = "the assembler gave no bytecode";
    }
    return ok;
}

}  // namespace platform::d3d9::shaders
