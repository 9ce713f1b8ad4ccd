// Sprites and text drawn on a real device and read back: where texels land,
// source rectangles, centre, transform, colour, blending, the states put back
// at End; text coverage inside its rectangle, alignment, clipping and
// DT_CALCRECT.
#include <gtest/gtest.h>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"

namespace {

using d3d9test::DeviceTest;
using d3d9test::Image;

// Draws with ID3DXSprite and ID3DXFont into the back buffer, reads it back as an Image and checks
// single pixels or the box around everything that is not black. D3dxSprites opens a scene on a
// black target and holds a sprite and a small texture; D3dxText adds a font to that. Each SetUp
// runs its base first and each TearDown runs its base last, so D3DX objects are released while the
// device fixture still stands. Sprite drawing goes between Begin and End, and pixels are read
// after End, when queued sprites have been drawn.
constexpr uint32_t kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kWhite = 0xffffffff;

// Each test body starts inside an open scene, so it can draw at once; TearDown closes the scene.
class D3dxSprites : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        // 4 x 4: red, green / blue, white quadrants.
        std::vector<uint32_t> texels(16);
        for (int i = 0; i < 16; ++i) {
            const int x = i % 4, y = i / 4;
            // Texels are stored row by row: i = 6 is x = 2, y = 1, which is green.
            texels[i] = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
        }
        texture = makeTexture(4, 4, texels);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->BeginScene();
    }
    void TearDown() override {
        device->EndScene();
        if (texture != nullptr) {
            texture->Release();
        }
        if (sprite != nullptr) {
            // A count of zero shows that nothing, a font drawn through this sprite included, still
            // holds a reference to it.
            EXPECT_EQ(sprite->Release(), 0u);
        }
        DeviceTest::TearDown();
    }

    // The pixels not black, as a box; empty when there are none.
    static RECT covered(const Image& image) {
        // Starts inside out, so the first lit pixel sets all four sides. With none lit, left stays
        // greater than right, which is how callers notice an empty frame.
        RECT box{LONG(image.width), LONG(image.height), 0, 0};
        for (UINT y = 0; y < image.height; ++y) {
            for (UINT x = 0; x < image.width; ++x) {
                // Alpha is masked off because the cleared background is opaque black, 0xff000000.
                if ((image.at(x, y) & 0xffffff) != 0) {
                    box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive, as usual for a RECT: a lone pixel at (5, 7)
                    // gives 5, 7, 6, 8.
                    box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box;
    }

    // Both pointers start null so that TearDown can run after SetUp has stopped at a failed
    // assertion.
    ID3DXSprite* sprite = nullptr;
    IDirect3DTexture9* texture = nullptr;
};

TEST_F(D3dxSprites, TexelsLandOnThePixelsTheyCover) {
    // Point sampling keeps neighbouring quadrants from mixing, so colours can be compared exactly.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    ASSERT_EQ(sprite->Begin(0), D3D_OK);
    const D3DXVECTOR3 at(10, 8, 0);
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, &at, kWhite), D3D_OK);
    // The green-white half alone, centred on (40, 30) and tinted red.
    const RECT right{2, 0, 4, 4};
    const D3DXVECTOR3 centre(1, 2, 0), there(40, 30, 0);
    ASSERT_EQ(sprite->Draw(texture, &right, &centre, &there, 0xffff0000), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    const Image frame = backBuffer();
    EXPECT_EQ(frame.at(10, 8), kRed);
    EXPECT_EQ(frame.at(13, 8), kGreen);
    EXPECT_EQ(frame.at(10, 11), kBlue);
    EXPECT_EQ(frame.at(13, 11), kWhite);
    // The pixels just right and left of the sprite must stay black, which catches an offset or a
    // stretch of one pixel.
    EXPECT_EQ(frame.at(14, 8) & 0xffffff, 0u);
    EXPECT_EQ(frame.at(9, 8) & 0xffffff, 0u);
    // (40, 30) minus the centre: pixels 39..40 by 28..31; green tinted red is black, white tinted red is red.
    EXPECT_EQ(frame.at(39, 28) & 0xffffff, 0u);
    EXPECT_EQ(frame.at(40, 31), kRed);
    EXPECT_EQ(frame.at(41, 31) & 0xffffff, 0u);
}

TEST_F(D3dxSprites, TransformScalesAndMovesTheSprite) {
    D3DXMATRIX scale, move, both;
    D3DXMatrixScaling(&scale, 3, 2, 1);
    D3DXMatrixTranslation(&move, 20, 10, 0);
    // D3DX multiplies row vectors, so the left matrix applies first: the far corner (4, 4) scales
    // to (12, 8) and then moves to (32, 18). The other order would scale the move as well and put
    // the left edge at 60.
    D3DXMatrixMultiply(&both, &scale, &move);
    ASSERT_EQ(sprite->Begin(0), D3D_OK);
    ASSERT_EQ(sprite->SetTransform(&both), D3D_OK);
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, kWhite), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    const RECT box = covered(backBuffer());
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 32);
    EXPECT_EQ(box.bottom, 18);
    D3DXMATRIX back;
    // The transform outlives End and can still be read back.
    sprite->GetTransform(&back);
    EXPECT_EQ(back._11, 3.0f);
}

