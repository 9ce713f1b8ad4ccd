// LoadLibraryA, GetProcAddress, FreeLibrary over dlopen. The path goes to
// dlopen unchanged; a path with a slash is taken relative to the working
// directory, as Win32 takes "fx/demoxml.dll". A failed load leaves its error
// code for GetLastError and the reason, in the loader's words or ours, for
// FormatMessageA.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "LibraryFile.h"
#include "common/WideText.h"
#include "windows.h"

namespace {

// The calling thread's last error, as Win32 keeps it, and the reason the
// last failed library load gave (kept with its code).
thread_local DWORD lastError = ERROR_SUCCESS;
thread_local DWORD reasonCode = ERROR_SUCCESS;
thread_local std::string reason;

void failLoad(DWORD code, std::string why) {
    lastError = code;
    reasonCode = code;
    reason = std::move(why);
}

DWORD loaderErrorCode(const std::string& why) {
    if (why.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    if (why.find("No such file") != std::string::npos) return ERROR_MOD_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

const char* standardMessage(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return "The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
        case ERROR_MOD_NOT_FOUND: return "The specified module could not be found.";
        case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
        case ERROR_BAD_EXE_FORMAT: return "The file is not a shared library this system can load.";
        case ERROR_DLL_INIT_FAILED: return "The module's initialisation routine failed.";
        default: return nullptr;
    }
}

// Copies text into a caller's buffer of size characters; the count copied.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    size_t count = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr) {
        failLoad(ERROR_INVALID_PARAMETER, "no file name");
        return nullptr;
    }
    platform::win32::LibraryVerdict verdict = platform::win32::checkLibraryFile(fileName);
    if (verdict.error != ERROR_SUCCESS) {
        failLoad(verdict.error, verdict.reason);
        return nullptr;
    }
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::string why = platform::win32::loaderReason(fileName, dlerror());
        failLoad(loaderErrorCode(why), why);
    }
    return reinterpret_cast<HMODULE>(handle);
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    return fileName == nullptr ? LoadLibraryA(nullptr) : LoadLibraryA(platform::utf8FromWide(fileName).c_str());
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

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    return moduleName == nullptr ? GetModuleHandleA(nullptr)
                                 : GetModuleHandleA(platform::utf8FromWide(moduleName).c_str());
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
    if (module == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    *module = nullptr;
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0) {
        *module = GetModuleHandleA(moduleName);
        return *module != nullptr ? TRUE : FALSE;
    }
    // The library an address lies in. With glibc a library's handle is its
    // link map; the reference count is never changed here.
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(moduleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
        lastError = ERROR_MOD_NOT_FOUND;
        return FALSE;
    }
    *module = reinterpret_cast<HMODULE>(map);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::string name;
    link_map* map = nullptr;
    if (module != nullptr && dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        name = map->l_name;
    }
    if (name.empty()) {   // the program itself
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        name.assign(path, length > 0 ? static_cast<size_t>(length) : 0);
    }
    return copyOut(name, fileName, size);
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD errorCode) { lastError = errorCode; }

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, __builtin_va_list*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (messageId == reasonCode && !reason.empty()) {
        return copyOut(reason, buffer, size);
    }
    const char* text = standardMessage(messageId);
    if (text == nullptr) {
        lastError = ERROR_MR_MID_NOT_FOUND;
        return 0;
    }
    return copyOut(text, buffer, size);
}
