/*
 * Links a vertex and a fragment half into a GL program and keeps it under the pair of stage ids. A
 * failed pair is stored as null, so it is neither linked nor logged again. The map owns the
 * results, and callers' pointers last until forget drops the entry.
 */
#include "d3d9/pipeline/ProgramLinker.h"

#include <cstdio>

namespace platform::d3d9 {

LinkedProgram* ProgramLinker::program(const Stage& vertex, const Stage& fragment) {
    const auto key = std::make_pair(vertex.id(), fragment.id());
    auto found = programs.find(key);
    if (found != programs.end()) {
        return found->second.get();
    }
    GLuint name = glCreateProgram();
    glAttachShader(name, vertex.shader());
    glAttachShader(name, fragment.shader());
    glLinkProgram(name);
    // Once linked, the program no longer needs its shaders; detaching stops it from keeping
    // deleted ones alive.
    glDetachShader(name, vertex.shader());
    glDetachShader(name, fragment.shader());
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(name, sizeof log, nullptr, log);
        std::fprintf(stderr, "d3d9: a vertex and a fragment half do not link: %s\n", log);
        glDeleteProgram(name);
        programs.emplace(key, nullptr);
        return nullptr;
    }
    auto linked = std::make_unique<LinkedProgram>();
    linked->name = name;
    // Uniform locations exist only after a successful link.
    linked->vertexUniforms = vertex.locate(name);
    linked->fragmentUniforms = fragment.locate(name);
    LinkedProgram* result = linked.get();
    programs.emplace(key, std::move(linked));
    return result;
}

void ProgramLinker::forget(uint64_t stageId, bool contextCurrent) {
    for (auto it = programs.begin(); it != programs.end();) {
        if (it->first.first != stageId && it->first.second != stageId) {
            ++it;
            continue;
        }
        // Failed pairs have no GL program to delete.
        if (contextCurrent && it->second != nullptr) {
            glDeleteProgram(it->second->name);
        }
        // erase returns the next entry, so the loop does not advance again.
        it = programs.erase(it);
    }
}

}  // namespace platform::d3d9
