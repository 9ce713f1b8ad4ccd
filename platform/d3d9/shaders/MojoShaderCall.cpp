#include "d3d9/shaders/MojoShaderCall.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace platform::d3d9::shaders {

namespace {

// Where an abort inside a guarded call on this thread returns to.
thread_local sigjmp_buf* guardedReturn = nullptr;
struct sigaction previousAbortAction;

void onAbort(int signal) {
    if (guardedReturn != nullptr) {
        siglongjmp(*guardedReturn, 1);
    }
    // Not MojoShader's: whoever handled it before handles it now.
    sigaction(SIGABRT, &previousAbortAction, nullptr);
    raise(signal);
}

void installAbortHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = onAbort;
        sigemptyset(&action.sa_mask);
        sigaction(SIGABRT, &action, &previousAbortAction);
    });
}

}  // namespace

MojoShaderCall::~MojoShaderCall() {
    for (void* block : blocks) {
        std::free(block);
    }
}

void* MojoShaderCall::allocate(int bytes, void* self) {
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
    installAbortHandler();
    sigjmp_buf here;
    const MOJOSHADER_parseData* result = nullptr;
    if (sigsetjmp(here, 1) == 0) {
        guardedReturn = &here;
        result = call();
    }
    guardedReturn = nullptr;
    return result;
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
