// Effects from .fx source: parameters with their semantics, annotations and
// initial values, techniques of passes drawn with pixel checks, the states
// Begin saves and End restores, shared parameters of a pool, and messages
// in the script reader's format.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"
#include "support/RunFolder.h"

namespace {

// Two techniques of two passes each, through the fixed-function stage: the
// first pass draws Tint, the second adds Glow on top.
const char* const kPassesFx = R"(
float4 Tint : DIFFUSE <string UIName = "Tint"; float UIMin = 0; float UIMax = 1;> = {1, 0, 0, 1};
float4 Glow : EMISSIVE = {0, 0, 0.5, 1};
bool Blend = true;
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
int Count = 3;
float Weights[4] = {1, 2, 3, 4};
string Title = "passes";
texture Picture <string ResourceName = "picture.png";>;
sampler2D PictureSampler = sampler_state { Texture = <Picture>; MinFilter = Linear; AddressU = Clamp; };

technique Add <string Description = "tint, then glow added";> {
    pass Base {
        Lighting = FALSE;
        AlphaBlendEnable = FALSE;
        TextureFactor = <Tint>;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
    pass Glow {
        AlphaBlendEnable = <Blend>;
        SrcBlend = One;
        DestBlend = One;
        TextureFactor = <Glow>;
    }
}

technique Multiply {
    pass Base {
        Lighting = FALSE;
        TextureFactor = 0xff808080;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
    }
    pass Darken {
        AlphaBlendEnable = TRUE;
        SrcBlend = Zero;
        DestBlend = SrcColor;
        TextureFactor = <Tint>;
        ColorWriteEnable = RED | GREEN | BLUE | ALPHA;
    }
}
)";

// Fixture for effects run against a real device, which the base class supplies. A test makes an
// effect with create(), draws its passes with drawPasses() and reads the outcome with centre().
// The device and its render states are shared by all effects of one test, so what one draw leaves
// behind is seen by the next. Each test releases the effects it made.
class EffectTest : public d3d9test::DeviceTest {
protected:
    // Without an errors pointer the creation must succeed, and the compiler's messages become the
    // text of the failure. With one, the result is not checked here: the caller gets the messages
    // and judges the returned pointer, which starts as null. The caller owns the one reference
    // returned.
    ID3DXEffect* create(const std::string& source, std::string* errors = nullptr, ID3DXEffectPool* pool = nullptr,
                        DWORD flags = 0) {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* messages = nullptr;
        HRESULT result = D3DXCreateEffect(device, source.c_str(), UINT(source.size()), nullptr, nullptr, flags, pool,
                                          &effect, &messages);
        // The text is copied before the buffer's release, since the pointer it is read from
        // belongs to the buffer. No buffer gives an empty string.
        std::string text = messages ? static_cast<const char*>(messages->GetBufferPointer()) : "";
        if (messages) {
            messages->Release();
        }
        if (errors) {
            *errors = text;
        } else {
            EXPECT_EQ(result, D3D_OK) << text;
        }
        return effect;
    }

    // Draws every pass of the current technique over the whole target.
    void drawPasses(ID3DXEffect* effect, DWORD flags = 0, const std::function<void(UINT)>& beforeDraw = {}) {
        // Begin reports the number of passes, and each draw must lie between BeginPass and
        // EndPass, all inside Begin and End. The ASSERT macros return only from this helper, so
        // after a failure the calling test still goes on to its own checks.
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, flags), D3D_OK);
        for (UINT p = 0; p < passes; ++p) {
            ASSERT_EQ(effect->BeginPass(p), D3D_OK);
            // The hook runs after BeginPass has put the pass's states on the device, so a
            // parameter changed in it does not reach this draw without CommitChanges.
            if (beforeDraw) {
                beforeDraw(p);
            }
            // The quad is white, but passes that select TFactor as the only colour argument ignore
            // that, so the pixel shows the TextureFactor the effect set.
            drawQuad(0, 0, kWidth, kHeight, 0xffffffff);
            ASSERT_EQ(effect->EndPass(), D3D_OK);
        }
        ASSERT_EQ(effect->End(), D3D_OK);
    }

    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Callers mask with 0xffffff to
    // leave the alpha out of the comparison.
    uint32_t centre() { return backBuffer().at(kWidth / 2, kHeight / 2); }
};

}  // namespace

