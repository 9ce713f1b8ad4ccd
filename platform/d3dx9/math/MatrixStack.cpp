// ID3DXMatrixStack: a vector of matrices whose last is the top.
#include <vector>

#include "d3dx9/common/Counted.h"
#include "d3dx9math.h"

namespace {

class MatrixStack final : public platform::d3dx9::Counted<ID3DXMatrixStack> {
public:
    // Starting with one identity matrix, together with Pop's refusal to drop the last one, keeps
    // the vector from ever being empty, so back() is valid in every method.
    MatrixStack() : matrices(1) { D3DXMatrixIdentity(&matrices.back()); }

    // The last matrix stays: popping it answers D3D_OK and changes nothing.
    HRESULT Pop() override {
        if (matrices.size() > 1) {
            matrices.pop_back();
        }
        return D3D_OK;
    }
    HRESULT Push() override {
        // The copy lets later calls build on the parent's transform; a matching Pop brings the
        // parent back as it was.
        matrices.push_back(matrices.back());
        return D3D_OK;
    }
    HRESULT LoadIdentity() override {
        D3DXMatrixIdentity(&top());
        return D3D_OK;
    }
    HRESULT LoadMatrix(const D3DXMATRIX* m) override {
        if (m == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        top() = *m;
        return D3D_OK;
    }
    // D3DX uses row vectors, so multiplying on the right applies m after what the top already
    // does. With a top that moves by (1,0,0), Scale(2,2,2) sends the origin to (2,0,0); ScaleLocal
    // multiplies on the left and leaves it at (1,0,0).
    HRESULT MultMatrix(const D3DXMATRIX* m) override { return m == nullptr ? D3DERR_INVALIDCALL : after(*m); }
    HRESULT MultMatrixLocal(const D3DXMATRIX* m) override { return m == nullptr ? D3DERR_INVALIDCALL : before(*m); }
    HRESULT RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) override {
        D3DXMATRIX r;
        // D3DXMatrixRotationAxis returns its first argument, so the result can be dereferenced at
        // once; a null axis is answered before the call is made.
        return axis == nullptr ? D3DERR_INVALIDCALL : after(*D3DXMatrixRotationAxis(&r, axis, angle));
    }
    HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) override {
        D3DXMATRIX r;
        return axis == nullptr ? D3DERR_INVALIDCALL : before(*D3DXMatrixRotationAxis(&r, axis, angle));
    }
    HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
        D3DXMATRIX r;
        return after(*D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }
    HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
        D3DXMATRIX r;
        return before(*D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
    }
    HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX s;
        return after(*D3DXMatrixScaling(&s, x, y, z));
    }
    HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX s;
        return before(*D3DXMatrixScaling(&s, x, y, z));
    }
    HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX t;
        return after(*D3DXMatrixTranslation(&t, x, y, z));
    }
    HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) override {
        D3DXMATRIX t;
        return before(*D3DXMatrixTranslation(&t, x, y, z));
    }
    // The pointer goes into the vector: Push may reallocate it and Pop may remove the matrix, so
    // callers must fetch it again after either.
    D3DXMATRIX* GetTop() override { return &top(); }

private:
    ~MatrixStack() override = default;

    D3DXMATRIX& top() { return matrices.back(); }
    HRESULT after(const D3DXMATRIX& m) {
        // The top is both input and output, which relies on D3DXMatrixMultiply working in place.
        D3DXMatrixMultiply(&top(), &top(), &m);
        return D3D_OK;
    }
    HRESULT before(const D3DXMATRIX& m) {
        D3DXMatrixMultiply(&top(), &m, &top());
        return D3D_OK;
    }

    std::vector<D3DXMATRIX> matrices;
};

}  // namespace

// The flags are not used (D3DX takes any).
TARVINE_PLATFORM_API HRESULT D3DXCreateMatrixStack(DWORD, ID3DXMatrixStack** stack) {
    if (stack == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *stack = new MatrixStack();
    return D3D_OK;
}
