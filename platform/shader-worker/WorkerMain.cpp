// tarvine-shader-worker: runs the shader compilers we do not own (glslang,
// SPIRV-Cross, MojoShader's assembler) for the platform library, which
// starts it with its end of a socket on descriptor 3. It greets, then runs
// one request after another until the host closes the socket. A crash or a
// hang here costs the host one error result, never its life.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "d3dx9/shader/WorkerProtocol.h"
#include "shader-worker/PipedIncludes.h"
#include "shader-worker/RunRequest.h"

using namespace platform::d3dx9::worker;

// In a sanitizer build, a compiler's crash is the crash the host is told of
// (not a sanitizer's report it cannot see, as the worker's output goes
// nowhere), and what the compilers keep until the process ends is no leak.
extern "C" const char* __asan_default_options() { return "handle_segv=0:handle_sigbus=0:detect_leaks=0"; }

namespace {

// A compiler caught in a loop never reads the socket again: a watch of its
// own ends the worker as soon as the host's end of it is gone (the host
// ended, or gave up on this request), whatever the compiler is doing.
void watchForTheHostsEnd(int channel) {
    std::thread([channel] {
        pollfd watched{channel, POLLRDHUP, 0};
        while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }).detach();
}

}  // namespace

int main() {
    const int channel = kChannelDescriptor;
    watchForTheHostsEnd(channel);
    if (writeFrame(channel, FrameType::Hello, MessageWriter().word(kProtocolVersion).bytes()) != Transfer::Done) {
        return 1;
    }
    for (;;) {
        FrameType type{};
        std::string payload;
        CompileRequest request;
        Transfer got = readFrame(channel, type, payload);
        if (got == Transfer::Closed) {
            return 0;  // the host is done
        }
        if (got != Transfer::Done || type != FrameType::Request || !decode(payload, request)) {
            return 2;
        }
        platform::shaderworker::PipedIncludes includes(channel);
        CompileResult result = platform::shaderworker::runRequest(request, includes);
        if (encode(result).size() > kMaxFrameBytes) {
            result = CompileResult{{}, {}, "ERROR " + request.name + ":1:1: the result is larger than the " +
                                               std::to_string(kMaxFrameBytes >> 20) + " MiB a result may have\n"};
        }
        if (!includes.connected() || writeFrame(channel, FrameType::Result, encode(result)) != Transfer::Done) {
            return 1;
        }
    }
}
