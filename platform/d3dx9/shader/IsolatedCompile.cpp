#include "d3dx9/shader/IsolatedCompile.h"

#include <atomic>
#include <mutex>

#include "d3dx9/shader/CompileCache.h"
#include "d3dx9/shader/CompilerWorker.h"
#include "d3dx9/shader/Messages.h"

namespace platform::d3dx9 {

namespace {

// The worker, its lock and the kept results: one of each per process.
struct Isolation {
    std::mutex workerLock;  // one request in the worker at a time
    CompilerWorker worker;
    CompileCache cache;
    std::atomic<unsigned long> requests{0};
    std::atomic<int> timeLimitMs{0};
    std::string pathForTests;  // under workerLock
};

Isolation& isolation() {
    static Isolation* shared = new Isolation;  // never destroyed: a worker left running ends with the host's socket
    return *shared;
}

}  // namespace

CompileResult compileIsolated(const CompileRequest& request, IncludeResolver& includes) {
    Isolation& shared = isolation();
    const std::string key = worker::encode(request);
    if (key.size() > worker::kMaxFrameBytes) {
        return {{}, {}, errorLine(request.name, 1, 1, "the source is larger than the " +
                                                          std::to_string(worker::kMaxFrameBytes >> 20) +
                                                          " MiB a compile may be given")};
    }
    if (std::optional<CompileResult> kept = shared.cache.find(key, includes)) {
        return *kept;
    }
    CompilerWorker::Outcome outcome;
    {
        std::lock_guard<std::mutex> lock(shared.workerLock);
        int limit = shared.timeLimitMs.load();
        std::string executable = shared.pathForTests.empty() ? CompilerWorker::besideLibrary() : shared.pathForTests;
        ++shared.requests;
        outcome = shared.worker.run(executable, request, includes,
                                    limit > 0 ? std::chrono::milliseconds(limit) : kCompileTimeLimit);
    }
    // What the compilers said is kept; a crash, a hang or a missing worker is asked again next time.
    if (outcome.answered) {
        shared.cache.keep(key, std::move(outcome.includes), outcome.result);
    }
    return std::move(outcome.result);
}

std::vector<std::pair<std::string, std::string>> macroList(const D3DXMACRO* defines) {
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; defines && i < 1024 && defines[i].Name; ++i) {
        list.emplace_back(defines[i].Name, defines[i].Definition ? defines[i].Definition : "");
    }
    return list;
}

}  // namespace platform::d3dx9

namespace platform::testing {

unsigned long shaderWorkerRequests() { return d3dx9::isolation().requests.load(); }

int shaderWorkerProcess() {
    std::lock_guard<std::mutex> lock(d3dx9::isolation().workerLock);
    return int(d3dx9::isolation().worker.process());
}

void setShaderWorkerTimeLimit(int milliseconds) { d3dx9::isolation().timeLimitMs = milliseconds; }

void setShaderWorkerPath(const char* path) {
    std::lock_guard<std::mutex> lock(d3dx9::isolation().workerLock);
    d3dx9::isolation().pathForTests = path ? path : "";
    d3dx9::isolation().worker.stop();
}

void clearShaderCompileCache() { d3dx9::isolation().cache.clear(); }

}  // namespace platform::testing
