// Shader and effect source text: files read whole within a size bound, the
// files an #include names (through the module's ID3DXInclude, or from the
// folder of the including file), and the #define lines of D3DXMACRO arrays.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "d3dx9shader.h"

namespace platform::d3dx9 {

// The largest source file read, 4 MiB: far beyond any shader, small enough
// that a wrong path (a device, a huge data file) is refused before reading.
constexpr size_t kMaxSourceBytes = 4u << 20;
// Nested #include levels followed before the compile stops.
constexpr size_t kMaxIncludeDepth = 32;

struct SourceText {
    std::string name;  // the path as given, shown in messages
    std::string text;
    bool fromFile = false;  // else from memory, which has no folder for its #include files
};

// The file's text, or an error line naming what went wrong.
std::optional<SourceText> readSourceFile(const std::string& path, std::string& error);

// Source handed to a D3DX call: text in memory (length 0: up to its NUL), named
// "memory" in messages, or a file by its path. Nothing when there is none or
// it is larger than a source may be; error says why.
std::optional<SourceText> sourceFromMemory(const void* data, UINT length, std::string& error);
std::optional<SourceText> sourceFromFile(LPCSTR path, std::string& error);

// "#define NAME DEFINITION" lines for a {null, null}-terminated macro array
// (at most 1024 entries are read).
std::string macroLines(const D3DXMACRO* defines);

// Opens the files an #include names, for the compilers; what it opens stays
// valid until it goes.
class IncludeResolver {
public:
    struct Opened {
        std::string name;  // resolved name, used as the includer of its own includes
        const char* data = nullptr;
        size_t bytes = 0;
    };
    virtual ~IncludeResolver() = default;
    // Nothing when the file cannot be opened; error says why.
    virtual std::optional<Opened> open(const std::string& requested, const std::string& includerName, bool system,
                                       std::string& error) = 0;
};

// The host's resolver: through the module's ID3DXInclude when it gives one,
// else (as D3DX does without one) relative to the folder of the including
// file for source from a file; source from memory has no folder, so its
// #include is an error that says to give an include handler.
class HostIncludes : public IncludeResolver {
public:
    HostIncludes(ID3DXInclude* include, std::string rootName, bool rootIsFile)
        : include_(include), rootName_(std::move(rootName)), rootIsFile_(rootIsFile) {}
    ~HostIncludes() override;
    HostIncludes(const HostIncludes&) = delete;
    HostIncludes& operator=(const HostIncludes&) = delete;

    std::optional<Opened> open(const std::string& requested, const std::string& includerName, bool system,
                               std::string& error) override;

private:
    struct Held {
        std::string text;              // read from a folder
        LPCVOID moduleData = nullptr;  // or lent by the module's ID3DXInclude until Close
    };
    ID3DXInclude* include_;
    std::string rootName_;
    bool rootIsFile_;
    std::vector<std::unique_ptr<Held>> held_;
};

}  // namespace platform::d3dx9
