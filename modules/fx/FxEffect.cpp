/*
 * Draws one instance of an .fx class, on a full-screen quad or a mesh, through the passes of a
 * technique. render first takes in reloads, then settles the shape, sends changed parameters,
 * fills the semantics, resets device states and runs the passes. Change counters from values
 * decide what is sent again, and the owner's build number decides when the effect is remade.
 * effect_ and shape_ are owned references; a null shape_ means the quad, which is drawn with
 * identity matrices.
 */
#include "FxEffect.h"

#include <strings.h>

#include <cstdlib>
#include <utility>

#include "AssetFiles.h"
#include "Draw.h"

namespace tarvine::fx::shader {

namespace {

// "x y z w" or "#RRGGBB[AA]" as a vector; missing numbers stay 0.
D3DXVECTOR4 vectorOf(const std::string& text) {
    D3DXVECTOR4 v(0, 0, 0, 0);
    if (!text.empty() && text[0] == '#') {
        // The packed colour has alpha in the top byte, then red, green and blue: 0xFFFF8000
        // becomes about (1, 0.5, 0, 1).
        uint32_t argb = parseColour(text, 0xFFFFFFFFu);
        return D3DXVECTOR4(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f, (argb & 0xff) / 255.0f,
                           (argb >> 24) / 255.0f);
    }
    const char* at = text.c_str();
    for (float* component : {&v.x, &v.y, &v.z, &v.w}) {
        char* end = nullptr;
        float value = std::strtof(at, &end);
        // strtof leaves end at the start when it finds no number, at the end of the text or at a
        // stray word. "0.5 1" gives (0.5, 1, 0, 0), and "1 x 3" gives (1, 0, 0, 0).
        if (end == at) {
            break;
        }
        *component = value;
        at = end;
    }
    return v;
}

// The layout must match the FVF in drawQuad: three floats of position, then two of texture
// coordinates, with nothing between.
struct QuadVertex {
    float x, y, z;
    float u, v;
};

}  // namespace

void FxEffect::init() {
    // A null effect_ is allowed: render draws nothing with it, and a later good build can still
    // fill it.
    effect_ = owner_.makeEffect(instanceName);
    built_ = owner_.buildNumber();
    reloadSeen_ = values.changes(Reloaded);
    // ~0u marks a parameter as not yet sent, so its first comparison in feedParameters differs
    // from a count of 0.
    fed_.assign(owner_.offered().size(), ~0u);
    frames_ = 0;
}

// A saved file heard, a finished build taken in, and the effect made anew of
// a new build: the old one draws until the new one is made.
void FxEffect::followReloads() {
    if (values.changes(Reloaded) != reloadSeen_) {
        reloadSeen_ = values.changes(Reloaded);
        owner_.fileSaved(values.text(Reloaded));
        // The mesh is read again only when the saved file is the one this effect draws; stock
        // names such as "box" stop at isMeshFile. This is needed because makeShape does nothing
        // while the name is unchanged.
        if (values.text(Reloaded) == shapeName_ && isMeshFile(shapeName_) && loadMesh(shapeName_)) {
            kernel->log("reload: the mesh %s of '%s' read again", shapeName_.c_str(), instanceName);
        }
    }
    // Each effect of the class polls. The first to find the build finished takes it in, and the
    // others see only the raised build number.
    owner_.poll();
    if (built_ == owner_.buildNumber()) {
        return;
    }
    // The number is stored before the attempt, so a build the device refuses is tried and logged
    // once, not on every frame, and the old effect stays.
    built_ = owner_.buildNumber();
    if (ID3DXEffect* fresh = owner_.makeEffect(instanceName)) {
        if (effect_) {
            effect_->Release();
        }
        effect_ = fresh;
        fed_.assign(owner_.offered().size(), ~0u);   // every value again, to the new effect
    }
}

// The pointers are cleared after release, so a second call does nothing.
void FxEffect::release() {
    if (effect_) {
        effect_->Release();
        effect_ = nullptr;
    }
    if (shape_) {
        shape_->Release();
        shape_ = nullptr;
    }
}

// Needs a non-null effect_, which render has checked.
void FxEffect::feedParameters() {
    for (size_t i = 0; i < owner_.offered().size(); ++i) {
        // FixedCount is 6, so the file's first offered parameter is module parameter 6 and its
        // second is 7.
        const uint32_t index = uint32_t(FixedCount + i);
        const OfferedParameter& p = owner_.offered()[i];
        // A value never set keeps the file's own initial value (the new one
        // after a reload); a texture is always loaded, by its ResourceName.
        bool unset = values.changes(index) == 0 && p.feed != Feed::Texture;
        // A texture never set has a count of 0, which differs from the initial ~0u, so it loads
        // once and is then skipped until its count changes.
        if (fed_[i] == values.changes(index) || unset) {
            continue;
        }
        fed_[i] = values.changes(index);
        // Parameters are addressed by name because a handle belongs to one ID3DXEffect and would
        // not outlast a reload.
        const char* name = p.effectName.c_str();
        switch (p.feed) {
            case Feed::Float: effect_->SetFloat(name, values.number(index)); break;
            case Feed::Switch: effect_->SetBool(name, values.flag(index)); break;
            case Feed::Vector: {
                D3DXVECTOR4 v = vectorOf(values.text(index));
                effect_->SetVector(name, &v);
                break;
            }
            case Feed::Texture: {
                const std::string& file = values.text(index);
                Texture* texture = file.empty() ? nullptr : kernel->loadTexture(file.c_str());
                // An empty name or a texture that did not load sets null, which takes away the one
                // set before.
                effect_->SetTexture(name, texture ? texture->texture : nullptr);
                break;
            }
        }
    }
}

void FxEffect::feedSemantics(const D3DXMATRIX& world, const D3DXMATRIX& view, const D3DXMATRIX& projection) {
    // A semantic the file does not use gives a null handle and is passed over. In the products the
    // world matrix comes first, since D3DX multiplies row vectors from the left.
    auto set = [&](const char* semantic, const D3DXMATRIX& m) {
        if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, semantic)) {
            effect_->SetMatrix(h, &m);
        }
    };
    set("WORLD", world);
    set("VIEW", view);
    set("PROJECTION", projection);
    set("WORLDVIEW", world * view);
    set("VIEWPROJECTION", view * projection);
    set("WORLDVIEWPROJECTION", world * view * projection);
    if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, "TIME")) {
        effect_->SetFloat(h, kernel->getTime());
    }
    if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, "VIEWPORTPIXELSIZE")) {
        D3DXVECTOR4 size(kernel->getWidth(), kernel->getHeight(), 0, 0);
        effect_->SetVector(h, &size);
    }
    feedMusic();
}

