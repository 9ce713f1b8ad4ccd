// The probe driver: runs the commands of its script (one a line) against the
// kernel interface from inside loadModule and writes what it saw to probe.txt.
//   name            the script name the kernel hands on
//   count           getModuleCount
//   load PATH       loadLibrary(PATH) and its result
//   loadnull        loadLibrary(null)
//   repeat N PATH   loadLibrary(PATH) N times, then the results as a run-length list
//   log TEXT        the kernel's log operation with TEXT as an argument
//   effect CLASS    createEffect(CLASS, null) and the name it was given
//   loading CLASS   the same, then setLoadingEffect with it
//   lockprobe       whether log.txt can be locked by someone else while the host runs
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KernelInterface.h"
#include "ProbeLog.h"

namespace {

void runCommand(KernelInterface* kernel, const std::string& line) {
    char word[64] = {};
    char argument[512] = {};
    int count = 0;
    if (std::sscanf(line.c_str(), "repeat %d %511s", &count, argument) == 2) {
        std::string results;
        for (int i = 0; i < count; ++i) {
            results += std::to_string(kernel->loadLibrary(argument)) + " ";
        }
        probe("repeat %s", results.c_str());
        return;
    }
    std::sscanf(line.c_str(), "%63s %511[^\n]", word, argument);
    if (std::strcmp(word, "name") == 0) {
        probe("name=%s", kernel->getScriptName());
    } else if (std::strcmp(word, "count") == 0) {
        probe("count=%u", kernel->getModuleCount());
    } else if (std::strcmp(word, "load") == 0) {
        int result = kernel->loadLibrary(argument);
        probe("load %s -> %d", argument, result);
    } else if (std::strcmp(word, "loadnull") == 0) {
        probe("loadnull -> %d", kernel->loadLibrary(nullptr));
    } else if (std::strcmp(word, "effect") == 0 || std::strcmp(word, "loading") == 0) {
        Effect* effect = kernel->createEffect(argument, nullptr);
        probe("effect %s", effect ? effect->instanceName : "(none)");
        if (word[0] == 'l') {
            kernel->setLoadingEffect(effect);
        }
    } else if (std::strcmp(word, "lockprobe") == 0) {
        int file = open("log.txt", O_RDONLY | O_CLOEXEC);
        bool free = file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
        probe("log.txt %s", free ? "free" : "locked");
        if (file >= 0) close(file);
    } else if (std::strcmp(word, "log") == 0) {
        kernel->log("%s", argument);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    probe("driver load");
    FILE* script = std::fopen(kernel->getScriptName(), "r");
    if (script == nullptr) {
        probe("no script");
        return;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, script) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        runCommand(kernel, line);
    }
    std::fclose(script);
    probe("driver return");
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface* kernel) {
    probe("unload driver count=%u", kernel->getModuleCount());
}
