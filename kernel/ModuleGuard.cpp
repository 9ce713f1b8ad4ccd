/*
 * Turns an exception that guard() or guardEffect() has caught into one log line, and keeps the
 * list of objects that have thrown. The line is put together in fixed buffers, each text cut to
 * fit. The list holds bare addresses that are compared here but not followed.
 */
#include "kernel/ModuleGuard.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

#include "KernelInterface.h"
#include "kernel/ModuleCopies.h"
#include "shell/Log.h"
#include "windows.h"

namespace {

// A type's name as the source spells it ("std::runtime_error", "int").
void typeName(const std::type_info* type, char* out, size_t size) {
    if (type == nullptr) {
        std::snprintf(out, size, "an unknown exception");
        return;
    }
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // A name that cannot be demangled is printed in its raw form; the demangled one is malloc'd,
    // hence the free below, which accepts null.
    std::snprintf(out, size, "%s", status == 0 && readable != nullptr ? readable : type->name());
    std::free(readable);
}

// What is being thrown, from inside a catch block: its type, and for a
// standard exception its message.
void describeThrown(char* out, size_t size) {
    char type[256];
    try {
        // Rethrowing lets the handlers below sort the exception by type; with none in flight this
        // would call std::terminate.
        throw;
    } catch (const std::exception& thrown) {
        typeName(&typeid(thrown), type, sizeof type);
        std::snprintf(out, size, "%s \"%s\"", type, thrown.what());
    } catch (...) {
        // For `throw 42` this gives "int"; a null type, as a foreign exception may have, becomes
        // typeName's fallback text.
        typeName(abi::__cxa_current_exception_type(), type, sizeof type);
        std::snprintf(out, size, "%s", type);
    }
}

// The file of the module that holds an address, as it was loaded.
void moduleFile(const void* code, char* out, size_t size) {
    HMODULE module = nullptr;
    // The lookup leaves the module's reference count alone, so no FreeLibrary is owed.
    if (code == nullptr ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(code), &module) ||
        GetModuleFileNameA(module, out, static_cast<DWORD>(size)) == 0) {
        std::snprintf(out, size, "a module");
    }
}

}  // namespace

void ModuleGuard::report(const ModuleCall& call) noexcept {
    char thrown[512];
    char file[512];
    char subject[160];
    describeThrown(thrown, sizeof thrown);
    moduleFile(call.code, file, sizeof file);
    // originalOf may return `file` itself, and snprintf must not read from the buffer it writes,
    // hence the temporary string.
    std::snprintf(file, sizeof file, "%s", std::string(copies.originalOf(file)).c_str());
    if (call.effect != nullptr) {
        // The precisions bound the read as well, should a name fill its field without a
        // terminating zero.
        std::snprintf(subject, sizeof subject, "%s of effect %.32s [%.16s]", call.operation, call.effect->instanceName,
                      call.effect->className);
    } else if (call.object != nullptr) {
        std::snprintf(subject, sizeof subject, "%s of %s", call.operation, call.object);
    } else {
        std::snprintf(subject, sizeof subject, "%s", call.operation);
    }
    getLog().print("ERROR %s: %s threw %s at %.2f s; %s", file, subject, thrown, static_cast<double>(demoTime),
                   call.consequence);
}

void ModuleGuard::markFaulty(const void* object) {
    if (!isFaulty(object)) {
        faulty.push_back(object);
    }
}

bool ModuleGuard::listed(const void* object) const {
    return std::find(faulty.begin(), faulty.end(), object) != faulty.end();
}

// An address that is not listed changes nothing.
void ModuleGuard::forget(const void* object) {
    faulty.erase(std::remove(faulty.begin(), faulty.end(), object), faulty.end());
}
