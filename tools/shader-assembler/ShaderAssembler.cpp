// The build's shader assembler: Direct3D 9 shader assembly files to one C++
// header of bytecode arrays, so a module creates its shaders from bytecode as
// effect code shipped with precompiled shaders does.
//
//   tarvine_shader_assembler OUT.h NAME=FILE.asm [NAME=FILE.asm ...]
//
// writes `const DWORD NAME[] = {...};` for each file (the header includes
// d3d9.h for DWORD). Errors name the file and line; nothing is written then.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "d3d9/shaders/Assembly.h"

namespace {

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.h NAME=FILE.asm...\n", argv[0]);
        return 2;
    }
    std::ostringstream header;
    header << "// Written by tarvine_shader_assembler from shader assembly; do not edit.\n#pragma once\n\n#include \"d3d9.h\"\n";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "%s: expected NAME=FILE.asm\n", argument.c_str());
            return 2;
        }
        const std::string name = argument.substr(0, equals);
        const std::string path = argument.substr(equals + 1);
        std::string source;
        if (!readFile(path, source)) {
            std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
            return 1;
        }
        std::vector<uint32_t> tokens;
        std::string error;
        if (!platform::d3d9::shaders::assembleShader(source, tokens, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        header << "\n// " << path.substr(path.find_last_of('/') + 1) << "\nconst DWORD " << name << "[] = {";
        for (size_t t = 0; t < tokens.size(); ++t) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08X", tokens[t]);
            header << (t % 8 == 0 ? "\n    " : " ") << word << ",";
        }
        header << "\n};\n";
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << header.str();
    return out ? 0 : 1;
}