TEST_F(EffectTest, ParametersAnnotationsAndValues) {
    ID3DXEffect* effect = create(kPassesFx);
    ASSERT_NE(effect, nullptr);
    D3DXEFFECT_DESC desc{};
    ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
    // Tint, Glow, Blend, WorldViewProj, Count, Weights, Title, Picture and PictureSampler: an
    // array counts once, and annotations are not counted among the parameters.
    EXPECT_EQ(desc.Parameters, 9u);
    EXPECT_EQ(desc.Techniques, 2u);

    D3DXHANDLE tint = effect->GetParameterByName(nullptr, "Tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "diffuse"), tint) << "semantics without regard to case";
    // WorldViewProj is the parameter's name, while its semantic is WORLDVIEWPROJECTION. The lookup
    // by semantic takes neither a name nor the mere beginning of a semantic.
    EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "WorldViewProj"), nullptr);
    D3DXPARAMETER_DESC p{};
    ASSERT_EQ(effect->GetParameterDesc(tint, &p), D3D_OK);
    EXPECT_STREQ(p.Name, "Tint");
    EXPECT_STREQ(p.Semantic, "DIFFUSE");
    EXPECT_EQ(p.Class, D3DXPC_VECTOR);
    EXPECT_EQ(p.Type, D3DXPT_FLOAT);
    EXPECT_EQ(p.Columns, 4u);
    EXPECT_EQ(p.Annotations, 3u);
    ASSERT_EQ(effect->GetParameterDesc("WorldViewProj", &p), D3D_OK) << "names are handles";
    // A float4x4 declared without row_major is a column-major matrix. Its size is 16 floats of 4
    // bytes, 64 in all.
    EXPECT_EQ(p.Class, D3DXPC_MATRIX_COLUMNS);
    EXPECT_EQ(p.Bytes, 64u);
    ASSERT_EQ(effect->GetParameterDesc("PictureSampler", &p), D3D_OK);
    EXPECT_EQ(p.Type, D3DXPT_SAMPLER2D);
    ASSERT_EQ(effect->GetParameterDesc("Weights", &p), D3D_OK);
    EXPECT_EQ(p.Elements, 4u);

    // Annotations by name and index, read like parameters.
    LPCSTR text = nullptr;
    float number = 0;
    ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(tint, "UIName"), &text), D3D_OK);
    EXPECT_STREQ(text, "Tint");
    // Annotations are indexed from 0 in the order they are declared: UIName, UIMin, then UIMax,
    // whose value is 1.
    ASSERT_EQ(effect->GetFloat(effect->GetAnnotation(tint, 2), &number), D3D_OK);
    EXPECT_EQ(number, 1.0f);
    ASSERT_EQ(effect->GetString(effect->GetAnnotationByName("Picture", "ResourceName"), &text), D3D_OK);
    EXPECT_STREQ(text, "picture.png");
    ASSERT_EQ(effect->GetString(effect->GetAnnotationByName(effect->GetTechniqueByName("Add"), "Description"), &text),
              D3D_OK);
    EXPECT_STREQ(text, "tint, then glow added");

    // Initial values, and values set and read back through each form.
    D3DXVECTOR4 v;
    // The vector has not been set yet, so this reads the initial value in the source.
    ASSERT_EQ(effect->GetVector(tint, &v), D3D_OK);
    EXPECT_EQ(v, D3DXVECTOR4(1, 0, 0, 1));
    INT count = 0;
    BOOL flag = FALSE;
    effect->GetInt("Count", &count);
    effect->GetBool("Blend", &flag);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(flag, TRUE);
    ASSERT_EQ(effect->GetString("Title", &text), D3D_OK);
    EXPECT_STREQ(text, "passes");
    float weights[4] = {};
    // An element has a handle of its own, and writing through it leaves its neighbours alone: {1,
    // 2, 3, 4} becomes {1, 2, 30, 4}. Valid indices are 0 to 3, so asking for element 4 gives
    // null.
    ASSERT_EQ(effect->SetFloat(effect->GetParameterElement("Weights", 2), 30.0f), D3D_OK);
    effect->GetFloatArray("Weights", weights, 4);
    EXPECT_EQ(weights[2], 30.0f);
    EXPECT_EQ(weights[3], 4.0f);
    EXPECT_EQ(effect->GetParameterElement("Weights", 4), nullptr);

    // The sixteen values all differ, so a swapped row and column would show. Read back plainly the
    // matrix is unchanged; read transposed, _12 holds what was set as _21, which is 5.
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), back;
    ASSERT_EQ(effect->SetMatrix("WorldViewProj", &m), D3D_OK);
    ASSERT_EQ(effect->GetMatrix("WorldViewProj", &back), D3D_OK);
    EXPECT_EQ(back, m);
    ASSERT_EQ(effect->GetMatrixTranspose("WorldViewProj", &back), D3D_OK);
    EXPECT_EQ(back._12, 5.0f);
    INT raw[1] = {7};
    ASSERT_EQ(effect->SetValue("Count", raw, sizeof raw), D3D_OK);
    effect->GetInt("Count", &count);
    EXPECT_EQ(count, 7) << "an int parameter's raw value is an int";
    // Fewer than four bytes hold no whole int or bool: nothing is written, neither way.
    for (const char* name : {"Count", "Blend"}) {
        // The value -1 marks memory that GetValue must not touch. A two-byte read that copied even
        // part of the int or bool would alter it. Both calls still return D3D_OK: a short size is
        // not an error.
        INT untouched = -1;
        EXPECT_EQ(effect->SetValue(name, raw, 0), D3D_OK) << name;
        EXPECT_EQ(effect->GetValue(name, &untouched, 2), D3D_OK) << name;
        EXPECT_EQ(untouched, -1) << name;
    }
    // Count keeps the 7 from the full-sized SetValue and Blend its initial true, so the writes of
    // zero bytes changed neither.
    effect->GetInt("Count", &count);
    effect->GetBool("Blend", &flag);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(flag, TRUE);

    IDirect3DTexture9* texture = makeTexture(2, 2, {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff});
    ASSERT_EQ(effect->SetTexture("Picture", texture), D3D_OK);
    IDirect3DBaseTexture9* got = nullptr;
    ASSERT_EQ(effect->GetTexture("Picture", &got), D3D_OK);
    EXPECT_EQ(got, texture);
    // GetTexture adds a reference for the caller. Without this release the count checked at the
    // end of the test could not reach 0.
    got->Release();
    EXPECT_EQ(effect->SetFloat("Picture", 1.0f), D3DERR_INVALIDCALL) << "a texture takes no number";
    // The mismatch is refused in both directions, a number into a texture and a texture into a
    // vector, and so is a name that no parameter has.
    EXPECT_EQ(effect->SetTexture("Tint", texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("Missing", 1.0f), D3DERR_INVALIDCALL);
    // The effect goes first because it holds a reference to the texture set on it. Only then is
    // the test's own reference the last one, and the texture's Release returns 0.
    effect->Release();
    EXPECT_EQ(texture->Release(), 0u) << "the effect let go of its texture";
}

