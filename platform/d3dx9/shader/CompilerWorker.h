// The host's end of one compiler worker process (platform/shader-worker):
// started when a request needs it, given one request at a time, killed when
// it overruns the time limit, started again for the next request after it
// crashed or hung. Not thread-safe by itself: compileIsolated keeps one
// worker behind a lock (platform-internal).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "d3dx9/shader/CompileCache.h"
#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::d3dx9 {

// How long one request may run in the worker (its own time: answering its
// #include questions is the host's). Far beyond any real shader's compile,
// which takes milliseconds.
constexpr std::chrono::milliseconds kCompileTimeLimit{10000};

class CompilerWorker {
public:
    CompilerWorker() = default;
    ~CompilerWorker();
    CompilerWorker(const CompilerWorker&) = delete;
    CompilerWorker& operator=(const CompilerWorker&) = delete;

    struct Outcome {
        worker::CompileResult result;
        std::vector<IncludeRecord> includes;  // what the compile asked for, in order
        bool answered = false;  // false: the worker crashed, hung or could not start (result.errors says which)
    };
    // executable: the worker's path. The includes the compile asks for are
    // answered from includes on the calling thread.
    Outcome run(const std::string& executable, const worker::CompileRequest& request, IncludeResolver& includes,
                std::chrono::milliseconds timeLimit);

    // The worker's path: beside the platform library, wherever that was loaded from.
    static const std::string& besideLibrary();

    pid_t process() const { return pid_; }
    // Ends the worker, if one runs; the next request starts another.
    void stop();

private:
    // An empty string once a worker runs and has greeted, else why not.
    std::string start(const std::string& executable, std::chrono::milliseconds timeLimit);
    // How the worker ended, after it closed its end or was killed; it is reaped.
    std::string reap(bool kill);
    void exchange(const worker::CompileRequest& request, IncludeResolver& includes, worker::WaitBudget& budget,
                  Outcome& outcome, worker::Transfer& failure);

    pid_t pid_ = -1;
    int channel_ = -1;
};

}  // namespace platform::d3dx9
