// Library: one handle of a loaded shared library (null when none).
#pragma once

#include "windows.h"

class Library {
public:
    ~Library() { close(); }
    void open(const char* path) { handle = LoadLibraryA(path); }
    bool isOpen() const { return handle != nullptr; }
    FARPROC getSymbol(const char* name) const { return handle ? GetProcAddress(handle, name) : nullptr; }
    void close() {
        if (handle != nullptr) {
            FreeLibrary(handle);
            handle = nullptr;
        }
    }

private:
    HMODULE handle = nullptr;
};
