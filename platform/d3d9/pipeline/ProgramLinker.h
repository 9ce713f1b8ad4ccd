// GL programs linked from one vertex half and one fragment half, kept by the
// pair of their ids for the device's life, with the uniform locations of each
// half inside the program (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <utility>

#include "d3d9/pipeline/Stage.h"

namespace platform::d3d9 {

struct LinkedProgram {
    GLuint name = 0;
    std::unique_ptr<StageUniforms> vertexUniforms;
    std::unique_ptr<StageUniforms> fragmentUniforms;
};

class ProgramLinker {
public:
    ProgramLinker() = default;
    ProgramLinker(const ProgramLinker&) = delete;
    ProgramLinker& operator=(const ProgramLinker&) = delete;

    // The program of the pair, linked on first use; null when it does not
    // link (logged once, answered null from then on).
    LinkedProgram* program(const Stage& vertex, const Stage& fragment);
    // Drops the programs a half that is going took part in (their GL names
    // too when the context is current).
    void forget(uint64_t stageId, bool contextCurrent);

private:
    std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<LinkedProgram>> programs;
};

}  // namespace platform::d3d9
