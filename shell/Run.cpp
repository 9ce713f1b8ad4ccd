#include "shell/Run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/Kernel.h"
#include "shell/BuildStamp.h"
#include "shell/Log.h"
#include "shell/LogLock.h"

char scriptName[scriptNameCapacity];
int scriptArgumentCount = 0;
char** scriptArguments = nullptr;
KernelInterface* kernelInterface = nullptr;

namespace {
constexpr const char* defaultScriptName = "script.txt";
constexpr const char* driverModule = "fx/demoxml.dll";
constexpr const char* logFile = "log.txt";

// Claims the run folder through its log file. False when another host runs
// here: then this one touches neither its log nor its key log.
bool claimRunFolder(LogLock& lock) {
    switch (lock.acquire(logFile)) {
        case LogLock::Result::held:
        case LogLock::Result::unavailable:   // the log's lines are skipped, as for any unwritable log
            return true;
        case LogLock::Result::symlink:
            std::printf("tarvine: %s is a symbolic link; it is not followed, and this run logs to the console only\n",
                        logFile);
            return true;
        case LogLock::Result::busy:
            std::fprintf(stderr,
                         "tarvine: another Tarvine is running in this folder (it holds %s); wait for it to end or run "
                         "this one in another folder\n",
                         logFile);
            return false;
    }
    return false;
}

}  // namespace

bool setScriptName(const char* argument) {
    std::strcpy(scriptName, defaultScriptName);
    if (argument == nullptr) {
        return true;
    }
    if (std::strlen(argument) >= scriptNameCapacity) {
        return false;
    }
    std::strcpy(scriptName, argument);
    return true;
}

int run() {
    std::printf("Tarvine (Build: %s %s)\n", buildTime(), buildDate());
    std::printf("A real-time demo host: the pictures and the music come from its modules.\n\n");
    std::fflush(stdout);

    LogLock lock;
    if (!claimRunFolder(lock)) {
        return TARVINE_EXIT_RUN_FAILURE;
    }
    std::fflush(stdout);

    getLog().setPrefixFlags(0);
    getLog().setFileName(logFile);
    getLog().setDestinations(Log::toFile | Log::toConsole);
    getLog().setEnabled(true);

    Kernel* kernel = nullptr;
    try {
        kernel = new Kernel();
    } catch (const std::bad_alloc&) {
        kernel = nullptr;   // the kernel or one of its tables could not be allocated
    }
    kernelInterface = kernel;   // null when no kernel could be made
    if (kernel == nullptr) {
        return TARVINE_EXIT_RUN_FAILURE;
    }
    kernelInterface->loadLibrary(driverModule);
    int status = kernel->lastLoadEntered ? kernel->exitStatus : TARVINE_EXIT_RUN_FAILURE;
    if (!kernel->lastLoadEntered) {
        // The log line says what failed; this one says where a driver is found.
        std::fprintf(stderr,
                     "tarvine: %s did not load here; run tarvine in a demo folder"
                     " (tarvine-new DIR lays one out; tarvine --help)\n",
                     driverModule);
    }
    delete kernel;
    return status;
}