// BEAT and ROW from the tempo ("bpm rowsperbeat"), the frame's step and
// count, and the spectrum textures at the demo time.
void FxEffect::feedMusic() {
    // The tempo text goes through the same parser as a vector: x is beats a minute, y rows a beat.
    // "125 8" at 12 seconds gives BEAT 12 * 125 / 60 = 25 and ROW 200. With only one number y is
    // 0, and so is ROW.
    const D3DXVECTOR4 tempo = vectorOf(values.text(Tempo));
    const float beat = kernel->getTime() * tempo.x / 60.0f;
    const std::pair<const char*, float> numbers[] = {
        {"BEAT", beat}, {"ROW", beat * tempo.y}, {"DELTATIME", deltaSeconds_}, {"FRAME", float(frames_)}};
    for (auto [semantic, value] : numbers) {
        if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, semantic)) {
            effect_->SetFloat(h, value);
        }
    }
    const std::pair<const char*, SpectrumTextures::Row> rows[] = {{"SPECTRUM", SpectrumTextures::Level},
                                                                  {"SPECTRUMSMOOTH", SpectrumTextures::Smooth},
                                                                  {"SPECTRUMINTEGRATED", SpectrumTextures::Integral}};
    for (auto [semantic, row] : rows) {
        if (D3DXHANDLE h = effect_->GetParameterBySemantic(nullptr, semantic)) {
            // The update sits inside the test, so a file without spectrum semantics never asks for
            // the music to be analysed.
            SpectrumTextures& spectrum = sharedSpectrum();
            spectrum.update(kernel->getDevice(), values.text(MusicFile), kernel->getTime());
            effect_->SetTexture(h, spectrum.texture(row));
        }
    }
}