TEST_F(D3dxSprites, AlphaBlendingAndTheStatesPutBackAtEnd) {
    std::vector<uint32_t> half(16, 0x80ffffff);
    IDirect3DTexture9* translucent = makeTexture(4, 4, half);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    // These states are chosen to differ from what the sprite needs for blending, so finding them
    // again after End shows a real restore.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    const D3DXVECTOR3 at(0, 0, 0);
    sprite->Draw(translucent, nullptr, nullptr, &at, kWhite);
    ASSERT_EQ(sprite->End(), D3D_OK);
    const uint32_t mixed = backBuffer().at(1, 1);
    // Red is 255 * 128/255 + 0 = 128. Blue gets 128 from the sprite and 127 from the background,
    // 255 together.
    EXPECT_NEAR(double((mixed >> 16) & 0xff), 128, 2);  // white over blue at one half
    EXPECT_NEAR(double(mixed & 0xff), 255, 1);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    device->GetFVF(&value);
    EXPECT_EQ(value, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
    // Starts as a non-null marker, so the null found below must have been written by GetTexture. A
    // null result also leaves no reference to release.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    // DONOTSAVESTATE leaves the sprite's own states behind.
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DONOTSAVESTATE), D3D_OK);
    sprite->Draw(translucent, nullptr, nullptr, &at, kWhite);
    ASSERT_EQ(sprite->End(), D3D_OK);
    // The earlier check found this state back at FALSE, so TRUE can only come from the second
    // Begin.
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    // Unbinds stage 0 before the release, so the device does not go on holding the texture.
    device->SetTexture(0, nullptr);
    translucent->Release();
}

TEST_F(D3dxSprites, CallsOutOfOrderAreRefused) {
    EXPECT_EQ(sprite->Draw(texture, nullptr, nullptr, nullptr, kWhite), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Flush(), D3DERR_INVALIDCALL);
    ASSERT_EQ(sprite->Begin(0), D3D_OK);
    // The refused second Begin must leave the first one in force, since the draws below rely on
    // it.
    EXPECT_EQ(sprite->Begin(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, kWhite), D3DERR_INVALIDCALL);
    // Many more sprites than one batch holds, sorted by texture: all drawn.
    for (int i = 0; i < 5000; ++i) {
        // Positions run over 60 columns and 44 rows, 2640 in all, then repeat. The last column
        // starts at 59 and the last row at 43; with a size of 4 the box ends at 63 and 47.
        const D3DXVECTOR3 at(float(i % 60), float((i / 60) % 44), 0);
        ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, &at, kWhite), D3D_OK);
    }
    EXPECT_EQ(sprite->End(), D3D_OK);
    const RECT box = covered(backBuffer());
    EXPECT_EQ(box.right, 63);
    EXPECT_EQ(box.bottom, 47);
}

// Inherits the open scene and the sprite, so a test can draw text with the caller's sprite or
// without one.
class D3dxText : public D3dxSprites {
protected:
    void SetUp() override {
        D3dxSprites::SetUp();
        // A positive height asks for the height of the whole character cell, which is why a line
        // of text is expected to measure about 16.
        ASSERT_EQ(D3DXCreateFontA(device, 16, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "DejaVu Sans", &font),
                  D3D_OK);
    }
    void TearDown() override {
        if (font != nullptr) {
            EXPECT_EQ(font->Release(), 0u);
        }
        D3dxSprites::TearDown();
    }
    ID3DXFont* font = nullptr;
};

