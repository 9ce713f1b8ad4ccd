// fx/tunnel.dll, effect class "tunnel": a textured tunnel flown through,
// drawn with a vertex and a pixel shader created from bytecode. The bytecode
// is assembled from tunnel.vsh and tunnel.psh when the module is built.
#include <cmath>
#include <vector>

#include "Draw.h"
#include "EffectKit.h"
#include "TunnelShaders.h"

namespace {

using namespace tarvine::fx;

TextParameter texture("texture", "wall texture; a bare name is taken from data/textures/", "tiles.png", 255);
FloatParameter speed("speed", "texture lengths flown a second", -20.0f, 20.0f, 0.6f);
FloatParameter turn("turn", "turns of the walls a second", -10.0f, 10.0f, 0.05f);
FloatParameter twist("twist", "turns added per unit of depth", -4.0f, 4.0f, 0.15f);
FloatParameter light("light", "brightness of the walls near the screen", 0.0f, 8.0f, 1.6f);
TextParameter tint("tint", "colour of the walls", "#FFD8B0", 9);
TextParameter glow("glow", "colour added where the walls are lit (its alpha: how much)", "#60FF8040", 9);
FloatParameter alpha("alpha", "opacity", 0.0f, 1.0f, 1.0f);
TextParameter blend("blend", "alpha, add, multiply, lighten or opaque", "opaque", 16);
const ParameterList parameters = {&texture, &speed, &turn, &twist, &light, &tint, &glow, &alpha, &blend};
// These index values, so their order has to match the order of the pointers in parameters; a
// parameter added to one goes at the same place in the other.
enum { Texture_, Speed, Turn, Twist, Light, Tint, Glow, Alpha, BlendMode };

// The mesh: rings round the screen's centre in clip space; u runs once round
// (the seam has its own vertices at u = 1), v is the depth, 1 / radius.
struct MeshVertex {
    // Position first, then one texture pair, 20 bytes in all: the layout meshFormat describes, so
    // a change to one needs the same change to the other.
    float x, y, z;
    float u, v;
};
constexpr DWORD meshFormat = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr int kSegments = 48;
constexpr int kRings = 40;

// Unpacks 0xAARRGGBB into r, g, b, a from 0 to 1, scaling alpha alone by alphaFactor: 0x80FF8040
// with 0.5 gives about 1, 0.502, 0.251, 0.251.
void colourVector(uint32_t colour, float alphaFactor, float out[4]) {
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f * alphaFactor;
}

class Tunnel : public KitEffect {
public:
    using KitEffect::KitEffect;
    // Either pointer may still be null here, as init can return early or fail.
    ~Tunnel() override {
        if (vertexShader != nullptr) vertexShader->Release();
        if (pixelShader != nullptr) pixelShader->Release();
    }

    void init() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr) return;
        // If the vertex shader fails, the pixel shader is not tried. If only the second fails, the
        // first is kept until the destructor, and render draws nothing because it needs both.
        if (FAILED(device->CreateVertexShader(kTunnelVertexShader, &vertexShader)) ||
            FAILED(device->CreatePixelShader(kTunnelPixelShader, &pixelShader))) {
            kernel->log("tunnel: the device does not take the tunnel's shaders");
        }
    }

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        IDirect3DTexture9* wall = loadTexture(kernel, values.text(Texture_));
        if (device == nullptr || vertexShader == nullptr || pixelShader == nullptr || wall == nullptr) return;
        // The lower bound of 1 keeps a zero height from dividing by zero.
        buildMesh(kernel->getWidth() / std::max(1.0f, kernel->getHeight()));
        const float t = kernel->getTime();
        const float scroll[4] = {values.number(Turn) * t, values.number(Speed) * t, values.number(Twist), 0.0f};
        const float brightness[4] = {values.number(Light), 0.0f, 0.0f, 0.0f};
        float tintColour[4], glowColour[4];
        colourVector(parseColour(values.text(Tint), 0xFFFFFFFFu), values.number(Alpha), tintColour);
        colourVector(parseColour(values.text(Glow), 0x00000000u), 1.0f, glowColour);

        begin2D(device, wall);
        setBlend(device, parseBlend(values.text(BlendMode)));
        // The mesh's v goes well past 1, so the texture has to repeat; clamped, its edge texels
        // would be smeared along the walls.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        // Vertex constants 0 to 2 and pixel constant 0 are separate register sets, and their
        // numbers have to agree with the shader sources.
        device->SetVertexShaderConstantF(0, scroll, 1);
        device->SetVertexShaderConstantF(1, brightness, 1);
        device->SetVertexShaderConstantF(2, tintColour, 1);
        device->SetPixelShaderConstantF(0, glowColour, 1);
        device->SetFVF(meshFormat);
        // Vertices and indices are passed from the vectors on each call, so no device buffers have
        // to be kept or recreated.
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()), UINT(indices.size() / 3),
                                       indices.data(), D3DFMT_INDEX16, vertices.data(), sizeof(MeshVertex));
        // Shaders and addressing stay set on the device, so they are put back for whatever draws
        // next.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }

private:
    // Rebuilds the mesh only when it is empty or the aspect has changed; the vectors otherwise
    // serve from frame to frame.
    void buildMesh(float aspect) {
        if (!vertices.empty() && aspect == meshAspect) return;
        meshAspect = aspect;
        vertices.clear();
        indices.clear();
        // Both loops include their upper bound: 41 rings of 49 vertices make 2009, well within
        // 16-bit indices.
        for (int ring = 0; ring <= kRings; ++ring) {
            // Radii grow geometrically from the far centre to past the corners.
            const float radius = 0.04f * std::pow(1.6f / 0.04f, float(ring) / kRings);
            for (int segment = 0; segment <= kSegments; ++segment) {
                const float u = float(segment) / kSegments;
                const float angle = u * 6.2831853f;
                // Dividing x by the aspect keeps the rings round on screen: at aspect 2, radius
                // 0.4 reaches 0.2 across and 0.4 up. v falls from 6.25 at the innermost ring to
                // about 0.16 at the outermost.
                vertices.push_back({radius * std::cos(angle) / aspect, radius * std::sin(angle), 0.5f, u, 0.25f / radius});
            }
        }
        const int row = kSegments + 1;
        for (int ring = 0; ring < kRings; ++ring) {
            for (int segment = 0; segment < kSegments; ++segment) {
                // The corners of one quad: a and b on the inner ring, c and d on the next one out.
                // Ring 1, segment 0 gives 49, 50, 98 and 99.
                const auto a = uint16_t(ring * row + segment), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
                // Two triangles share the edge b to c and wind the same way, so culling treats
                // them alike.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
    }

    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    float meshAspect = 0.0f;
};

KitClass<Tunnel> tunnelClass("tunnel", "a textured tunnel drawn with a vertex and a pixel shader from bytecode", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&tunnelClass); }
