/*
 * Turns the names used in an effect's state assignments into the numbers Direct3D 9 takes.
 * findState searches kStates and returns a StateInfo, which carries the kind of device call, the
 * state's id and the way its value is written. That StateInfo is then passed to enumerationValue,
 * which picks a table of value names from it and has oneValue look up each part of the text. The
 * tables are linked by short keys such as "blend", so a key used in kStates must also stand in
 * kEnumerations. The tables are constexpr data that nothing changes at run time, so no set-up is
 * needed.
 */
#include "d3dx9/effect/EffectStates.h"

#include <strings.h>

#include <cstring>

namespace platform::d3dx9::fx {

namespace {

// Each table of these ends with an entry whose name is null. Enumeration keeps just a pointer to
// the first entry and no length, so without that last entry the loop in oneValue would run past
// the end of the array.
struct Named {
    const char* name;
    DWORD value;
};
// Ties a key to its table of names. The key is compared with strcmp, so unlike the names in effect
// text it must match in case: "Blend" would not find "blend".
struct Enumeration {
    const char* name;
    const Named* values;
};

// enumerationValue takes this table directly for states of ValueKind::Bool, so those states carry
// no key.
constexpr Named kBool[] = {{"TRUE", 1}, {"FALSE", 0}, {nullptr, 0}};
constexpr Named kZBuffer[] = {{"TRUE", 1}, {"FALSE", 0}, {"USEW", 2}, {nullptr, 0}};
constexpr Named kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
constexpr Named kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
constexpr Named kBlend[] = {{"ZERO", 1},           {"ONE", 2},          {"SRCCOLOR", 3},       {"INVSRCCOLOR", 4},
                            {"SRCALPHA", 5},       {"INVSRCALPHA", 6},  {"DESTALPHA", 7},      {"INVDESTALPHA", 8},
                            {"DESTCOLOR", 9},      {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11},  {"BOTHSRCALPHA", 12},
                            {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15}, {nullptr, 0}};
// NONE is 1 here but 0 in kFog and kFilter, and ZERO is 1 in kBlend but 2 in kStencilOp. The same
// word can stand for different numbers, so a name has to be looked up in the table of its own
// state.
constexpr Named kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
constexpr Named kCompare[] = {{"NEVER", 1},   {"LESS", 2},     {"EQUAL", 3},        {"LESSEQUAL", 4},
                              {"GREATER", 5}, {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8},
                              {nullptr, 0}};
constexpr Named kStencilOp[] = {{"KEEP", 1},    {"ZERO", 2},   {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5},
                                {"INVERT", 6}, {"INCR", 7},   {"DECR", 8},    {nullptr, 0}};
constexpr Named kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
constexpr Named kFog[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
constexpr Named kMaterial[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
// One bit per channel, made to be joined with '|': RED|ALPHA gives 1 | 8 = 9, and all four give
// 15.
constexpr Named kColourWrite[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}, {nullptr, 0}};
constexpr Named kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
constexpr Named kFilter[] = {{"NONE", 0},          {"POINT", 1},        {"LINEAR", 2}, {"ANISOTROPIC", 3},
                             {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7}, {nullptr, 0}};
// Some names here contain an underscore themselves. oneValue finds them because it tries the whole
// name first and then cuts at the first underscore, not the last: D3DTOP_MODULATEALPHA_ADDCOLOR
// becomes MODULATEALPHA_ADDCOLOR, value 18.
constexpr Named kTextureOp[] = {{"DISABLE", 1},
                                {"SELECTARG1", 2},
                                {"SELECTARG2", 3},
                                {"MODULATE", 4},
                                {"MODULATE2X", 5},
                                {"MODULATE4X", 6},
                                {"ADD", 7},
                                {"ADDSIGNED", 8},
                                {"ADDSIGNED2X", 9},
                                {"SUBTRACT", 10},
                                {"ADDSMOOTH", 11},
                                {"BLENDDIFFUSEALPHA", 12},
                                {"BLENDTEXTUREALPHA", 13},
                                {"BLENDFACTORALPHA", 14},
                                {"BLENDTEXTUREALPHAPM", 15},
                                {"BLENDCURRENTALPHA", 16},
                                {"PREMODULATE", 17},
                                {"MODULATEALPHA_ADDCOLOR", 18},
                                {"MODULATECOLOR_ADDALPHA", 19},
                                {"MODULATEINVALPHA_ADDCOLOR", 20},
                                {"MODULATEINVCOLOR_ADDALPHA", 21},
                                {"BUMPENVMAP", 22},
                                {"BUMPENVMAPLUMINANCE", 23},
                                {"DOTPRODUCT3", 24},
                                {"MULTIPLYADD", 25},
                                {"LERP", 26},
                                {nullptr, 0}};
// DIFFUSE to CONSTANT are plain numbers of which an argument takes one; COMPLEMENT and
// ALPHAREPLICATE are bits above them that can be added. TEXTURE|COMPLEMENT is 2 | 0x10 = 0x12,
// while CURRENT|TEXTURE would be 1 | 2 = 3, the same as TFACTOR.
constexpr Named kTextureArg[] = {{"DIFFUSE", 0},    {"CURRENT", 1},       {"TEXTURE", 2},        {"TFACTOR", 3},
                                 {"SPECULAR", 4},   {"TEMP", 5},          {"CONSTANT", 6},       {"COMPLEMENT", 0x10},
                                 {"ALPHAREPLICATE", 0x20}, {nullptr, 0}};
// PROJECTED is a flag on top of a count: COUNT3|PROJECTED gives 3 | 256 = 259.
constexpr Named kTransformFlags[] = {{"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2},     {"COUNT3", 3},
                                     {"COUNT4", 4},  {"PROJECTED", 256}, {nullptr, 0}};

constexpr Enumeration kEnumerations[] = {
    {"bool", kBool},         {"zbuffer", kZBuffer},   {"fill", kFill},           {"shade", kShade},
    {"blend", kBlend},       {"cull", kCull},         {"compare", kCompare},     {"stencilop", kStencilOp},
    {"blendop", kBlendOp},   {"fog", kFog},           {"material", kMaterial},   {"colourwrite", kColourWrite},
    {"address", kAddress},   {"filter", kFilter},     {"textureop", kTextureOp}, {"texturearg", kTextureArg},
    {"transformflags", kTransformFlags},
};

struct Entry {
    const char* name;
    StateInfo info;
};

// These helpers are constexpr so that kStates is built at compile time. The default is a plain
// number with no key, which suits states such as AlphaRef.
constexpr StateInfo render(DWORD id, ValueKind value = ValueKind::Number, const char* enumeration = nullptr) {
    return {StateKind::Render, id, value, enumeration};
}
constexpr StateInfo enumRender(DWORD id, const char* enumeration) {
    return {StateKind::Render, id, ValueKind::Enumeration, enumeration};
}
// Here and in stage() the kind and the key are given separately, while enumRender sets them
// together. The two belong together: with ValueKind::Enumeration and no key, a null pointer would
// reach strcmp in valuesOf.
constexpr StateInfo sampler(DWORD id, ValueKind value = ValueKind::Number, const char* enumeration = nullptr) {
    return {StateKind::Sampler, id, value, enumeration};
}
constexpr StateInfo stage(DWORD id, ValueKind value = ValueKind::Number, const char* enumeration = nullptr) {
    return {StateKind::TextureStage, id, value, enumeration};
}

// Render states by their D3DRENDERSTATETYPE values, sampler states by
// D3DSAMPLERSTATETYPE, texture stage states by D3DTEXTURESTAGESTATETYPE.
constexpr Entry kStates[] = {
    {"ZEnable", enumRender(7, "zbuffer")},
    {"FillMode", enumRender(8, "fill")},
    {"ShadeMode", enumRender(9, "shade")},
    {"ZWriteEnable", render(14, ValueKind::Bool)},
    {"AlphaTestEnable", render(15, ValueKind::Bool)},
    {"LastPixel", render(16, ValueKind::Bool)},
    {"SrcBlend", enumRender(19, "blend")},
    {"DestBlend", enumRender(20, "blend")},
    {"CullMode", enumRender(22, "cull")},
    {"ZFunc", enumRender(23, "compare")},
    {"AlphaRef", render(24)},
    {"AlphaFunc", enumRender(25, "compare")},
    {"DitherEnable", render(26, ValueKind::Bool)},
    {"AlphaBlendEnable", render(27, ValueKind::Bool)},
    {"FogEnable", render(28, ValueKind::Bool)},
    {"SpecularEnable", render(29, ValueKind::Bool)},
    {"FogColor", render(34, ValueKind::Colour)},
    {"FogTableMode", enumRender(35, "fog")},
    {"FogStart", render(36, ValueKind::Float)},
    {"FogEnd", render(37, ValueKind::Float)},
    {"FogDensity", render(38, ValueKind::Float)},
    {"RangeFogEnable", render(48, ValueKind::Bool)},
    {"StencilEnable", render(52, ValueKind::Bool)},
    {"StencilFail", enumRender(53, "stencilop")},
    {"StencilZFail", enumRender(54, "stencilop")},
    {"StencilPass", enumRender(55, "stencilop")},
    {"StencilFunc", enumRender(56, "compare")},
    {"StencilRef", render(57)},
    {"StencilMask", render(58)},
    {"StencilWriteMask", render(59)},
    {"TextureFactor", render(60, ValueKind::Colour)},
    {"Wrap0", render(128)},
    {"Wrap1", render(129)},
    {"Wrap2", render(130)},
    {"Wrap3", render(131)},
    {"Wrap4", render(132)},
    {"Wrap5", render(133)},
    {"Wrap6", render(134)},
    {"Wrap7", render(135)},
    {"Clipping", render(136, ValueKind::Bool)},
    {"Lighting", render(137, ValueKind::Bool)},
    {"Ambient", render(139, ValueKind::Colour)},
    {"FogVertexMode", enumRender(140, "fog")},
    {"ColorVertex", render(141, ValueKind::Bool)},
    {"LocalViewer", render(142, ValueKind::Bool)},
    {"NormalizeNormals", render(143, ValueKind::Bool)},
    {"DiffuseMaterialSource", enumRender(145, "material")},
    {"SpecularMaterialSource", enumRender(146, "material")},
    {"AmbientMaterialSource", enumRender(147, "material")},
    {"EmissiveMaterialSource", enumRender(148, "material")},
    {"ClipPlaneEnable", render(152)},
    {"PointSize", render(154, ValueKind::Float)},
    {"PointSize_Min", render(155, ValueKind::Float)},
    {"PointSpriteEnable", render(156, ValueKind::Bool)},
    {"PointScaleEnable", render(157, ValueKind::Bool)},
    {"PointScale_A", render(158, ValueKind::Float)},
    {"PointScale_B", render(159, ValueKind::Float)},
    {"PointScale_C", render(160, ValueKind::Float)},
    {"MultiSampleAntialias", render(161, ValueKind::Bool)},
    {"MultiSampleMask", render(162)},
    {"PointSize_Max", render(166, ValueKind::Float)},
    {"ColorWriteEnable", enumRender(168, "colourwrite")},
    {"BlendOp", enumRender(171, "blendop")},
    {"ScissorTestEnable", render(174, ValueKind::Bool)},
    {"SlopeScaleDepthBias", render(175, ValueKind::Float)},
    {"AntialiasedLineEnable", render(176, ValueKind::Bool)},
    {"TwoSidedStencilMode", render(185, ValueKind::Bool)},
    {"CCW_StencilFail", enumRender(186, "stencilop")},
    {"CCW_StencilZFail", enumRender(187, "stencilop")},
    {"CCW_StencilPass", enumRender(188, "stencilop")},
    {"CCW_StencilFunc", enumRender(189, "compare")},
    {"ColorWriteEnable1", enumRender(190, "colourwrite")},
    {"ColorWriteEnable2", enumRender(191, "colourwrite")},
    {"ColorWriteEnable3", enumRender(192, "colourwrite")},
    {"BlendFactor", render(193, ValueKind::Colour)},
    {"SRGBWriteEnable", render(194, ValueKind::Bool)},
    {"DepthBias", render(195, ValueKind::Float)},
    {"SeparateAlphaBlendEnable", render(206, ValueKind::Bool)},
    {"SrcBlendAlpha", enumRender(207, "blend")},
    {"DestBlendAlpha", enumRender(208, "blend")},
    {"BlendOpAlpha", enumRender(209, "blendop")},

    {"AddressU", sampler(1, ValueKind::Enumeration, "address")},
    {"AddressV", sampler(2, ValueKind::Enumeration, "address")},
    {"AddressW", sampler(3, ValueKind::Enumeration, "address")},
    {"BorderColor", sampler(4, ValueKind::Colour)},
    {"MagFilter", sampler(5, ValueKind::Enumeration, "filter")},
    {"MinFilter", sampler(6, ValueKind::Enumeration, "filter")},
    {"MipFilter", sampler(7, ValueKind::Enumeration, "filter")},
    {"MipMapLodBias", sampler(8, ValueKind::Float)},
    {"MaxMipLevel", sampler(9)},
    {"MaxAnisotropy", sampler(10)},
    {"SRGBTexture", sampler(11, ValueKind::Bool)},

    {"ColorOp", stage(1, ValueKind::Enumeration, "textureop")},
    {"ColorArg1", stage(2, ValueKind::Enumeration, "texturearg")},
    {"ColorArg2", stage(3, ValueKind::Enumeration, "texturearg")},
    {"AlphaOp", stage(4, ValueKind::Enumeration, "textureop")},
    {"AlphaArg1", stage(5, ValueKind::Enumeration, "texturearg")},
    {"AlphaArg2", stage(6, ValueKind::Enumeration, "texturearg")},
    {"BumpEnvMat00", stage(7, ValueKind::Float)},
    {"BumpEnvMat01", stage(8, ValueKind::Float)},
    {"BumpEnvMat10", stage(9, ValueKind::Float)},
    {"BumpEnvMat11", stage(10, ValueKind::Float)},
    {"TexCoordIndex", stage(11)},
    {"BumpEnvLScale", stage(22, ValueKind::Float)},
    {"BumpEnvLOffset", stage(23, ValueKind::Float)},
    {"TextureTransformFlags", stage(24, ValueKind::Enumeration, "transformflags")},
    {"ColorArg0", stage(26, ValueKind::Enumeration, "texturearg")},
    {"AlphaArg0", stage(27, ValueKind::Enumeration, "texturearg")},
    {"ResultArg", stage(28, ValueKind::Enumeration, "texturearg")},
    {"Constant", stage(32, ValueKind::Colour)},

    {"Texture", {StateKind::Texture, 0, ValueKind::Number, nullptr}},
    {"Sampler", {StateKind::SamplerObject, 0, ValueKind::Number, nullptr}},
    {"VertexShader", {StateKind::VertexShader, 0, ValueKind::Number, nullptr}},
    {"PixelShader", {StateKind::PixelShader, 0, ValueKind::Number, nullptr}},
    {"WorldTransform", {StateKind::Transform, 256, ValueKind::Number, nullptr}},
    {"ViewTransform", {StateKind::Transform, 2, ValueKind::Number, nullptr}},
    {"ProjectionTransform", {StateKind::Transform, 3, ValueKind::Number, nullptr}},
    {"TextureTransform", {StateKind::Transform, 16, ValueKind::Number, nullptr}},
};

// Null for an unknown key, which enumerationValue turns into an empty result. The key itself must
// not be null.
const Named* valuesOf(const char* enumeration) {
    for (const Enumeration& e : kEnumerations) {
        if (std::strcmp(e.name, enumeration) == 0) {
            return e.values;
        }
    }
    return nullptr;
}

// Finds one name in a table without regard to case. The name is taken by value because the loop
// shortens it. With kTextureOp, "D3DTOP_SELECTARG1" matches nothing on the first pass, is cut to
// "SELECTARG1", and gives 2 on the second.
std::optional<DWORD> oneValue(const Named* values, std::string name) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const Named* v = values; v && v->name; ++v) {
            if (strcasecmp(v->name, name.c_str()) == 0) {
                return v->value;
            }
        }
        // "D3DBLEND_SRCALPHA" names "SRCALPHA"; "D3DTA_TEXTURE" names "TEXTURE".
        size_t underscore = name.find('_');
        // Without the D3D test, any text with an underscore would lose its first part, and
        // "MY_ADD" would be accepted as ADD.
        if (strncasecmp(name.c_str(), "D3D", 3) != 0 || underscore == std::string::npos) {
            break;
        }
        name = name.substr(underscore + 1);
    }
    return std::nullopt;
}

}  // namespace