TEST_F(EffectTest, TwoTechniquesOfTwoPassesDraw) {
    ID3DXEffect* effect = create(kPassesFx);
    ASSERT_NE(effect, nullptr);
    // One technique is found by name and the other by index; indices follow the order in the
    // source, so 1 is Multiply.
    D3DXHANDLE add = effect->GetTechniqueByName("Add"), multiply = effect->GetTechnique(1);
    D3DXTECHNIQUE_DESC t{};
    ASSERT_EQ(effect->GetTechniqueDesc(multiply, &t), D3D_OK);
    EXPECT_STREQ(t.Name, "Multiply");
    EXPECT_EQ(t.Passes, 2u);
    D3DXPASS_DESC pass{};
    ASSERT_EQ(effect->GetPassDesc(effect->GetPassByName(add, "Glow"), &pass), D3D_OK);
    EXPECT_STREQ(pass.Name, "Glow");

    // Tint by name, Glow by semantic: the two passes add up.
    D3DXVECTOR4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
    effect->SetVector("Tint", &red);
    effect->SetVector(effect->GetParameterBySemantic(nullptr, "EMISSIVE"), &blue);
    ASSERT_EQ(effect->SetTechnique(add), D3D_OK);
    EXPECT_EQ(effect->GetCurrentTechnique(), add);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawPasses(effect);
    // Base writes 0xff0000 with blending off, then Glow adds 0x0000ff with both blend factors at
    // One. The initial Glow has only half blue, so the full 0xff also shows that the value set by
    // semantic was used.
    EXPECT_EQ(centre() & 0xffffff, 0xff00ffu) << "red, then blue added";

    // A parameter a pass state reads switches the blend off: the glow replaces the tint.
    effect->SetBool("Blend", FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    drawPasses(effect);
    EXPECT_EQ(centre() & 0xffffff, 0x0000ffu);

    // The second technique: grey, then multiplied by the tint.
    D3DXVECTOR4 yellow(1, 1, 0, 1);
    effect->SetVector("Tint", &yellow);
    // Multiply's Base pass does not set AlphaBlendEnable, so it draws opaque only while the
    // device's own blending is off. It covers the whole target, which is why there is no clear
    // before it.
    ASSERT_EQ(effect->SetTechnique("Multiply"), D3D_OK);
    drawPasses(effect);
    uint32_t c = centre();
    // Base leaves 0x808080. Darken then multiplies the target by its source colour (SrcBlend Zero,
    // DestBlend SrcColor), so yellow keeps red and green at 0x80 and takes blue to 0. The
    // tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(int((c >> 16) & 0xff), 0x80, 1);
    EXPECT_NEAR(int((c >> 8) & 0xff), 0x80, 1);
    EXPECT_EQ(c & 0xff, 0u);

    // CommitChanges brings a change made inside a pass to the device.
    ASSERT_EQ(effect->SetTechnique(add), D3D_OK);
    effect->SetBool("Blend", TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // Pass 1 is Glow, and BeginPass has already applied the blue value. SetVector changes just the
    // parameter; CommitChanges writes it to the device before the draw. Without that step the blue
    // would be added to the yellow and the pixel would be 0xffffff instead of 0xffff00.
    drawPasses(effect, 0, [&](UINT p) {
        if (p == 1) {
            D3DXVECTOR4 green(0, 1, 0, 1);
            effect->SetVector("Glow", &green);
            effect->CommitChanges();
        }
    });
    EXPECT_EQ(centre() & 0xffffff, 0xffff00u) << "yellow tint, green glow added";

    D3DXHANDLE next = nullptr;
    // A null handle starts the search at the first technique, and each later call continues after
    // the handle given. Past the last one the call returns S_FALSE, which is still a success code,
    // and sets the handle to null, so a loop has to test for one of these.
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
    EXPECT_EQ(next, add);
    ASSERT_EQ(effect->FindNextValidTechnique(add, &next), D3D_OK);
    EXPECT_EQ(next, multiply);
    EXPECT_EQ(effect->FindNextValidTechnique(multiply, &next), S_FALSE);
    EXPECT_EQ(next, nullptr);
    // Only the Glow pass of Add reads Blend, through AlphaBlendEnable. Multiply sets that state to
    // a constant, so Blend is not used there.
    EXPECT_TRUE(effect->IsParameterUsed("Blend", add));
    EXPECT_FALSE(effect->IsParameterUsed("Blend", multiply));
    effect->Release();
}

TEST_F(EffectTest, EndPutsBackWhatThePassesChangedUnlessTold) {
    ID3DXEffect* effect = create(kPassesFx);
    ASSERT_NE(effect, nullptr);
    // The values differ from those the passes of Add set (TextureFactor from a parameter,
    // DestBlend One, ColorOp SelectArg1), so a state that was not restored shows up.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // No technique has been chosen, so the effect draws with its first one, Add.
    drawPasses(effect);
    DWORD value = 0;
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(value, 0x12345678u);
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));

    // With this flag End restores nothing. What remains is the state after Glow, the last pass:
    // DestBlend One, and AlphaBlendEnable TRUE from the initial value of Blend.
    drawPasses(effect, D3DXFX_DONOTSAVESTATE);
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ONE)) << "the last pass's state stays";
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));

    // Calls out of order are refused and change nothing.
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL) << "no Begin";
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    // Begin returned 2, so passes 0 and 1 exist and 2 is the first index out of range.
    EXPECT_EQ(effect->BeginPass(passes), D3DERR_INVALIDCALL) << "no such pass";
    EXPECT_EQ(effect->SetTechnique("Multiply"), D3DERR_INVALIDCALL) << "not between Begin and End";
    // End succeeds, so the refused BeginPass and SetTechnique left the effect begun, and no pass
    // was open that needed an EndPass.
    EXPECT_EQ(effect->End(), D3D_OK);
    effect->Release();
}