// One set of textures serves every caller; it is constructed on the first call.
SpectrumTextures& sharedSpectrum() {
    static SpectrumTextures textures;
    return textures;
}

bool FxEffect::isMeshFile(const std::string& name) {
    // More than two characters are required, so ".x" alone is no file name. Case is ignored:
    // "ship.X" counts as a mesh.
    return name.size() > 2 && strcasecmp(name.c_str() + name.size() - 2, ".x") == 0;
}

// An .x file's mesh in place of the shape; on failure the shape stays as it was.
bool FxEffect::loadMesh(const std::string& file) {
    ID3DXMesh* mesh = nullptr;
    // The mesh goes into a local pointer first, so shape_ is replaced only once the new one
    // exists. Managed memory lets it survive a device reset.
    if (FAILED(D3DXLoadMeshFromXA(file.c_str(), D3DXMESH_MANAGED, kernel->getDevice(), nullptr, nullptr, nullptr,
                                  nullptr, &mesh)) ||
        mesh == nullptr) {
        std::string problem = file + ":1:1: the mesh does not load; the last one that did is drawn";
        kernel->log("ERROR %s", problem.c_str());
        TarvineSetFileProblem(file.c_str(), problem.c_str());
        return false;
    }
    TarvineSetFileProblem(file.c_str(), nullptr);
    if (shape_) {
        shape_->Release();
    }
    shape_ = mesh;
    return true;
}

void FxEffect::makeShape() {
    const std::string& wanted = values.text(Mesh);
    if (wanted == shapeName_) {
        return;
    }
    // The name is stored before anything is made, so a shape that fails is logged once and not
    // tried again on each frame.
    shapeName_ = wanted;
    // The old shape goes first: "quad", an unknown name and a failure all end with a null shape_,
    // which selects drawQuad.
    if (shape_) {
        shape_->Release();
        shape_ = nullptr;
    }
    IDirect3DDevice9* device = kernel->getDevice();
    const char* n = wanted.c_str();
    HRESULT made = S_OK;
    if (isMeshFile(wanted)) {
        // made stays S_OK on this branch because loadMesh reports its own failure.
        loadMesh(wanted);
    } else if (strcasecmp(n, "box") == 0) {
        made = D3DXCreateBox(device, 1.4f, 1.4f, 1.4f, &shape_, nullptr);
    } else if (strcasecmp(n, "sphere") == 0) {
        made = D3DXCreateSphere(device, 1.0f, 48, 24, &shape_, nullptr);
    } else if (strcasecmp(n, "cylinder") == 0) {
        made = D3DXCreateCylinder(device, 0.8f, 0.8f, 1.6f, 48, 4, &shape_, nullptr);
    } else if (strcasecmp(n, "torus") == 0) {
        made = D3DXCreateTorus(device, 0.35f, 0.9f, 32, 64, &shape_, nullptr);
    } else if (strcasecmp(n, "teapot") == 0) {
        made = D3DXCreateTeapot(device, &shape_, nullptr);
    } else if (strcasecmp(n, "quad") != 0) {
        kernel->log("fx: the mesh '%s' is none of quad, box, sphere, cylinder, torus, teapot or an .x file; drawing a quad",
                    n);
    }
    if (FAILED(made)) {
        kernel->log("fx: the %s could not be made; drawing a quad", n);
        shape_ = nullptr;
    }
}

