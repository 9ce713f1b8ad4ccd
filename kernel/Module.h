// Module: a loaded module's library and its two entry points, loadModule and
// unloadModule, looked up by their plain names. Either may be missing. The
// kernel calls the entry points itself, through its module guard.
#pragma once

#include <memory>
#include <string>

#include "kernel/Library.h"

class KernelInterface;

class Module {
public:
    using EntryPoint = void (*)(KernelInterface*);

    // Opens the library from its private copy; false when it did not open
    // (GetLastError says why). `problem` is set when it was opened in place.
    bool open(const char* path, ModuleCopies& copies, std::string& problem);
    // The exported entry point of that name; null when it is missing or no library is open.
    EntryPoint entryPoint(const char* name) const;
    // Frees the library. Twice does nothing.
    void close() { library.reset(); }

private:
    std::unique_ptr<Library> library;
};