TEST_F(EffectTest, PoolsShareTheirSharedParameters) {
    // The same source is compiled three times, twice with the pool and once without, so any
    // difference between the effects comes from the pool. Light is marked shared and Own is not.
    const char* fx = "shared float4 Light = {1, 1, 1, 1};\nfloat4 Own = {0, 0, 0, 0};\n"
                     "technique T { pass P { Lighting = FALSE; } }\n";
    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    ID3DXEffect* a = create(fx, nullptr, pool);
    ID3DXEffect* b = create(fx, nullptr, pool);
    ID3DXEffect* alone = create(fx);
    ASSERT_TRUE(a && b && alone);
    D3DXVECTOR4 v(0.5f, 0.25f, 0, 1), got;
    // Both parameters are set through a alone. What b then reads tells them apart: Light follows
    // a, and Own keeps its initial zeros.
    a->SetVector("Light", &v);
    a->SetVector("Own", &v);
    b->GetVector("Light", &got);
    EXPECT_EQ(got, v) << "shared through the pool";
    b->GetVector("Own", &got);
    EXPECT_EQ(got, D3DXVECTOR4(0, 0, 0, 0)) << "not shared";
    alone->GetVector("Light", &got);
    EXPECT_EQ(got, D3DXVECTOR4(1, 1, 1, 1)) << "no pool, nothing shared";
    D3DXPARAMETER_DESC p{};
    a->GetParameterDesc("Light", &p);
    EXPECT_EQ(p.Flags & D3DX_PARAMETER_SHARED, DWORD(D3DX_PARAMETER_SHARED));
    ID3DXEffectPool* held = nullptr;
    ASSERT_EQ(a->GetPool(&held), D3D_OK);
    EXPECT_EQ(held, pool);
    // GetPool adds a reference, which is given back here.
    held->Release();

    std::string errors;
    // The pool already has Light as a float4 from a and b, which are still alive, so a float of
    // the same name cannot join it. The message points at the name: "shared float " takes 13
    // columns, so Light starts at column 14.
    ID3DXEffect* clash = create("shared float Light;\ntechnique T { pass P { } }\n", &errors, pool);
    EXPECT_EQ(clash, nullptr);
    // Looking for the text with rfind at position 0 tests that the messages begin with it; more
    // may follow.
    EXPECT_EQ(errors.rfind("ERROR memory:1:14: the shared parameter 'Light' has another type", 0), 0u) << errors;
    a->Release();
    b->Release();
    alone->Release();
    pool->Release();
}