TEST_F(D3dxText, TextCoversItsRectangleAndNothingElse) {
    RECT rect{4, 4, 60, 30};
    // A length of -1 means the string ends at its null, and a null sprite leaves the batching to
    // the font. The result is the height of the text.
    const INT height = font->DrawTextA(nullptr, "Hi!", -1, &rect, DT_LEFT | DT_TOP, kWhite);
    EXPECT_NEAR(height, 16, 1);
    const Image frame = backBuffer();
    const RECT box = covered(frame);
    // Has to stop the test here: the crossed box of an empty frame would make the comparisons
    // below meaningless.
    ASSERT_LT(box.left, box.right) << "nothing drawn";
    EXPECT_GE(box.left, 4);
    EXPECT_GE(box.top, 4);
    EXPECT_LE(box.bottom, 4 + 16);
    // DT_CALCRECT draws nothing and measures the same text.
    RECT measured{4, 4, 60, 30};
    EXPECT_EQ(font->DrawTextA(nullptr, "Hi!", -1, &measured, DT_CALCRECT, kWhite), height);
    EXPECT_EQ(measured.left, 4);
    // The measured width may run a little past the last lit pixel, because a character's advance
    // can include blank space.
    EXPECT_GE(measured.right, box.right);
    EXPECT_LE(measured.right, box.right + 3);
    EXPECT_EQ(measured.bottom, 4 + height);
    D3DXFONT_DESCA desc{};
    font->GetDesc(&desc);
    EXPECT_STREQ(desc.FaceName, "DejaVu Sans");
    EXPECT_EQ(desc.Weight, UINT(FW_BOLD));
}

TEST_F(D3dxText, AlignmentClippingAndASpriteOfTheCaller) {
    // Centred in the whole window, through the caller's sprite.
    RECT all{0, 0, kWidth, kHeight};
    // A caller's sprite must already be begun when the font draws with it. Blending is on because
    // the glyphs have antialiased edges.
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
    font->DrawTextA(sprite, "ooo", -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kGreen);
    ASSERT_EQ(sprite->End(), D3D_OK);
    RECT box = covered(backBuffer());
    EXPECT_NEAR((box.left + box.right) / 2.0, kWidth / 2.0, 2);
    // The line is centred, not its ink, and lowercase letters do not fill the line evenly, hence
    // the offset of one pixel and the wider tolerance.
    EXPECT_NEAR((box.top + box.bottom) / 2.0, kHeight / 2.0 + 1, 3);
    // The mask keeps red and blue only, so any shade of green passes.
    EXPECT_EQ(backBuffer().at(UINT((box.left + box.right) / 2), UINT(box.top + 1)) & 0x00ff00ff, 0u);  // green only
    // A rectangle smaller than the text: nothing past it, unless DT_NOCLIP.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    RECT small{10, 10, 16, 14};
    font->DrawTextA(nullptr, "WWWW", -1, &small, DT_LEFT, kWhite);
    box = covered(backBuffer());
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.right, 16);
    EXPECT_LE(box.bottom, 14);
    // The frame is not cleared in between. The clipped text ended at 16 or before, so anything
    // past 30 comes from this call.
    font->DrawTextA(nullptr, "WWWW", -1, &small, DT_LEFT | DT_NOCLIP, kWhite);
    box = covered(backBuffer());
    EXPECT_GT(box.right, 30);
    // Preloading and losing the device keep text drawing.
    EXPECT_EQ(font->PreloadCharacters(32, 126), D3D_OK);
    // The narrow string spells its accented letters as two UTF-8 bytes each; the DrawTextW call
    // below uses the same word in wide characters.
    EXPECT_EQ(font->PreloadText("\xc3\xa9t\xc3\xa9", -1), D3D_OK);
    // OnLostDevice goes first and OnResetDevice follows; the text drawn afterwards shows that the
    // font works again after the pair.
    EXPECT_EQ(font->OnLostDevice(), D3D_OK);
    EXPECT_EQ(font->OnResetDevice(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    RECT again{0, 0, 40, 20};
    EXPECT_GT(font->DrawTextW(nullptr, L"\u00e9t\u00e9", -1, &again, DT_LEFT, kWhite), 0);
    box = covered(backBuffer());
    EXPECT_LT(box.left, box.right);
}

TEST_F(D3dxText, MissingFacesFallBackAndBadArgumentsFail) {
    ID3DXFont* other = nullptr;
    // An unknown face is not an error: creation succeeds with a substitute that still honours size
    // and italics.
    ASSERT_EQ(D3DXCreateFontA(device, -20, 0, FW_NORMAL, 1, TRUE, DEFAULT_CHARSET, 0, 0, 0, "No Such Face", &other),
              D3D_OK);
    TEXTMETRICA metrics{};
    EXPECT_TRUE(other->GetTextMetrics(&metrics));
    EXPECT_GT(metrics.tmHeight, 20);  // the em is 20: the cell is taller
    EXPECT_EQ(metrics.tmItalic, 1);
    other->Release();
    EXPECT_EQ(D3DXCreateFontA(nullptr, 16, 0, 0, 1, FALSE, 0, 0, 0, 0, "Arial", &other), D3DERR_INVALIDCALL);
    // After Release the variable still held the old address, so null here shows that the failed
    // call cleared its output.
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(font->DrawTextA(nullptr, nullptr, -1, nullptr, 0, kWhite), 0);
}

}  // namespace