// Compares the whole name with each entry in turn and returns the first match. The StateInfo is a
// copy, and its enumeration pointer, where set, refers to a string literal, so the caller can keep
// both for as long as it likes.
std::optional<StateInfo> findState(const std::string& name) {
    for (const Entry& entry : kStates) {
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            return entry.info;
        }
    }
    return std::nullopt;
}

// Number, Float and Colour states have no value names, so for them the result is empty whatever
// the text is. It is also empty when one part of a '|' list is unknown; a partial value is never
// returned.
std::optional<DWORD> enumerationValue(const StateInfo& state, const std::string& name) {
    const Named* values = state.value == ValueKind::Enumeration ? valuesOf(state.enumeration)
                          : state.value == ValueKind::Bool     ? kBool
                                                               : nullptr;
    if (!values) {
        return std::nullopt;
    }
    DWORD combined = 0;
    size_t start = 0;
    // The test is <= so that an empty last part is still looked up and refused. For "RED|" the bar
    // is at 3 and start becomes 4, the size of the string; substr then gives an empty part, which
    // no table holds. With < the result would be 1, and an empty name would give 0.
    while (start <= name.size()) {
        size_t bar = name.find('|', start);
        // substr takes a length and not an end position, hence bar - start; without a bar the part
        // runs to the end of the text.
        std::optional<DWORD> v =
            oneValue(values, name.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!v) {
            return std::nullopt;
        }
        // The parts are joined with OR, so their order doesn't matter and repeating one changes
        // nothing: RED|GREEN|RED is 1 | 2 | 1 = 3.
        combined |= *v;
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    return combined;
}

}  // namespace platform::d3dx9::fx