TEST_F(EffectTest, MessagesNameTheFileLineAndColumn) {
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"technique T {\n  pass P {\n    Frobnicate = 1;\n  }\n}\n",
         "ERROR memory:3:5: 'Frobnicate' is no state an effect can set\n"},
        {"technique T {\n  pass P {\n    SrcBlend = Sideways;\n  }\n}\n",
         "ERROR memory:3:5: 'Sideways' is neither a value of 'SrcBlend' nor a parameter it can take\n"},
        {"technique T {\n  pass P {\n    ZEnable = TRUE\n  }\n}\n",
         "ERROR memory:4:3: expected ';' after the state assignment, found '}'\n"},
        {"technique T { pass P { PixelShader = compile ps_2_0 Missing(); } }\n",
         "ERROR memory:1:24: the function 'Missing' is not defined\n"},
        {"float4 PS() : COLOR {\n  return nothing;\n}\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n",
         "ERROR memory:2:10: 'nothing' : unknown variable\n"},
        {"float4 Tint < string UIName = \"Tint\"; ;\n", "ERROR memory:1:38: expected an annotation type, found ';'\n"},
        {"string Name = \"never closed;\n", "ERROR memory:1:1: 'string' : End of line in string\n"},
    };
    for (const Case& c : cases) {
        std::string errors;
        // The capture encloses the creation alone, so the text compared below is just what that
        // call printed. It is closed before the checks, whose own output would otherwise be caught
        // as well.
        testing::internal::CaptureStderr();
        ID3DXEffect* effect = create(c.source, &errors);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(effect, nullptr) << c.source;
        // The first line is the message; a compiler may add the errors that follow from it.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.expected) << c.source;
        // Code that passes no error buffer, or goes on with the null effect, still gets told.
        EXPECT_EQ(logged, std::string("d3dx9: D3DXCreateEffect: ") + c.expected) << c.source;
        // The checks above do not stop the loop, so an effect created against expectation is
        // released here and the remaining cases still run.
        if (effect) {
            effect->Release();
        }
    }
}

