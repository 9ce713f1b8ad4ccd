// fx/object.dll, effect class "object": a generated mesh (a torus knot or a
// torus), textured and lit per vertex by the device's fixed-function lighting,
// seen through a named camera of the kernel, whose keyframed path the host
// advances every frame.
#include <cstring>

#include "Draw.h"
#include "EffectKit.h"
#include "Mesh.h"

namespace {

using namespace tarvine::fx;

// Builds a mesh in memory, then each frame works out its world, view and projection matrices,
// lights it and draws it over what is already on the screen. init() makes the first mesh and
// render() makes a new one when the shape parameter has changed. The turning comes from the
// kernel's time, not from steps added up. The device state set for depth and lighting is switched
// off again after the draw, so light() and the end of render() belong together.
TextParameter shape("shape", "knot or torus", "knot", 16);
TextParameter camera("camera", "name of the camera to look through", "camera", 31);
SwitchParameter aim("aim", "on: look from the camera's position at the object; off: use its rotation", 1);
TextParameter texture("texture", "surface image; a bare name is taken from data/textures/", "tiles.png", 255);
FloatParameter size("size", "scale of the mesh", 0.01f, 100.0f, 1.0f);
FloatParameter spin("spin", "degrees a second about the vertical axis", -3600.0f, 3600.0f, 30.0f);
FloatParameter tumble("tumble", "degrees a second about the horizontal axis", -3600.0f, 3600.0f, 11.0f);
TextParameter light("light", "colour of the light", "#FFF0D0", 9);
TextParameter ambient("ambient", "colour of the shadowed side", "#202840", 9);
const ParameterList parameters = {&shape, &camera, &aim, &texture, &size, &spin, &tumble, &light, &ambient};
// Same order as the parameter list; the values are fetched by these indices.
enum { Shape, CameraName, Aim, Texture_, Size, Spin, Tumble, Light, Ambient };

// Row-major 4 x 4 matrices for row vectors (v' = v·M), as Direct3D 9 takes them.
struct Matrix {
    float m[16];
};

// With row vectors the left factor acts first: v·(a·b) is v turned by a, then by b.
Matrix multiply(const Matrix& a, const Matrix& b) {
    // Must start at zero, because the inner loop adds into it.
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) r.m[i * 4 + j] += a.m[i * 4 + k] * b.m[k * 4 + j];
        }
    }
    return r;
}

// At 90 degrees +x goes to -z and +z to +x.
Matrix rotationY(float a) {
    float c = std::cos(a), s = std::sin(a);
    return {{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

// At 90 degrees +y goes to +z and +z to -y.
Matrix rotationX(float a) {
    float c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}};
}

// The last element stays 1, so w is unchanged and the scale is not divided out again.
Matrix scaling(float s) { return {{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1}}; }

// Right-handed view from eye towards target: the camera looks down -z.
Matrix lookAt(Vector3 eye, Vector3 target) {
    // Points from the target back to the eye, which puts the target on the negative z axis of the
    // view.
    Vector3 z = normalise(eye - target);
    // With the eye straight above or below the target this cross product is zero; normalise() then
    // returns (0, 0, 1), which is still at right angles to z, so the view stays valid.
    Vector3 x = normalise(cross(Vector3{0, 1, 0}, z));
    Vector3 y = cross(z, x);
    // The axes stand in the columns, the inverse of the camera's rotation, and the last row brings
    // the eye to the origin. An eye at (0, 0, 4) looking at the origin gives -4 there, so the
    // origin lands 4 units in front.
    return {{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -dot(x, eye), -dot(y, eye), -dot(z, eye), 1}};
}

// Right-handed perspective onto Direct3D's clip depth 0..1.
Matrix perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    // The angle is the vertical one: 90 degrees gives a yScale of 1, and the width follows from
    // the aspect.
    float yScale = 1.0f / std::tan(fovDegrees * degrees * 0.5f);
    // The planes must differ, or this divides by zero. With near 1 and far 101 it is -1.01: z = -1
    // gives 1.01 - 1.01 = 0, and z = -101 gives 102.01 - 1.01 = 101, which divided by w = 101 is
    // 1.
    float depth = farPlane / (nearPlane - farPlane);
    return {{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, -1, 0, 0, nearPlane * depth, 0}};
}

void setTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state, const Matrix& matrix) {
    D3DMATRIX d3d;
    // The copy below is bytewise, so the build stops if the two layouts ever differ in size.
    static_assert(sizeof d3d == sizeof matrix.m);
    std::memcpy(&d3d, matrix.m, sizeof d3d);
    device->SetTransform(state, &d3d);
}

// MeshVertex as the device reads it: position, normal, one coordinate set.
constexpr DWORD meshVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// Three floats of position, three of normal and two of texture coordinate; a new field or padding
// would shift what the device reads.
static_assert(sizeof(MeshVertex) == 32);

class Object : public KitEffect {
public:
    using KitEffect::KitEffect;

    void init() override { makeMesh(); }

