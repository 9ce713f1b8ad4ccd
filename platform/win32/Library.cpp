// LoadLibraryA, GetProcAddress, FreeLibrary over dlopen. The path goes to
// dlopen unchanged; a path with a slash is taken relative to the working
// directory, as Win32 takes "fx/demoxml.dll".
#include <dlfcn.h>

#include "windows.h"

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module == nullptr || procName == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr) {
        return FALSE;
    }
    return dlclose(module) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    return reinterpret_cast<HMODULE>(dlopen(moduleName, RTLD_NOW | RTLD_NOLOAD));
}