// What a pass finds on the device before its own states: no shaders (so a
// pass that sets only a pixel shader draws through the fixed-function vertex
// stage), the effect's matrices as the device's transforms, and the states
// the drawing depends on at their defaults, whatever earlier effects left.
// The quad is drawn whole: no depth test, no culling. The pass's own states
// and shaders are set after these and win.
void FxEffect::prepareDevice(IDirect3DDevice9* device, const D3DXMATRIX& world, const D3DXMATRIX& view,
                             const D3DXMATRIX& projection) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Stage 0 takes the first set of texture coordinates, untransformed, for passes that run
    // without shaders.
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
        {D3DRS_LIGHTING, FALSE},        {D3DRS_FOGENABLE, FALSE},           {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_STENCILENABLE, FALSE},       {D3DRS_SCISSORTESTENABLE, FALSE},
        {D3DRS_CLIPPLANEENABLE, 0},     {D3DRS_FILLMODE, D3DFILL_SOLID},    {D3DRS_COLORWRITEENABLE, 0xF},
    };
    for (auto [state, value] : defaults) {
        device->SetRenderState(state, value);
    }
    if (!shape_) {
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
}

void FxEffect::drawQuad(IDirect3DDevice9* device) {
    // Clip-space corners (the matrices, the device's among them, are
    // identities for the quad), texture coordinates from the top left.
    const QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    // The four corners form a strip of two triangles. The vertices are read during the call, so an
    // array on the stack is enough.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

void FxEffect::render() {
    IDirect3DDevice9* device = kernel->getDevice();
    // Reloads are followed before the null check, so an effect that could not be made comes back
    // after a good save.
    followReloads();
    if (!device || !effect_) {
        return;
    }
    // The shape comes before the matrices, because whether shape_ is null decides which ones are
    // used.
    makeShape();
    feedParameters();
    D3DXMATRIX world, view, projection;
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    if (shape_) {
        D3DXVECTOR3 eye(0, 0.6f, -3.6f), at(0, 0, 0), up(0, 1, 0);
        // The angle comes from the demo time, not from a sum over frames, so a jump in time shows
        // the same pose. Spin 0.1 at 5 seconds is half a turn, or pi.
        float turn = kernel->getTime() * values.number(Spin) * 2 * D3DX_PI;
        D3DXMatrixRotationYawPitchRoll(&world, turn, turn * 0.37f, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, kernel->getWidth() / kernel->getHeight(), 0.1f, 50.0f);
    }
    feedSemantics(world, view, projection);
    const std::string& technique = values.text(Technique);
    D3DXHANDLE chosen = technique.empty() ? nullptr : effect_->GetTechniqueByName(technique.c_str());
    // A name that is unknown, or a technique the device cannot run, falls back to the first valid
    // one.
    if (!chosen || FAILED(effect_->ValidateTechnique(chosen))) {
        effect_->FindNextValidTechnique(nullptr, &chosen);
    }
    // No valid technique leaves chosen null, and the frame is skipped.
    if (!chosen || FAILED(effect_->SetTechnique(chosen))) {
        return;
    }
    // This has to precede BeginPass, which applies the pass's states over these defaults.
    prepareDevice(device, world, view, projection);
    UINT passes = 0;
    if (FAILED(effect_->Begin(&passes, 0))) {
        return;
    }
    for (UINT p = 0; p < passes; ++p) {
        // The parameters are all set by now. One changed between BeginPass and EndPass would need
        // CommitChanges before the draw.
        effect_->BeginPass(p);
        // A stock shape is wholly in subset 0.
        shape_ ? (void)shape_->DrawSubset(0) : drawQuad(device);
        effect_->EndPass();
    }
    effect_->End();
    // Only drawn frames count: FRAME is 0 on the first and stands still while render returns
    // early. A reload does not reset it.
    ++frames_;
}

}  // namespace tarvine::fx::shader
