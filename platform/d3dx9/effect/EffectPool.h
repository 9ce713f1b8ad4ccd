// ID3DXEffectPool: the values of "shared" parameters, by name, for every
// effect created with the pool.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d3dx9/effect/EffectDescription.h"
#include "d3dx9effect.h"

namespace platform::d3dx9::fx {

// A parameter's value: numbers (ints and bools as floats too), a string or a texture.
struct ParameterValue {
    std::vector<float> numbers;
    std::string text;
    IDirect3DBaseTexture9* texture = nullptr;  // held with a reference
    uint64_t version = 1;                      // grows with every change

    ParameterValue() = default;
    ParameterValue(const ParameterValue&) = delete;
    ParameterValue& operator=(const ParameterValue&) = delete;
    ~ParameterValue() { setTexture(nullptr); }
    void setTexture(IDirect3DBaseTexture9* t) {
        if (t) {
            t->AddRef();
        }
        if (texture) {
            texture->Release();
        }
        texture = t;
        ++version;
    }
};

std::shared_ptr<ParameterValue> makeValue(const ParameterDeclaration& declaration);

class EffectPool final : public ID3DXEffectPool {
public:
    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    // The pool's value for a shared parameter, made from the declaration the
    // first time; null when an earlier effect declared the name with another type.
    std::shared_ptr<ParameterValue> shared(const ParameterDeclaration& declaration);

private:
    struct Entry {
        ValueShape shape;
        std::shared_ptr<ParameterValue> value;
    };
    std::map<std::string, Entry> values_;
    std::atomic<ULONG> references_{1};
};

}  // namespace platform::d3dx9::fx
