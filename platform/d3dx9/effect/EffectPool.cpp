/*
 * Holds one ParameterValue per shared name: the first declaration builds it through makeValue,
 * later ones of the same shape get the same object, and the shared_ptr keeps it alive for its
 * holders after the pool's last Release.
 */
#include <algorithm>

#include "d3dx9/effect/EffectPool.h"

namespace platform::d3dx9::fx {

std::shared_ptr<ParameterValue> makeValue(const ParameterDeclaration& declaration) {
    auto value = std::make_shared<ParameterValue>();
    if (declaration.shape.numeric()) {
        value->numbers.assign(declaration.shape.values(), 0.0f);
        // Initial values beyond the shape's size are dropped and missing ones stay 0: {1, 2} for
        // four values gives 1, 2, 0, 0.
        std::copy_n(declaration.initial.begin(), std::min(declaration.initial.size(), value->numbers.size()),
                    value->numbers.begin());
    }
    value->text = declaration.initialText;
    return value;
}

HRESULT EffectPool::QueryInterface(REFIID, void** object) {
    if (object) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG EffectPool::Release() {
    // The count is kept in a local because references_ no longer exists after delete this.
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

std::shared_ptr<ParameterValue> EffectPool::shared(const ParameterDeclaration& declaration) {
    auto found = values_.find(declaration.name);
    if (found == values_.end()) {
        Entry entry{declaration.shape, makeValue(declaration)};
        return values_.emplace(declaration.name, entry).first->second.value;
    }
    const ValueShape& a = found->second.shape;
    const ValueShape& b = declaration.shape;
    bool same = a.parameterClass == b.parameterClass && a.type == b.type && a.rows == b.rows &&
                a.columns == b.columns && a.elements == b.elements;
    return same ? found->second.value : nullptr;
}

}  // namespace platform::d3dx9::fx

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool) {
    if (!pool) {
        return D3DERR_INVALIDCALL;
    }
    *pool = new platform::d3dx9::fx::EffectPool;
    return D3D_OK;
}
