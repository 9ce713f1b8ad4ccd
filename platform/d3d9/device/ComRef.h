// A reference the device holds on an object it made: holding counts in the
// object's internal count, not the application's (see
// resources/ReferenceCounts.h). The device's state record holds its
// textures, buffers, shaders and declarations this way, so copies of the
// record (state blocks) keep what they name alive, and Release answers the
// application's own count (platform-internal).
#pragma once

#include <utility>

#include "d3d9.h"
#include "d3d9/resources/ReferenceCounts.h"

namespace platform::d3d9 {

// The counts behind an interface the device made (never null for non-null).
ReferenceCounts& countsOf(IDirect3DVertexBuffer9* object);
ReferenceCounts& countsOf(IDirect3DIndexBuffer9* object);
ReferenceCounts& countsOf(IDirect3DVertexDeclaration9* object);
ReferenceCounts& countsOf(IDirect3DBaseTexture9* object);
ReferenceCounts& countsOf(IDirect3DVertexShader9* object);
ReferenceCounts& countsOf(IDirect3DPixelShader9* object);

template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    // Holds object (which may be null).
    explicit ComRef(Interface* object) : pointer(object) { hold(pointer); }
    ComRef(const ComRef& other) : ComRef(other.pointer) {}
    ComRef(ComRef&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComRef& operator=(const ComRef& other) {
        reset(other.pointer);
        return *this;
    }
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset(nullptr);
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }
    ~ComRef() { reset(nullptr); }

    // Holds object instead, holding it before letting go of the old one.
    void reset(Interface* object) {
        hold(object);
        Interface* old = std::exchange(pointer, object);
        if (old != nullptr) {
            countsOf(old).releaseInternally();
        }
    }
    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const Interface* other) const { return pointer == other; }

    // Hands the object out through an interface pointer with an application
    // reference of its own, as Get* calls do (null stays null).
    template <typename Out>
    void copyTo(Out** out) const {
        *out = pointer;
        if (pointer != nullptr) {
            pointer->AddRef();
        }
    }

private:
    static void hold(Interface* object) {
        if (object != nullptr) {
            countsOf(object).holdInternally();
        }
    }

    Interface* pointer = nullptr;
};

}  // namespace platform::d3d9
