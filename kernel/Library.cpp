#include "kernel/Library.h"

void Library::open(const char* path, std::string& problem) {
    loaded = copies.acquire(path, problem);
    handle = LoadLibraryA(loaded.c_str());
    if (handle == nullptr && loaded != path) {
        // A temporary folder mounted without execution refuses every copy:
        // then the module runs from its own file.
        DWORD error = GetLastError();
        copies.release(loaded);
        loaded = path;
        handle = LoadLibraryA(path);
        if (handle != nullptr) {
            problem = "its private copy did not load";
        } else {
            SetLastError(error);
        }
    }
    if (handle == nullptr) {
        copies.release(loaded);
        loaded.clear();
    }
}

void Library::close() {
    if (handle != nullptr) {
        FreeLibrary(handle);
        handle = nullptr;
        copies.release(loaded);
        loaded.clear();
    }
}
