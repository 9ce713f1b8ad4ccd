// One call into MojoShader that cannot take the process down: its memory
// comes from an arena freed with this object, and an assertion MojoShader
// fails on malformed bytecode (it calls abort) ends the call instead of the
// process (platform-internal).
#pragma once

#include <mojoshader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d9::shaders {

// What an assembly may take beside its text: the file name its messages
// name, macros, and the callbacks that open #include files. MojoShader hands
// the callbacks the arena's own pointer, so they find their context
// elsewhere.
struct AssemblyInput {
    const char* filename = nullptr;
    const MOJOSHADER_preprocessorDefine* defines = nullptr;
    unsigned defineCount = 0;
    MOJOSHADER_includeOpen open = nullptr;
    MOJOSHADER_includeClose close = nullptr;
};

class MojoShaderCall {
public:
    MojoShaderCall() = default;
    ~MojoShaderCall();
    MojoShaderCall(const MojoShaderCall&) = delete;
    MojoShaderCall& operator=(const MojoShaderCall&) = delete;

    // The translation of dwords tokens to profile; null when MojoShader gave
    // up on an assertion. Valid while this object lives.
    const MOJOSHADER_parseData* parse(const char* profile, const uint32_t* tokens, size_t dwords);
    // The bytecode of assembly source, or null likewise.
    const MOJOSHADER_parseData* assemble(const std::string& source, const AssemblyInput& input = {});

private:
    template <typename Call>
    const MOJOSHADER_parseData* guarded(Call call);
    static void* allocate(int bytes, void* self);
    static void release(void* block, void* self);

    std::vector<void*> blocks;
};

}  // namespace platform::d3d9::shaders
