/*
 * Hands MojoShader its own allocator and runs parse and assemble through guarded(), which returns
 * null when the call was cut short. The self pointer given to the library is the arena object, so
 * allocate() can record each block in it. release() ignores the library's frees, and the
 * destructor alone gives the memory back.
 */
#include "d3d9/shaders/MojoShaderCall.h"

#include <cstdlib>

#include "AbortGuard.h"

namespace platform::d3d9::shaders {

MojoShaderCall::~MojoShaderCall() {
    for (void* block : blocks) {
        std::free(block);
    }
}

void* MojoShaderCall::allocate(int bytes, void* self) {
    // malloc(0) may return null, which would read as a failed allocation, so a request of zero
    // bytes or fewer gets one byte.
    void* block = std::malloc(size_t(bytes > 0 ? bytes : 1));
    if (block != nullptr) {
        static_cast<MojoShaderCall*>(self)->blocks.push_back(block);
    }
    return block;
}

// Freed with the arena: a call cut short by an assertion leaves nothing behind.
void MojoShaderCall::release(void*, void*) {}

template <typename Call>
const MOJOSHADER_parseData* MojoShaderCall::guarded(Call call) {
    // The lambda handed to the guard captures nothing, so the call and its result reach it through
    // this struct.
    struct Pending {
        Call& call;
        const MOJOSHADER_parseData* result;
    } pending{call, nullptr};
    bool finished = tarvine::portable::callCatchingAbort(
        [](void* context) {
            auto* p = static_cast<Pending*>(context);
            p->result = p->call();
        },
        &pending);
    return finished ? pending.result : nullptr;
}

const MOJOSHADER_parseData* MojoShaderCall::parse(const char* profile, const uint32_t* tokens, size_t dwords) {
    return guarded([&] {
        return MOJOSHADER_parse(profile, "main", reinterpret_cast<const unsigned char*>(tokens),
                                unsigned(dwords * sizeof(uint32_t)), nullptr, 0, nullptr, 0, allocate, release, this);
    });
}

const MOJOSHADER_parseData* MojoShaderCall::assemble(const std::string& source, const AssemblyInput& input) {
    return guarded([&] {
        return MOJOSHADER_assemble(input.filename, source.data(), unsigned(source.size()), nullptr, 0, nullptr, 0,
                                   input.defines, input.defineCount, input.open, input.close, allocate, release, this);
    });
}

}  // namespace platform::d3d9::shaders