TEST_F(EffectTest, FilesWithIncludesAndMacros) {
    tarvine::test::RunFolder folder;
    // The header brings both the parameter and a macro that names it. The green pixel drawn later
    // therefore needs the include to be found beside green.fx and the macro to be expanded inside
    // the pass.
    folder.writeFile("fx/common.fxh", "float4 Tint = {0, 1, 0, 1};\n#define FACTOR_STATE TextureFactor = <Tint>\n");
    // The technique with the unknown state stands behind BROKEN, so the same file compiles without
    // macros and fails once that one is defined.
    folder.writeFile("fx/green.fx",
                     "#include \"common.fxh\"\ntechnique T { pass P { Lighting = FALSE; FACTOR_STATE;\n"
                     "  ColorOp[0] = SelectArg1; ColorArg1[0] = TFactor; } }\n"
                     "#ifdef BROKEN\ntechnique U { pass Q { Nonsense = 1; } }\n#endif\n");
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(device, folder.file("fx/green.fx").c_str(), nullptr, nullptr, 0, nullptr,
                                        &effect, &errors),
              D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // The effect is drawn without SetTechnique, so its only technique is already the current one.
    drawPasses(effect);
    EXPECT_EQ(centre() & 0xffffff, 0x00ff00u);
    effect->Release();

    // The macro list has no count; the pair of null pointers marks its end and must stay last.
    D3DXMACRO broken[] = {{"BROKEN", "1"}, {nullptr, nullptr}};
    const std::string path = folder.file("fx/green.fx");
    // Each byte becomes one wide character, which gives the same path as long as it is plain
    // ASCII.
    const std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(D3DXCreateEffectFromFileW(device, wide.c_str(), broken, nullptr, 0, nullptr, &effect, &errors),
              D3DXERR_INVALIDDATA);
    ASSERT_NE(errors, nullptr);
    // The message gives the path as it was passed in. Nonsense stands in the fifth line of
    // green.fx after 23 characters, so neither the included header nor the expanded macro shifts
    // the position.
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())),
              "ERROR " + folder.file("fx/green.fx") + ":5:24: 'Nonsense' is no state an effect can set\n");
    errors->Release();
    // A missing file gives the same code as a broken one, and the error buffer may be null.
    EXPECT_EQ(D3DXCreateEffectFromFileA(device, folder.file("fx/none.fx").c_str(), nullptr, nullptr, 0, nullptr,
                                        &effect, nullptr),
              D3DXERR_INVALIDDATA);
    // The pointer last held the first effect, released above, so null here means that a failed
    // creation clears it.
    EXPECT_EQ(effect, nullptr);
}

