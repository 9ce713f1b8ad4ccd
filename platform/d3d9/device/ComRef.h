// A counted reference to a COM-style object: copying adds a reference,
// dropping releases it. The device's state record holds its textures,
// buffers, shaders and declarations this way, so copies of the record
// (state blocks) keep what they name alive (platform-internal).
#pragma once

#include <utility>

namespace platform::d3d9 {

template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    // Adds a reference to object (which may be null).
    explicit ComRef(Interface* object) : pointer(object) {
        if (pointer != nullptr) {
            pointer->AddRef();
        }
    }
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

    // Holds object instead, adding its reference before releasing the old one.
    void reset(Interface* object) {
        if (object != nullptr) {
            object->AddRef();
        }
        Interface* old = std::exchange(pointer, object);
        if (old != nullptr) {
            old->Release();
        }
    }
    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const Interface* other) const { return pointer == other; }

    // Hands the object out through an interface pointer with a reference of
    // its own, as Get* calls do (null stays null).
    template <typename Out>
    void copyTo(Out** out) const {
        *out = pointer;
        if (pointer != nullptr) {
            pointer->AddRef();
        }
    }

private:
    Interface* pointer = nullptr;
};

}  // namespace platform::d3d9
