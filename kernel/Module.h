// Module: a loaded module's library and its two entry points, loadModule and
// unloadModule, looked up by their plain names. Either may be missing.
#pragma once

#include <memory>

#include "kernel/Library.h"

class KernelInterface;

class Module {
public:
    // Opens the library and runs its loadModule, if exported. False when the
    // library did not open; a library without loadModule still counts as loaded.
    bool load(const char* path, KernelInterface* kernel);
    // Runs unloadModule, if exported, and frees the library. Twice does nothing.
    void unload(KernelInterface* kernel);

private:
    using EntryPoint = void (*)(KernelInterface*);
    EntryPoint entryPoint(const char* name) const;

    std::unique_ptr<Library> library;
};
