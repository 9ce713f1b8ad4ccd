// loadLibrary and the unloading of every module at teardown.
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "kernel/Kernel.h"
#include "kernel/Module.h"
#include "windows.h"

namespace {

// The reason the platform gave for a library that did not open, on one line
// (Windows ends its text with a line break).
void loaderReason(DWORD failure, char* out, DWORD size) {
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, failure, 0, out, size, nullptr);
    while (length > 0 && (out[length - 1] == '\n' || out[length - 1] == '\r' || out[length - 1] == ' ')) {
        --length;
    }
    out[length] = '\0';
}

// Windows answers a file that is not there with ERROR_MOD_NOT_FOUND, as it
// does a library the module needs that is not there.
bool absent(const char* path, DWORD failure) {
    std::error_code ignored;
    return failure == ERROR_FILE_NOT_FOUND || (failure == ERROR_MOD_NOT_FOUND && !std::filesystem::exists(path, ignored));
}

}  // namespace

int32_t Kernel::loadLibrary(const char* path) {
    lastLoadEntered = false;
    if (path == nullptr) {
        return -1;
    }
    // A module takes its table entry only when its loadModule returns, so the
    // ones still loading (the driver, for the whole run) are counted as well:
    // the table can never be asked for a 33rd entry.
    if (moduleCount + modulesLoading >= maximumModules) {
        log("ERROR loadlibrary: %s refused, the module table is full (%u modules)", path, maximumModules);
        return -1;
    }
    Module* module = new (std::nothrow) Module();
    if (module == nullptr) {
        return 0;
    }
    log("loadlibrary: %s", path);
    std::string problem;
    if (!module->open(path, moduleCopies, problem)) {
        DWORD failure = GetLastError();   // before the log's own file calls set it
        // The first line is the one every log reader knows; unless the file
        // is simply not there, a second one says why.
        log("ERROR loadlibrary: %s not found", path);
        if (!absent(path, failure)) {
            char reason[1024];
            loaderReason(failure, reason, sizeof reason);
            log("ERROR loadlibrary: %s: %s", path, reason[0] != '\0' ? reason : "the system loader gave no reason");
        }
        delete module;
        return 0;
    }
    if (!problem.empty()) {
        log("WARNING loadlibrary: %s runs from its own file, since %s; writing to that file while it runs can end the show",
            path, problem.c_str());
    }
    ++modulesLoading;
    bool entered = runEntry(*module, "loadModule", "the module is not loaded");
    --modulesLoading;
    lastLoadEntered = entered;   // after every load that this one nested
    if (entered) {
        modules[moduleCount++] = module;
        SetLastError(ERROR_SUCCESS);
    } else {
        // What it registered before it threw may still point into its code:
        // the library stays until the teardown, outside the table.
        failedModules.push_back(module);
        SetLastError(ERROR_DLL_INIT_FAILED);
    }
    return 0;
}

bool Kernel::runEntry(Module& module, const char* name, const char* consequence) {
    Module::EntryPoint entry = module.entryPoint(name);
    if (entry == nullptr) {
        return true;
    }
    return moduleGuard.guard({reinterpret_cast<const void*>(entry), name, nullptr, nullptr, consequence},
                             [&] { entry(this); });
}

uint32_t Kernel::getModuleCount() { return moduleCount; }

void Kernel::unloadModules() {
    for (uint32_t i = 0; i < moduleCount; ++i) {
        if (modules[i] != nullptr) {
            runEntry(*modules[i], "unloadModule", "the teardown goes on with the next module");
            delete modules[i];
            modules[i] = nullptr;
        }
    }
    moduleCount = 0;
    for (Module* module : failedModules) {
        delete module;
    }
    failedModules.clear();
}
