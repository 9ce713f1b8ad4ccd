// Sprites: Draw works out the corners at once (the transform of that moment
// applies), Flush sorts when asked, sets the states once and draws each run
// of one texture as one triangle list.
#include "d3dx9/sprite/Sprite.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace platform::d3dx9 {

namespace {

// With XYZRHW the positions are already screen pixels and skip the device's transforms; with XYZ
// they go through world, view and projection. Both must match the vertex layouts drawRun passes
// on.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kObjectFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t kCornerOrder[6] = {0, 1, 2, 2, 1, 3};  // two triangles, clockwise on screen

}  // namespace

Sprite::Sprite(IDirect3DDevice9* device) : device(device) {
    device->AddRef();
    D3DXMatrixIdentity(&transform);
}

// Ending an open batch draws what is queued, drops the texture references and puts the saved
// states back. It has to come before the device reference goes, as all of that uses the device.
Sprite::~Sprite() {
    if (begun) {
        End();
    }
    device->Release();
}

HRESULT Sprite::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

// The count is copied before the delete because the member is gone afterwards. The destructor is
// private, so an owner gives the sprite up through here.
ULONG Sprite::Release() {
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Sprite::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and has to release it.
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT Sprite::GetTransform(D3DXMATRIX* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = transform;
    return D3D_OK;
}

// Affects later Draw calls only, since queued sprites already hold transformed corners. The
// comparison is by bytes: a matrix with -0.0 in place of 0 counts as not identity, which costs the
// full transform but gives the same points.
HRESULT Sprite::SetTransform(const D3DXMATRIX* m) {
    if (m == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    transform = *m;
    D3DXMATRIX unit;
    D3DXMatrixIdentity(&unit);
    identity = std::memcmp(&transform, &unit, sizeof unit) == 0;
    return D3D_OK;
}

// Billboards and object-space sprites take the device's transforms as they
// are: the world and view given here are set on the device for them.
HRESULT Sprite::SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) {
    return SetWorldViewLH(world, view);
}

// A null matrix leaves that transform as it is. The state guard does not capture transforms, so
// what is set here stays on the device after End.
HRESULT Sprite::SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) {
    if (world != nullptr) {
        device->SetTransform(D3DTS_WORLD, world);
    }
    if (view != nullptr) {
        device->SetTransform(D3DTS_VIEW, view);
    }
    return D3D_OK;
}

// A second Begin without End is refused, which also keeps the guard from capturing over a snapshot
// it still holds. The flags stay fixed for the whole batch, so Draw, setStates and Flush agree on
// the vertex space and on who holds the texture references.
HRESULT Sprite::Begin(DWORD beginFlags) {
    if (begun) {
        return D3DERR_INVALIDCALL;
    }
    begun = true;
    flags = beginFlags;
    if (!(flags & D3DXSPRITE_DONOTSAVESTATE)) {
        saved.capture(device);
    }
    return D3D_OK;
}

HRESULT Sprite::Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR color) {
    if (!begun || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The size is asked for when the texture changes from the last call. A failed query returns
    // before the cache is touched, so the old texture and its size stay paired.
    if (texture != sizedTexture) {
        D3DSURFACE_DESC desc{};
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) {
            return D3DERR_INVALIDCALL;
        }
        sizedTexture = texture, textureWidth = desc.Width, textureHeight = desc.Height;
    }
    const RECT source = srcRect != nullptr ? *srcRect : RECT{0, 0, LONG(textureWidth), LONG(textureHeight)};
    const float w = float(source.right - source.left), h = float(source.bottom - source.top);
    const D3DXVECTOR3 c = center != nullptr ? *center : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 p = position != nullptr ? *position : D3DXVECTOR3(0, 0, 0);
    const bool screen = !(flags & D3DXSPRITE_OBJECTSPACE);
    Queued q;
    q.texture = texture;
    // Sorting uses the z of the position as given, before the transform and without the centre.
    q.depth = p.z;
    q.order = uint32_t(queue.size());
    // Texture coordinates are fractions of the full texture: a source from 32 to 64 in a texture
    // 256 wide gives u from 0.125 to 0.25 and a quad 32 wide.
    const float u0 = float(source.left) / float(textureWidth), u1 = float(source.right) / float(textureWidth);
    const float v0 = float(source.top) / float(textureHeight), v1 = float(source.bottom) / float(textureHeight);
    // Each row is x, y, u, v, in the corner order that kCornerOrder indexes.
    const float corner[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {0, h, u0, v1}, {w, h, u1, v1}};
    for (int i = 0; i < 4; ++i) {
        // The centre is the point of the sprite that lands on the position. With a width of 32,
        // centre x 16 and position x 100, the corners lie at 84 and 116. The transform comes after
        // this, so it scales and turns the position too.
        const D3DXVECTOR3 local(corner[i][0] - c.x + p.x, corner[i][1] - c.y + p.y, p.z - c.z);
        D3DXVECTOR3 out = local;
        if (!identity) {
            D3DXVec3TransformCoord(&out, &local, &transform);
        }
        // In screen space a texel lands on the pixel it covers: corners half a pixel before the centres.
        q.corners[i] = Vertex{screen ? out.x - 0.5f : out.x, screen ? out.y - 0.5f : out.y, out.z, 1.0f, color,
                              corner[i][2], corner[i][3]};
    }
    // The reference keeps the texture alive until Flush has drawn it. With the flag set, the
    // caller must keep it alive that long.
    if (!(flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) {
        texture->AddRef();
    }
    queue.push_back(q);
    // A full queue draws itself, so sorting works within each batch of at most 4096 sprites and
    // not across them. The result of that Flush becomes the result of Draw.
    return queue.size() >= kQueueLimit ? Flush() : D3D_OK;
}

// Runs at each Flush that has sprites. With DONOTMODIFY_RENDERSTATE the caller's blending, stage
// and sampler states stand, but shaders and vertex format are still set, because the queued
// vertices fit no other format.
void Sprite::setStates() {
    if (!(flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
        const bool blend = (flags & D3DXSPRITE_ALPHABLEND) != 0;
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        // Together with GREATER and a reference of 0 this drops pixels whose alpha is 0. Blending
        // would leave their colour unchanged anyway, but without the test they could still write
        // depth.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, blend);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ALPHAREF, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_CLIPPING, TRUE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        // The fixed pipeline stops at the first disabled stage, so states left in later stages
        // have no effect.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    // Null shaders select the fixed pipeline, which the states above configure.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(flags & D3DXSPRITE_OBJECTSPACE ? kObjectFvf : kScreenFvf);
}

// Expands each sprite to six vertices, so a run of 2 becomes 12 vertices and 4 triangles. The run
// must hold at least one sprite, and all must share the texture of the first, as that one is bound
// for the whole call.
void Sprite::drawRun(const Queued* const* first, size_t count) {
    const bool screen = !(flags & D3DXSPRITE_OBJECTSPACE);
    vertices.clear();
    for (size_t i = 0; i < count; ++i) {
        for (uint32_t corner : kCornerOrder) {
            vertices.push_back(first[i]->corners[corner]);
        }
    }
    device->SetTexture(0, first[0]->texture);
    if (screen) {
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count * 2), vertices.data(), sizeof(Vertex));
        return;
    }
    // Object space: the same records without the rhw.
    struct ObjectVertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
    };
    // The vertex format wants the colour right after z, where Vertex has its rhw, so a different
    // stride alone would not do and the records are copied.
    std::vector<ObjectVertex> object;
    object.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        object.push_back(ObjectVertex{v.x, v.y, v.z, v.color, v.u, v.v});
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count * 2), object.data(), sizeof(ObjectVertex));
}

