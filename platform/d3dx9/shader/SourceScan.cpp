#include "d3dx9/shader/SourceScan.h"

#include <cstdlib>
#include <regex>

namespace platform::d3dx9 {

namespace {

// The numbers of "1.0", "{1, 2, 3}", "float3(1, 2, 3)" or "true"; nothing
// when the initialiser is an expression.
std::vector<float> numbersOf(const std::string& initialiser) {
    static const std::regex constant(
        R"(^\s*(?:\w+\s*\(\s*|\{\s*)?((?:[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?[fFhH]?|true|false)(?:\s*,\s*(?:[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?[fFhH]?|true|false))*)\s*[\)\}]?\s*$)");
    std::smatch match;
    std::vector<float> values;
    if (!std::regex_match(initialiser, match, constant)) {
        return values;
    }
    std::string list = match[1];
    size_t start = 0;
    while (start <= list.size() && values.size() < 1024) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.find("true") != std::string::npos) {
            values.push_back(1.0f);
        } else if (item.find("false") != std::string::npos) {
            values.push_back(0.0f);
        } else {
            values.push_back(std::strtof(item.c_str(), nullptr));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return values;
}

}  // namespace

std::map<std::string, DeclaredGlobal> scanGlobals(const std::string& source) {
    static const std::regex declaration(
        R"(^\s*(?:(?:uniform|extern|shared|static|const|row_major|column_major|volatile)\s+)*(\w+)\s+(\w+)\s*(?:\[[^\]]*\])?\s*(?::\s*register\s*\(\s*([a-zA-Z])(\d+)\s*\))?\s*(?:<[^>]*>)?\s*(?:=\s*([^;]*))?;)");
    std::map<std::string, DeclaredGlobal> globals;
    int depth = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        std::string line = source.substr(start, end - start);
        std::smatch match;
        if (depth == 0 && line.size() < 4096 && std::regex_search(line, match, declaration) &&
            match.position(0) == 0) {
            DeclaredGlobal& global = globals[match[2]];
            global.typeName = match[1];
            if (match[3].matched) {
                global.registerKind = char(std::tolower(static_cast<unsigned char>(match[3].str()[0])));
                global.registerIndex = unsigned(std::strtoul(match[4].str().c_str(), nullptr, 10));
            }
            if (match[5].matched) {
                global.initialValue = numbersOf(match[5]);
            }
        }
        for (char c : line) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        }
        depth = depth < 0 ? 0 : depth;
        start = end + 1;
    }
    return globals;
}

}  // namespace platform::d3dx9
