// The operations the module interface defines itself: the object list,
// reserved slots, the render delegate, the log entry, sizes, names.
#include <cstdarg>

#include "kernel/Kernel.h"
#include "shell/Log.h"
#include "shell/Run.h"

// An index at or past the count gives null; a null entry looks the same, since addObject takes any
// pointer.
void* Kernel::getObject(uint32_t index) { return index < getObjectCount() ? objects[index] : nullptr; }

// Adds an entry on every call, duplicates included. The list only borrows: teardown frees its
// storage, not the objects.
int32_t Kernel::addObject(void* object) {
    objects.push_back(object);
    return 0;
}

uint32_t Kernel::getObjectCount() { return static_cast<uint32_t>(objects.size()); }

int32_t Kernel::callRenderDelegate(uintptr_t item) {
    RenderDelegate* delegate = renderDelegate;
    if (delegate == nullptr || isFaulty(delegate)) {
        return 0;
    }
    // Stays 0 unless render returns, so a caller cannot tell a missing, skipped or throwing
    // delegate from one that answered 0.
    int32_t result = 0;
    if (!moduleGuard.guard({ModuleGuard::tableOf(delegate), "render", "the render delegate", nullptr,
                            "the delegate is skipped from now on"},
                           [&] { result = delegate->render(item); })) {
        // The mark makes the test above skip this address on later calls.
        moduleGuard.markFaulty(delegate);
        return 0;
    }
    return result;
}

// Replaces the former delegate; null turns the calls off. A faulty mark on the address is not
// lifted here.
int32_t Kernel::setRenderDelegate(RenderDelegate* delegate) {
    renderDelegate = delegate;
    return 0;
}

// Only stored: callRenderDelegate passes on its own argument, not this value.
int32_t Kernel::setDelegateItem(uintptr_t item) {
    delegateItem = item;
    return 0;
}

bool Kernel::getFrameFlag() { return frameFlag; }

float Kernel::getWidth() { return static_cast<float>(width); }

float Kernel::getHeight() { return static_cast<float>(height); }

const char* Kernel::getTempName() { return "temp"; }

char* Kernel::getScriptName() { return scriptName; }

// The leading :: picks the free function; without it the method would call itself without end.
IDirect3DDevice9* Kernel::getDevice() { return ::getDevice(); }

void Kernel::log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Variable arguments cannot be handed on to another variadic function directly, so they travel
    // as a va_list.
    getLog().printArguments(format, arguments);
    va_end(arguments);
}

// These ignore their arguments and change no state.
void Kernel::reserved27(uintptr_t) {}
void Kernel::reserved31() {}
void Kernel::reserved48(uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}
int32_t Kernel::reserved38(uintptr_t) { return 0; }
int32_t Kernel::reserved44(uintptr_t) { return 0; }
int32_t Kernel::reserved45(uintptr_t) { return 0; }
int32_t Kernel::reserved50(uintptr_t) { return 0; }
int32_t Kernel::reserved51(uintptr_t) { return 0; }
int32_t Kernel::reserved52(uintptr_t) { return 0; }
int32_t Kernel::reserved53(uintptr_t) { return 0; }
int32_t Kernel::reserved54(uintptr_t) { return 0; }
int32_t Kernel::reserved55(uintptr_t) { return 0; }
int32_t Kernel::reserved56(uintptr_t) { return 0; }
int32_t Kernel::reserved57(uintptr_t) { return 0; }
int32_t Kernel::reserved58(uintptr_t) { return 0; }
