#include "kernel/Module.h"

bool Module::open(const char* path, ModuleCopies& copies, std::string& problem) {
    library = std::make_unique<Library>(copies);
    library->open(path, problem);
    if (!library->isOpen()) {
        library.reset();
        return false;
    }
    return true;
}

Module::EntryPoint Module::entryPoint(const char* name) const {
    if (!library) {
        return nullptr;
    }
    // Through void (*)(), the generic function pointer type, to the entry signature.
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(library->getSymbol(name)));
}
