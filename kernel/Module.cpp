#include "kernel/Module.h"

bool Module::load(const char* path, KernelInterface* kernel) {
    library = std::make_unique<Library>();
    library->open(path);
    if (!library->isOpen()) {
        return false;
    }
    if (EntryPoint loadModule = entryPoint("loadModule")) {
        loadModule(kernel);
    }
    return true;
}

void Module::unload(KernelInterface* kernel) {
    if (!library) {
        return;
    }
    if (EntryPoint unloadModule = entryPoint("unloadModule")) {
        unloadModule(kernel);
    }
    library.reset();
}

Module::EntryPoint Module::entryPoint(const char* name) const {
    // Through void (*)(), the generic function pointer type, to the entry signature.
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(library->getSymbol(name)));
}
