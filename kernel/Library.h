// Library: one handle of a loaded shared library (null when none), loaded
// from the module file's private copy (ModuleCopies).
#pragma once

#include <string>

#include "kernel/ModuleCopies.h"
#include "windows.h"

class Library {
public:
    explicit Library(ModuleCopies& copies) : copies(copies) {}
    ~Library() { close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the library file from its private copy; `problem` says why no
    // copy was made when the file itself was loaded in its place.
    void open(const char* path, std::string& problem);
    bool isOpen() const { return handle != nullptr; }
    FARPROC getSymbol(const char* name) const { return handle ? GetProcAddress(handle, name) : nullptr; }
    void close();

private:
    ModuleCopies& copies;
    HMODULE handle = nullptr;
    std::string loaded;   // the path handed to LoadLibraryA
};
