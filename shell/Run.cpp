#include "shell/Run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/Kernel.h"
#include "shell/BuildStamp.h"
#include "shell/Log.h"

char scriptName[scriptNameCapacity];
KernelInterface* kernelInterface = nullptr;

namespace {
constexpr const char* defaultScriptName = "script.txt";
constexpr const char* driverModule = "fx/demoxml.dll";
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

void run() {
    std::printf("Tarvine (Build: %s %s)\n", buildTime(), buildDate());
    std::printf("A real-time demo host: the pictures and the music come from its modules.\n\n");
    std::fflush(stdout);

    getLog().setPrefixFlags(0);
    getLog().setFileName("log.txt");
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
        return;
    }
    kernelInterface->loadLibrary(driverModule);
    delete kernel;
}
