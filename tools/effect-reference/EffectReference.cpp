// effect_reference FX_DIR [OUT.md]: writes the reference of the effect
// library (docs/effects.md) from what the modules say of themselves: every
// class a module of FX_DIR registers, its description, and each parameter's
// name, type, range or length, default and description. The driver
// (demoxml.dll, which runs a whole show when loaded) and the template are
// left out. A kernel of the host loads the modules in-process; no window
// opens.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

// %g keeps six significant digits and drops trailing zeros, so 0.5 prints as 0.5 and 1.0 as 1,
// which keeps the range and default cells short.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A table cell: pipes and line breaks would end the cell or the row.
std::string cell(const char* text) {
    std::string out;
    // A null text counts as empty, so a missing name or description gives an empty cell instead of
    // a crash.
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (*c == '|') {
            out += "\\|";
        } else if (*c == '\n' || *c == '\r') {
            // Each character is replaced on its own, so a "\r\n" pair becomes two spaces.
            out += ' ';
        } else {
            out += *c;
        }
    }
    return out;
}

// An empty or null default shows as (empty), because a pair of backticks with nothing between them
// is not a code span in Markdown.
std::string code(const char* text) { return text != nullptr && *text != '\0' ? "`" + cell(text) + "`" : "(empty)"; }

// Writes one table row. The type name alone picks the cast, and static_cast checks nothing, so a
// parameter that reports "float", "switch" or "text" must really be of that class. Another type
// leaves range and default blank, but the row still has its five cells.
void describeParameter(std::ostream& out, const Parameter& parameter) {
    const std::string type = parameter.getTypeName();
    std::string range, byDefault;
    if (type == "float") {
        const auto& p = static_cast<const FloatParameter&>(parameter);
        range = number(p.minimum) + " to " + number(p.maximum);
        byDefault = number(p.defaultValue);
    } else if (type == "switch") {
        const auto& p = static_cast<const SwitchParameter&>(parameter);
        range = "on, off";
        byDefault = p.defaultValue != 0 ? "on" : "off";
    } else if (type == "text") {
        const auto& p = static_cast<const TextParameter&>(parameter);
        range = "at most " + std::to_string(p.maximumLength) + " characters";
        byDefault = code(p.defaultValue);
    }
    out << "| `" << cell(parameter.getName()) << "` | " << type << " | " << range << " | " << byDefault << " | "
        << cell(parameter.getDescription()) << " |\n";
}

// Writes a heading, the description and the parameter table. The module name goes out as given,
// without passing through cell().
void describeClass(std::ostream& out, EffectClass& effectClass, const std::string& module) {
    out << "\n## `" << cell(effectClass.getName()) << "` (`fx/" << module << "`)\n\n"
        << cell(effectClass.getDescription()) << "\n\n";
    const uint32_t count = effectClass.getParameterCount();
    if (count == 0) {
        out << "No parameters.\n";
        return;
    }
    out << "| parameter | type | range | default | description |\n|---|---|---|---|---|\n";
    for (uint32_t i = 0; i < count; ++i) {
        // An index without a descriptor is skipped, so the table can have fewer rows than the
        // count.
        if (const Parameter* parameter = effectClass.getParameter(i)) {
            describeParameter(out, *parameter);
        }
    }
}

// Looks at FX_DIR itself, not its subfolders. Extension and names are compared with regard to
// case.
std::vector<fs::path> libraryModules(const fs::path& folder) {
    std::vector<fs::path> modules;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".dll" && name != "demoxml.dll" && name != "template.dll") {
            modules.push_back(entry.path());
        }
    }
    // directory_iterator gives entries in no set order; sorting keeps the page the same from run
    // to run, which a comparison with the stored page needs.
    std::sort(modules.begin(), modules.end());
    return modules;
}

}  // namespace

// Exit codes: 2 for a wrong argument count, 1 for a bad folder, a module that does not load or a
// failed write, 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "Usage: effect_reference FX_DIR [OUT.md]\n";
        return 2;
    }
    // With an error_code, is_directory answers false for a path it cannot examine instead of
    // throwing.
    std::error_code error;
    if (!fs::is_directory(argv[1], error)) {
        std::cerr << "effect_reference: " << argv[1] << " is not a folder of modules\n";
        return 1;
    }
    // The page is collected in memory first, so a module that fails to load leaves an existing
    // OUT.md untouched.
    std::ostringstream out;
    out << "# The effect library\n\n"
           "Every effect class the modules of the library register, with the parameters a script sets\n"
           "in `<param name=\"…\" value=\"…\"/>` (names compared without regard to case). Colours are\n"
           "`#RRGGBB` (or `#AARRGGBB`); a switch takes `on`/`off`. This page is generated from the\n"
           "classes' own descriptions and parameter descriptors by `effect_reference` (a test fails\n"
           "when it is out of date): `build/effect_reference build/fx docs/effects.md`.\n";
    Kernel kernel;
    for (const fs::path& module : libraryModules(argv[1])) {
        // The classes of this module are those the load adds after the ones already counted: with
        // 5 before and 7 after, indices 5 and 6 are described under its name.
        const uint32_t before = kernel.getEffectClassCount();
        if (kernel.loadLibrary(module.c_str()) < 0) {
            std::cerr << "effect_reference: " << module.string() << " does not load\n";
            return 1;
        }
        for (uint32_t i = before; i < kernel.getEffectClassCount(); ++i) {
            describeClass(out, *kernel.getEffectClass(i), module.filename().string());
        }
    }
    if (argc == 2) {
        std::cout << out.str();
        return 0;
    }
    // Binary mode keeps line ends as written, and trunc drops the rest of a longer earlier page.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    return file.good() ? 0 : 1;
}