TEST_F(EffectTest, PassesCompileTheirShadersWithBoundArguments) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    // This source is read from the source tree, whose root the build passes in as a macro, and not
    // from a folder written by the test.
    const std::string path = std::string(TARVINE_SOURCE_DIR) + "/tests/d3dx9/fuzz-corpus/fx/shader.fx";
    ASSERT_EQ(D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    D3DXPASS_DESC pass{};
    ASSERT_EQ(effect->GetPassDesc(effect->GetPass("T", 0), &pass), D3D_OK);
    ASSERT_NE(pass.pVertexShaderFunction, nullptr);
    ASSERT_NE(pass.pPixelShaderFunction, nullptr);
    // The high word of a version token tells the kind of shader, 0xFFFE for vertex and 0xFFFF for
    // pixel, and the low word is the version, 0x0200 for 2.0.
    EXPECT_EQ(D3DXGetShaderVersion(pass.pVertexShaderFunction), 0xFFFE0200u);
    EXPECT_EQ(D3DXGetShaderVersion(pass.pPixelShaderFunction), 0xFFFF0200u);
    // The vertex shader's constants: the matrix, not the bound argument.
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(pass.pVertexShaderFunction, &table), D3D_OK);
    D3DXCONSTANTTABLE_DESC desc{};
    table->GetDesc(&desc);
    EXPECT_EQ(desc.Constants, 1u);
    EXPECT_NE(table->GetConstantByName(nullptr, "WorldViewProj"), nullptr);
    table->Release();
    INT order = 0;
    // A technique's name works as a handle here too. The variable starts at 0, so the 1 must come
    // from the annotation.
    effect->GetInt(effect->GetAnnotationByName("T", "Order"), &order);
    EXPECT_EQ(order, 1);
    effect->Release();
}

TEST_F(EffectTest, ShaderPassesDrawWithTheirParameters) {
    // Doubled binds 2.0 to the uniform argument gain when the pass compiles its pixel shader,
    // while Tint and Transform stay parameters that can be set from outside. VS multiplies the
    // position as a row vector by Transform.
    const char* fx = R"(
float4x4 Transform : WORLDVIEWPROJECTION;
float4 Tint = {0.25, 0.25, 0.25, 1};
float4 VS(float3 p : POSITION) : POSITION { return mul(float4(p, 1), Transform); }
float4 PS(uniform float gain) : COLOR { return Tint * gain; }
technique Doubled { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(2.0); } }
technique Fixed { pass P { VertexShader = NULL; PixelShader = NULL; Lighting = FALSE; } }
)";
    ID3DXEffect* effect = create(fx);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->ValidateTechnique("Doubled"), D3D_OK);
    D3DXMATRIX half;
    // The corners at -1 and 1 move to -0.5 and 0.5, so the quad covers the middle half of the
    // target each way. Depth stays at 0.5.
    D3DXMatrixScaling(&half, 0.5f, 0.5f, 1.0f);
    effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "WorldViewProjection"), &half);
    // The corners are in clip space, ordered top left, top right, bottom left, bottom right, so a
    // strip of two triangles fills the quad.
    struct Vertex {
        float x, y, z;
    } quad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // The sequence is written out because drawPasses draws with drawQuad, and this pass needs
    // these vertices to go through its own vertex shader.
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    // The effect does not set the vertex format, so it is given before the draw. D3DFVF_XYZ marks
    // untransformed positions, which the vertex shader then processes.
    device->SetFVF(D3DFVF_XYZ);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    effect->EndPass();
    effect->End();
    d3d9test::Image image = backBuffer();
    // The tint's 0.25 times 2.0 is 0.5, or 127.5 of 255, so either 0x7f or 0x80 may come out.
    EXPECT_NEAR(int(image.at(32, 24) & 0xff), 0x80, 1) << "the tint doubled by the bound argument";
    EXPECT_EQ(image.at(4, 4) & 0xffffff, 0u) << "the quad halved by the matrix set by semantic";
    IDirect3DVertexShader9* vs = nullptr;
    // The device gives null when no vertex shader is set. Doubled set one in its pass, so null
    // here means End took it off again.
    device->GetVertexShader(&vs);
    EXPECT_EQ(vs, nullptr) << "End put the fixed function back";
    effect->Release();
}
