/*
 * Runs compile requests in a separate process, so that a crash or hang there becomes an error
 * message in the host. run starts a worker when none is alive, exchange carries one request over a
 * socket pair and answers include questions until a result arrives, and reap collects the process
 * after any failure. pid_ and channel_ are set and cleared together: both valid while a worker is
 * usable, both -1 otherwise. A worker that answered is kept for the next request.
 */
#include "d3dx9/shader/CompilerWorker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "d3dx9/shader/Messages.h"

extern char** environ;

namespace platform::d3dx9 {

namespace {

using worker::FrameType;
using worker::Transfer;

// How long a worker that closed its end is given to finish ending before it
// is killed, so that its own cause of death can be told.
constexpr std::chrono::milliseconds kEndingGrace{2000};

const char* compilerName(worker::CompileKind kind) {
    switch (kind) {
        case worker::CompileKind::HlslPreprocess:
            return "the HLSL preprocessor";
        case worker::CompileKind::Assembly:
            return "the shader assembler";
        default:
            return "the HLSL compiler";
    }
}

// Rounds to the nearest tenth and drops a zero tenth: 1250 ms gives 13 tenths, shown as "1.3 s",
// and 10000 ms gives 100 tenths, shown as "10 s".
std::string seconds(std::chrono::milliseconds time) {
    auto tenths = (time.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

// A socket end for the worker that does not already sit on the descriptor
// it is moved to (a dup2 onto itself would keep its close-on-exec flag).
int movableEnd(int fd) {
    if (fd != worker::kChannelDescriptor) {
        return fd;
    }
    // The lowest free number above the channel's is taken, so the copy cannot land on the channel
    // descriptor again.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, worker::kChannelDescriptor + 1);
    ::close(fd);
    return moved;
}

}  // namespace

const std::string& CompilerWorker::besideLibrary() {
    // Asks the loader which file holds this very function, then swaps the file name for the
    // worker's. The path is worked out once; with no slash in the library's name it is the bare
    // worker file name.
    static const std::string path = [] {
        Dl_info info{};
        std::string library = dladdr(reinterpret_cast<void*>(&CompilerWorker::besideLibrary), &info) && info.dli_fname
                                  ? info.dli_fname
                                  : "";
        size_t slash = library.find_last_of('/');
        return (slash == std::string::npos ? std::string() : library.substr(0, slash + 1)) + worker::kWorkerFileName;
    }();
    return path;
}

CompilerWorker::~CompilerWorker() { stop(); }

void CompilerWorker::stop() {
    if (pid_ > 0) {
        reap(true);
    }
}

// Needs a valid pid_. With kill false the worker is polled for up to kEndingGrace so that its own
// signal or exit status can be reported; with kill true it is killed at once. Either way the
// channel is closed, the process is waited for and pid_ is reset, which leaves run free to start
// another.
std::string CompilerWorker::reap(bool kill) {
    if (channel_ >= 0) {
        ::close(channel_);
        channel_ = -1;
    }
    int status = 0;
    pid_t ended = 0;
    if (!kill) {
        auto deadline = std::chrono::steady_clock::now() + kEndingGrace;
        while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Still zero when killing was asked for or the grace ran out. The blocking wait is repeated
    // when a signal interrupts it, as otherwise a zombie would stay behind.
    if (ended == 0) {
        ::kill(pid_, SIGKILL);
        while ((ended = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        // From here on a death by signal is the host's own SIGKILL, which must not be reported as
        // the worker's crash.
        kill = true;
    }
    pid_ = -1;
    if (ended < 0) {
        return "it ended";  // reaped elsewhere: the host ignores SIGCHLD
    }
    if (WIFSIGNALED(status) && !kill) {
        return strsignal(WTERMSIG(status));
    }
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return "it was stopped";
}

// Call it with no worker running, since it overwrites pid_ and channel_. The host closes its copy
// of the worker's end after the spawn; while that copy stayed open, the worker's death would not
// show as a closed channel.
std::string CompilerWorker::start(const std::string& executable, std::chrono::milliseconds timeLimit) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return std::string("no socket for it: ") + strerror(errno);
    }
    ends[1] = movableEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The compilers' own chatter goes nowhere; everything the host hears comes over the socket.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The duplicate has no close-on-exec flag, so it is the one end of the pair that survives into
    // the worker.
    posix_spawn_file_actions_adddup2(&actions, ends[1], worker::kChannelDescriptor);
    // Whatever signals the host catches, blocks or ignores, the worker starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own: a terminal's Ctrl-C or Ctrl-Z is for the host, which decides.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // posix_spawn takes a non-const argument array, hence the writable copy of the path.
    std::string name = executable;
    char* arguments[] = {name.data(), nullptr};
    int failed = posix_spawn(&pid_, executable.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        pid_ = -1;
        return "'" + executable + "' could not be started (" + strerror(failed) + ")";
    }
    channel_ = ends[0];
    worker::WaitBudget budget(timeLimit);
    FrameType type{};
    std::string hello;
    Transfer got = worker::readFrame(channel_, type, hello, &budget);
    uint32_t version = 0;
    // The greeting must be a Hello frame whose first word is the version. Anything else that
    // arrives whole counts as greeted below and is reported as a protocol mismatch.
    if (got == Transfer::Done && type == FrameType::Hello && worker::MessageReader(hello).word(version) &&
        version == worker::kProtocolVersion) {
        return {};
    }
    bool greeted = got == Transfer::Done;
    // Only a worker that closed the channel itself is given time to end; one that is silent or
    // speaks wrongly is killed.
    std::string how = reap(got != Transfer::Closed);
    return "'" + executable + "' " +
           (greeted ? "speaks another protocol version (is it from another build of Tarvine?)"
                    : got == Transfer::TimedOut ? "did not answer within " + seconds(timeLimit)
                                                : "ended as it started (" + how + ")");
}

// The worker leads after the request is sent: each frame it sends is either an include question,
// answered before the next read, or the result. On return either outcome.answered is true or
// failure says what broke, and run relies on that to choose its message.
void CompilerWorker::exchange(const worker::CompileRequest& request, IncludeResolver& includes,
                              worker::WaitBudget& budget, Outcome& outcome, Transfer& failure) {
    failure = worker::writeFrame(channel_, FrameType::Request, worker::encode(request), &budget);
    while (failure == Transfer::Done) {
        FrameType type{};
        std::string payload;
        failure = worker::readFrame(channel_, type, payload, &budget);
        if (failure != Transfer::Done) {
            return;
        }
        IncludeRecord record;
        if (type == FrameType::Result && worker::decode(payload, outcome.result)) {
            outcome.answered = true;
            return;
        }
        // A Result frame that did not decode also arrives here and counts as malformed.
        if (type != FrameType::IncludeQuestion || !worker::decode(payload, record.question)) {
            failure = Transfer::Malformed;
            return;
        }
        record.answer = answerInclude(includes, record.question);
        failure = worker::writeFrame(channel_, FrameType::IncludeAnswer, worker::encode(record.answer), &budget);
        outcome.includes.push_back(std::move(record));
    }
}

CompilerWorker::Outcome CompilerWorker::run(const std::string& executable, const worker::CompileRequest& request,
                                            IncludeResolver& includes, std::chrono::milliseconds timeLimit) {
    Outcome outcome;
    int status = 0;
    // Without blocking, zero means still running. Any other value means the process has ended or
    // can no longer be waited for, so its pid must be forgotten before something signals it.
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) != 0) {  // ended while it waited for work
        pid_ = -1;
        ::close(channel_);
        channel_ = -1;
    }
    if (pid_ < 0) {
        std::string failed = start(executable, timeLimit);
        if (!failed.empty()) {
            outcome.result.errors = errorLine(request.name, 1, 1, "no shader can be compiled: the compiler worker " +
                                                                      failed + "; it belongs beside " +
                                                                      "libtarvine_platform.so");
            return outcome;
        }
    }
    worker::WaitBudget budget(timeLimit);
    Transfer failure = Transfer::Done;
    exchange(request, includes, budget, outcome, failure);
    // Answered also covers sources with compile errors: those come back in the result, and the
    // worker stays alive.
    if (outcome.answered) {
        return outcome;
    }
    std::string who = compilerName(request.kind);
    // After a timeout or a malformed frame the worker may still be running and its stream is out
    // of step, so it is killed rather than reused.
    std::string how = reap(failure != Transfer::Closed);
    std::string message;
    if (failure == Transfer::TimedOut) {
        message = who + " did not finish within " + seconds(timeLimit) + " on this source and was stopped";
    } else if (failure == Transfer::Malformed) {
        message = who + " gave an answer that cannot be read and was stopped";
    } else {
        message = who + " crashed on this source (" + how + "); look for a typo near the last change";
    }
    // Drops whatever a failed decode may have left in the result.
    outcome.result = {};
    outcome.result.errors = errorLine(request.name, 1, 1, message);
    return outcome;
}

}  // namespace platform::d3dx9
