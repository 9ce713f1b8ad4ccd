// The worker's include resolver: every file an #include names is asked of
// the host, which opens it as the D3DX call said (the module's ID3DXInclude
// or the including file's folder). What it gives stays until the request ends.
#pragma once

#include <list>
#include <string>

#include "d3dx9/shader/SourceFiles.h"

namespace platform::shaderworker {

class PipedIncludes : public d3dx9::IncludeResolver {
public:
    explicit PipedIncludes(int channel) : channel_(channel) {}

    std::optional<Opened> open(const std::string& requested, const std::string& includerName, bool system,
                               std::string& error) override;
    // False once the host could not be reached: the worker then ends.
    bool connected() const { return connected_; }

private:
    int channel_;
    bool connected_ = true;
    std::list<std::string> texts_;
};

}  // namespace platform::shaderworker
