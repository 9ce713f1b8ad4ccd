// What a D3DX object of one interface and nothing more shares: IUnknown
// (QueryInterface answers IUnknown only), a reference count, and deletion
// at the last Release (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3dx9 {

template <typename Interface>
class Counted : public Interface {
public:
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown) {
            AddRef();
            *object = static_cast<IUnknown*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    ULONG references = 1;
};

}  // namespace platform::d3dx9
