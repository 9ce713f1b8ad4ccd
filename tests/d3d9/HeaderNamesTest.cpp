// Effect code written for Windows compiles against the SDK as it stands:
// header names as Windows spells them, the generic (ANSI) call names, the
// memory macros, the counted string calls and the record layouts Direct3D 9
// code relies on.
#include <Windows.h>
#include <d3d9.h>
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <strsafe.h>

#include <string>

namespace {

static_assert(sizeof(D3DVERTEXELEMENT9) == 8);
static_assert(sizeof(D3DLIGHT9) == 104);
static_assert(sizeof(D3DMATERIAL9) == 68);
static_assert(sizeof(D3DVIEWPORT9) == 24);
static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(LARGE_INTEGER) == 8);
static_assert(D3DFVF_TEXCOORDSIZE1(0) == 0x30000 && D3DFVF_TEXCOORDSIZE3(1) == 0x40000 &&
              DWORD(D3DFVF_TEXCOORDSIZE4(7)) == 0x80000000u && D3DFVF_TEXCOORDSIZE2(3) == 0);
static_assert(D3DFMT_DXT1 == 0x31545844 && D3DFMT_DXT5 == 0x35545844);
static_assert(MAX_PATH == 260);

// Written as a Windows program writes it: generic names, VOID, LPDIRECT3D... typedefs.
VOID describe(LPDIRECT3DDEVICE9 device, LPDIRECT3DVERTEXBUFFER9* buffer) {
    UNREFERENCED_PARAMETER(device);
    *buffer = NULL;
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST(D3d9HeaderNames, MemoryMacrosAndDeclarationEnd) {
    D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    EXPECT_EQ(elements[1].Stream, 0xFF);
    EXPECT_EQ(elements[1].Type, D3DDECLTYPE_UNUSED);

    D3DPRESENT_PARAMETERS parameters;
    FillMemory(&parameters, sizeof parameters, 0xAB);
    ZeroMemory(&parameters, sizeof parameters);
    EXPECT_EQ(parameters.BackBufferWidth, 0u);
    D3DLIGHT9 light{}, copy{};
    light.Range = 5.0f;
    CopyMemory(&copy, &light, sizeof light);
    EXPECT_EQ(copy.Range, 5.0f);

    LPDIRECT3DVERTEXBUFFER9 buffer = reinterpret_cast<LPDIRECT3DVERTEXBUFFER9>(&copy);
    describe(nullptr, &buffer);
    EXPECT_EQ(buffer, nullptr);
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEX);
    windowClass.lpfnWndProc = procedure;
    EXPECT_NE(windowClass.lpfnWndProc, nullptr);
    EXPECT_NE(GetModuleHandle(NULL), nullptr);
}

// The counted string calls never write past the size given, always end the
// text, and say when it did not fit.
TEST(D3d9HeaderNames, CountedStringCallsTruncateAndSaySo) {
    char text[8] = "xxxxxxx";
    EXPECT_EQ(StringCchCopy(text, sizeof text, "banana"), S_OK);
    EXPECT_STREQ(text, "banana");
    EXPECT_EQ(StringCchCat(text, sizeof text, ".bmp"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(text, "banana.") << "as much as fits, ended";
    EXPECT_EQ(StringCchCopy(text, 0, "a"), STRSAFE_E_INVALID_PARAMETER);
    EXPECT_EQ(StringCchPrintf(text, sizeof text, "%d-%s", 42, "ok"), S_OK);
    EXPECT_STREQ(text, "42-ok");
    EXPECT_EQ(StringCchPrintf(text, 4, "%d", 123456), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(text, "123");
    size_t length = 99;
    EXPECT_EQ(StringCchLength("abc", 8, &length), S_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(StringCchLength("abcdefgh", 8, &length), STRSAFE_E_INVALID_PARAMETER) << "no end within the size";

    WCHAR wide[6];
    EXPECT_EQ(StringCchCopyW(wide, 6, L"caf\u00e9"), S_OK);
    EXPECT_EQ(StringCchCatW(wide, 6, L"s!"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::wstring(wide), L"caf\u00e9s");
    EXPECT_EQ(StringCchPrintfW(wide, 3, L"%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[2], L'\0');
}