    void render() override {
        // Comes before the empty check, so a new shape is drawn in the same frame.
        if (values.changes(Shape) != shapeSettings) makeMesh();   // the shape changed between frames
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || mesh.vertices.empty()) return;
        float t = kernel->getTime();
        // Scale first, then tumble, then spin: the spin turns the tumbled mesh about the world's
        // vertical axis, not about the mesh's own.
        Matrix world = multiply(multiply(scaling(values.number(Size)), rotationX(values.number(Tumble) * t * degrees)),
                                rotationY(values.number(Spin) * t * degrees));
        Camera* eye = kernel->getCamera(values.text(CameraName).c_str());
        // An unknown camera skips the frame here, before light() changes any device state.
        if (eye == nullptr) return;
        Vector3 from = eyePosition(*eye);
        Matrix view = values.flag(Aim) ? lookAt(from, {0, 0, 0}) : inverseOf(*eye);
        // The lower limit of 1 keeps a zero height from dividing the width.
        Matrix projection = perspective(eye->getFov(), kernel->getWidth() / std::max(kernel->getHeight(), 1.0f),
                                        eye->getNear(), eye->getFar());
        light(device, from);

        // Clears depth only, so the picture drawn so far stays as the background while old depth
        // values cannot hide the mesh.
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        // Both sides of a triangle are drawn, so the winding from makeKnot() does not matter and
        // the depth test decides what is seen.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        setBlend(device, Blend::Opaque);
        IDirect3DTexture9* surface = loadTexture(kernel, values.text(Texture_));
        device->SetTexture(0, surface);
        // Without a texture the stage passes on the lit vertex colour alone, so the mesh still
        // shows.
        DWORD op = surface != nullptr ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
        device->SetTextureStageState(0, D3DTSS_COLOROP, op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        // Needed because makeKnot() runs u from 0 to 8: the image repeats eight times along the
        // tube.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        setTransform(device, D3DTS_WORLD, world);
        setTransform(device, D3DTS_VIEW, view);
        setTransform(device, D3DTS_PROJECTION, projection);
        device->SetFVF(meshVertexFormat);
        // The knot has 257 x 17 = 4369 vertices and 256 x 16 x 2 = 8192 triangles. Finer meshes
        // must stay within 65536 vertices, since the indices are 16-bit.
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh.vertices.size()),
                                       static_cast<UINT>(mesh.indices.size() / 3), mesh.indices.data(),
                                       D3DFMT_INDEX16, mesh.vertices.data(), sizeof(MeshVertex));
        // Undoes the depth and lighting state, so that flat drawing afterwards is neither hidden
        // by this mesh's depth nor lit.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->LightEnable(0, FALSE);
    }

private:
    void makeMesh() {
        // Remembered with the mesh, so render() does not rebuild it until the parameter changes
        // again.
        shapeSettings = values.changes(Shape);
        // Any text other than exactly "torus" gives the knot.
        mesh = values.text(Shape) == "torus" ? makeKnot(1, 0, 0.35f, 96, 24) : makeKnot(2, 3, 0.14f, 256, 16);
    }

    static Matrix inverseOf(Camera& eye) {
        Matrix inverse;
        // The camera's inverse matrix serves as the view matrix; the pointer must lead to 16
        // floats in the same row-major order.
        std::memcpy(inverse.m, eye.getInverseMatrix(), sizeof inverse.m);
        return inverse;
    }

    // Where the camera is; an aimed camera that was never placed looks from the front.
    Vector3 eyePosition(Camera& eye) {
        Vector3 from = eye.getPosition();
        // Compares the squared distance, so anything nearer than 0.001 to the origin counts as not
        // placed; aiming from the origin at the origin would have no direction.
        if (values.flag(Aim) && dot(from, from) < 1e-6f) from = {0, 0, 4};
        return from;
    }

    // One light above the camera's shoulder, plus the ambient colour: the
    // shadowed side shows the ambient colour and the lit side the light's, so
    // the light adds their difference and the material takes the colours whole.
    void light(IDirect3DDevice9* device, Vector3 eye) {
        // The eye is brought to length 1 before the offset is added, so the light's tilt is the
        // same at any camera distance. From (0, 0, 4) it comes to about (-0.25, 0.50, 0.83).
        const Vector3 toLight = normalise(normalise(eye) + Vector3{-0.3f, 0.6f, 0.0f});
        D3DCOLORVALUE lightColour = colourValue(parseColour(values.text(Light), 0xFFFFFFFFu));
        D3DCOLORVALUE shadow = colourValue(parseColour(values.text(Ambient), 0xFF000000u));
        D3DLIGHT9 sun{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        // With the default colours red is 255 - 32 = 223 parts of 255; the ambient 32 brings the
        // side facing the light back to 255.
        sun.Diffuse = {lightColour.r - shadow.r, lightColour.g - shadow.g, lightColour.b - shadow.b, 1.0f};
        // Direct3D wants the way the light travels, hence the minus signs. It is in world space,
        // so the light does not turn with the mesh.
        sun.Direction = {-toLight.x, -toLight.y, -toLight.z};
        device->SetLight(0, &sun);
        device->LightEnable(0, TRUE);
        D3DMATERIAL9 material{};
        material.Diffuse = material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, parseColour(values.text(Ambient), 0xFF000000u));
        // The world matrix scales the normals as well; without this, size 2 would double the
        // diffuse light.
        device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    }

    // Splits a colour with alpha in the top byte into floats from 0 to 1.
    static D3DCOLORVALUE colourValue(uint32_t argb) {
        return {static_cast<float>((argb >> 16) & 0xff) / 255.0f, static_cast<float>((argb >> 8) & 0xff) / 255.0f,
                static_cast<float>(argb & 0xff) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
    }

    Mesh mesh;
    uint32_t shapeSettings = 0;   // values.changes(Shape) when the mesh was made
};

KitClass<Object> objectClass("object", "generated mesh seen through a camera path", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&objectClass); }
