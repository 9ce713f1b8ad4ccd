// ID3DXConstantTable writing the device's constant registers: each Set call
// read back with Get*ShaderConstantF, matrices placed as Direct3D places
// them (column_major constants take the matrix's columns, row_major its rows).
#include <gtest/gtest.h>

#include <string>

#include "d3d9/DeviceFixture.h"
#include "d3dx9.h"

namespace {

// The shader itself is never created or bound: a table writes straight to the device's registers,
// so compiling for the table is enough. Whoever calls compile owns the returned table and must
// release it.
class ConstantTableTest : public d3d9test::DeviceTest {
protected:
    ID3DXConstantTable* compile(const char* source, const char* profile) {
        ID3DXBuffer *code = nullptr, *errors = nullptr;
        ID3DXConstantTable* table = nullptr;
        HRESULT result = D3DXCompileShader(source, UINT(strlen(source)), nullptr, nullptr, "main", profile, 0, &code,
                                           &errors, &table);
        // A check that goes on rather than returns, because ASSERT macros need a void function.
        // Callers therefore test the table for null before they use it.
        EXPECT_EQ(result, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        // The table is a separate reference-counted object and outlives the bytecode it was made
        // with.
        if (code) {
            code->Release();
        }
        if (errors) {
            errors->Release();
        }
        return table;
    }
    std::vector<float> vertexRegisters(UINT start, UINT count) {
        // A register is four floats. The filler value makes a read that wrote nothing show up as
        // -99 instead of passing for a zero register.
        std::vector<float> r(count * 4, -99.0f);
        device->GetVertexShaderConstantF(start, r.data(), count);
        return r;
    }
};

// main reads each of these constants, since the compiler drops unused ones from the table.
// Indexing Weights[2] keeps all three elements of the array.
const char* const kVertexShader = R"(
float4x4 Columns;
row_major float4x4 Rows;
float3x4 Wide;
float4 Colour;
float Level;
float Weights[3];
bool Enabled;
int Count;
float4 main(float4 p : POSITION) : POSITION {
    float4 v = mul(p, Columns) + mul(p, Rows) + float4(mul(Wide, p), 0) + Colour * Level * Weights[2];
    return Enabled ? v * Count : v;
}
)";

}  // namespace

TEST_F(ConstantTableTest, SetCallsWriteTheRegistersTheTableNames) {
    ID3DXConstantTable* table = compile(kVertexShader, "vs_2_0");
    ASSERT_NE(table, nullptr);
    // The compiler picks the registers, so the tests ask the table for them instead of fixing
    // numbers.
    auto reg = [&](const char* name) {
        D3DXCONSTANT_DESC desc{};
        UINT one = 1;
        table->GetConstantDesc(table->GetConstantByName(nullptr, name), &desc, &one);
        return desc.RegisterIndex;
    };
    // Values count along the rows, so a number tells its place: 2 is row 1, column 2, and 5 is row
    // 2, column 1.
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

    ASSERT_EQ(table->SetMatrix(device, "Columns", &m), D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Columns"), 4),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}))
        << "column_major: register k holds column k";
    ASSERT_EQ(table->SetMatrix(device, "Rows", &m), D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Rows"), 4),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
        << "row_major: register k holds row k";
    ASSERT_EQ(table->SetMatrixTranspose(device, "Rows", &m), D3D_OK);
    // Component 1 tells the two calls apart: the transpose puts 5 there, plain SetMatrix puts 2.
    EXPECT_EQ(vertexRegisters(reg("Rows"), 1)[1], 5.0f) << "the transpose's first row";
    // A 3x4 column_major constant: four registers, each a column of three rows.
    ASSERT_EQ(table->SetMatrix(device, "Wide", &m), D3D_OK);
    // Three rows fill three components of each register, so the fourth is left out of the
    // comparison. Index 12 is the first component of the fourth register, which holds the fourth
    // column: 4, 8, 12.
    std::vector<float> wide = vertexRegisters(reg("Wide"), 4);
    EXPECT_EQ(std::vector<float>(wide.begin(), wide.begin() + 3), (std::vector<float>{1, 5, 9}));
    EXPECT_EQ(wide[12], 4.0f);

    D3DXVECTOR4 colour(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(table->SetVector(device, "Colour", &colour), D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Colour"), 1), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    ASSERT_EQ(table->SetFloat(device, "Level", 3.5f), D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Level"), 1)[0], 3.5f);
    const float weights[] = {7, 8, 9};
    ASSERT_EQ(table->SetFloatArray(device, "Weights", weights, 3), D3D_OK);
    // Twelve floats come back, with the elements at 0, 4 and 8; the components between them are
    // not checked.
    std::vector<float> w = vertexRegisters(reg("Weights"), 3);
    EXPECT_EQ((std::vector<float>{w[0], w[4], w[8]}), (std::vector<float>{7, 8, 9})) << "an element a register";
    ASSERT_EQ(table->SetFloat(device, table->GetConstantElement(table->GetConstantByName(nullptr, "Weights"), 2), 4),
              D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Weights") + 2, 1)[0], 4.0f) << "an element's handle writes that element";
    ASSERT_EQ(table->SetBool(device, "Enabled", TRUE), D3D_OK);
    // Bool and int constants are read back from the float registers here: TRUE arrives as 1.0, and
    // the 6 below as 6.0.
    EXPECT_EQ(vertexRegisters(reg("Enabled"), 1)[0], 1.0f);
    ASSERT_EQ(table->SetInt(device, "Count", 6), D3D_OK);
    EXPECT_EQ(vertexRegisters(reg("Count"), 1)[0], 6.0f);

    // An unknown name and a null device are refused with the same code.
    EXPECT_EQ(table->SetFloat(device, "NoSuchConstant", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(table->SetFloat(nullptr, "Level", 1.0f), D3DERR_INVALIDCALL);
    table->Release();
}

TEST_F(ConstantTableTest, PixelShaderTablesWriteThePixelStageAndSkipSamplers) {
    ID3DXConstantTable* table = compile(
        "sampler2D Image;\nfloat4 Tint = {0.5, 0.25, 1, 1};\n"
        "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(Image, uv) * Tint; }\n",
        "ps_2_0");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->SetDefaults(device), D3D_OK);
    float r[4] = {};
    // Tint is the one numeric constant and samplers have registers of their own, so it sits in
    // register 0.
    device->GetPixelShaderConstantF(0, r, 1);
    EXPECT_EQ((std::vector<float>(r, r + 4)), (std::vector<float>{0.5f, 0.25f, 1, 1})) << "the initialiser's value";
    EXPECT_EQ(table->SetFloat(device, "Image", 1.0f), D3DERR_INVALIDCALL) << "samplers take textures, not values";
    table->Release();
}