HRESULT Sprite::Flush() {
    if (!begun) {
        return D3DERR_INVALIDCALL;
    }
    if (queue.empty()) {
        return D3D_OK;
    }
    // Sorting moves pointers rather than the large records. They point into the queue, which must
    // not grow or be cleared until the runs are drawn.
    std::vector<const Queued*> order;
    order.reserve(queue.size());
    for (const Queued& q : queue) {
        order.push_back(&q);
    }
    // Depth sorting takes precedence over texture sorting, and front to back wins if both
    // directions are set. The sort is stable, so sprites of equal depth keep the order they were
    // drawn in.
    if (flags & (D3DXSPRITE_SORT_DEPTH_FRONTTOBACK | D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)) {
        const bool frontFirst = (flags & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK) != 0;
        std::stable_sort(order.begin(), order.end(), [&](const Queued* a, const Queued* b) {
            return frontFirst ? a->depth < b->depth : a->depth > b->depth;
        });
    } else if (flags & D3DXSPRITE_SORT_TEXTURE) {
        // Grouped by texture, the groups in the order of each texture's first
        // sprite: the same order in every run (the textures' addresses are
        // not) and the caller's order wherever the groups allow it.
        std::unordered_map<const IDirect3DTexture9*, size_t> firstUse;
        // emplace keeps the first index stored for a texture. For textures A B A C B the indices
        // are A 0, B 1 and C 3, which sorts to A A B B C: three runs instead of five.
        for (size_t i = 0; i < order.size(); ++i) {
            firstUse.emplace(order[i]->texture, i);
        }
        std::stable_sort(order.begin(), order.end(), [&](const Queued* a, const Queued* b) {
            return firstUse.find(a->texture)->second < firstUse.find(b->texture)->second;
        });
    }
    setStates();
    // Neighbours with the same texture are joined even when no sorting was asked for, so drawing
    // order is never changed here.
    for (size_t start = 0; start < order.size();) {
        size_t end = start + 1;
        while (end < order.size() && order[end]->texture == order[start]->texture) {
            ++end;
        }
        drawRun(&order[start], end - start);
        start = end;
    }
    // These match the references Draw took, and wait until the last run is drawn.
    if (!(flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) {
        for (const Queued& q : queue) {
            q.texture->Release();
        }
    }
    queue.clear();
    sizedTexture = nullptr;  // a texture released after the flush may come back at the same address
    return D3D_OK;
}

HRESULT Sprite::End() {
    if (!begun) {
        return D3DERR_INVALIDCALL;
    }
    // Flush refuses to work once begun is false, so the mark is cleared after it. The states come
    // back last, as flushing changes them.
    HRESULT result = Flush();
    begun = false;
    saved.restore();
    return result;
}

}  // namespace platform::d3dx9

TARVINE_PLATFORM_API HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    if (sprite != nullptr) {
        *sprite = nullptr;
    }
    // The output is already null at this point, so a caller that ignores the error finds no stale
    // pointer. On success the sprite starts with one reference, which belongs to the caller.
    if (device == nullptr || sprite == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *sprite = new platform::d3dx9::Sprite(device);
    return D3D_OK;
}
