// loadLibrary and the unloading of every module at teardown.
#include <new>

#include "kernel/Kernel.h"
#include "kernel/Module.h"

int32_t Kernel::loadLibrary(const char* path) {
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
    ++modulesLoading;
    bool loaded = module->load(path, this);
    --modulesLoading;
    if (loaded) {
        modules[moduleCount++] = module;
    } else {
        log("ERROR loadlibrary: %s not found", path);
        delete module;
    }
    return 0;
}

uint32_t Kernel::getModuleCount() { return moduleCount; }

void Kernel::unloadModules() {
    for (uint32_t i = 0; i < moduleCount; ++i) {
        if (modules[i] != nullptr) {
            modules[i]->unload(this);
            delete modules[i];
            modules[i] = nullptr;
        }
    }
    moduleCount = 0;
}
