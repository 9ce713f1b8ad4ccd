// d3dx9math.h: the D3DX 9 math library: vectors, matrices, quaternions,
// planes and colours with their operators, and the functions effect code
// calls on them. Conventions are Direct3D's: row vectors multiplied on the
// left (v * M), left-handed unless a name says RH, clip z from 0 to w, angles
// in radians. Implemented by the platform library (platform/d3dx9/math);
// the small helpers are inline, as D3DX has them.
#pragma once

#include <cmath>

#include "TarvineExport.h"
#include "d3d9.h"

// FLOAT holds pi as about 3.1415927, so converted angles are good to about seven digits. The cast
// keeps D3DXToRadian and D3DXToDegree of a FLOAT in single precision.
#define D3DX_PI ((FLOAT)3.141592654f)
#define D3DX_1BYPI ((FLOAT)0.318309886f)
// The argument is parenthesised, so a sum converts as a whole, and the float factor means an
// integer argument does not divide as an integer: D3DXToRadian(45 + 45) is about 1.5708.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXMATRIX;

// ---- 16-bit floats (platform/d3dx9/math/Float16.cpp) ----

// A half: 1 sign bit, 5 exponent bits, 10 fraction bits, as D3DFMT_R16F
// and D3DDECLTYPE_FLOAT16_2/4 hold it. D3DX's conversions round to the
// nearest half (ties to even) and know no infinities or NaN: the top
// exponent is an ordinary one (0x7c00 is 65536), and infinities, NaN and
// values past 131008 (0x7fff) saturate; values too small become denormals
// or zero.
#define D3DX_16F_DIG 3
// Just over half of the step above 1, which is 2^-10 = 9.765625e-4. 1 plus this value rounds up to
// the next half, 1.0009765625, while 1 plus exactly 2^-11 is a tie and goes back to the even
// neighbour, 1.
#define D3DX_16F_EPSILON 4.8875809e-4f
// The ten stored fraction bits and the implied leading 1 of a normal number.
#define D3DX_16F_MANT_DIG 11
// 65504 is 0x7bff, the largest half below the top exponent. The conversions saturate later than
// this, at 131008, so it is not their clamping limit. The literal has no f suffix, so comparing a
// FLOAT with it is done in double.
#define D3DX_16F_MAX 6.550400e+004
#define D3DX_16F_MAX_10_EXP 4
// The exponent e of 1.f * 2^e, as 32768 = 2^15 has it. The C library's FLT_MAX_EXP counts one
// higher (128 for a largest float near 2^128), so the two conventions must not be mixed;
// D3DX_16F_MIN_EXP follows the same rule.
#define D3DX_16F_MAX_EXP 15
// 2^-14, the smallest normal half (0x0400). Denormals go on below it in steps of 2^-24, with fewer
// significant bits.
#define D3DX_16F_MIN 6.1035156e-5f
#define D3DX_16F_MIN_10_EXP (-4)
#define D3DX_16F_MIN_EXP (-14)
#define D3DX_16F_RADIX 2
#define D3DX_16F_ROUNDS 1
// The three masks split the 16 bits without overlap. -2.5 is -1.25 * 2^1, stored as 0xC100: the
// sign mask gives 0x8000, the exponent mask 0x4000 (16, that is 1 plus the bias of 15) and the
// fraction mask 0x0100 (256 / 1024 = 0.25).
#define D3DX_16F_SIGN_MASK 0x8000
#define D3DX_16F_EXP_MASK 0x7C00
#define D3DX_16F_FRAC_MASK 0x03FF
// Declared ahead of its definition because the two array conversions name it and its own inline
// constructor and conversion operator call them.
struct D3DXFLOAT16;
// Both conversions work on tightly packed arrays, n counting elements and not bytes. The types
// below pass the address of their first member with n from 1 to 4, so a vector is treated as a
// short array.
TARVINE_PLATFORM_API D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* out, const FLOAT* in, UINT n);
TARVINE_PLATFORM_API FLOAT* D3DXFloat16To32Array(FLOAT* out, const D3DXFLOAT16* in, UINT n);

// Holds only the bit pattern. There is no arithmetic of its own: in a sum of two halves both
// convert to FLOAT, and rounding to a half happens only when the result is stored back.
struct D3DXFLOAT16 {
    WORD value;

    // Defaulted, here and in the types below, so that the type stays trivial and large arrays cost
    // nothing to create. A plain local is therefore uninitialised until assigned, whereas empty
    // braces or parentheses give zeros.
    D3DXFLOAT16() = default;
    // Implicit, so a FLOAT can be assigned to a half directly, with the rounding and saturation
    // described above: 1.0f becomes 0x3C00.
    D3DXFLOAT16(FLOAT f) { D3DXFloat32To16Array(this, &f, 1); }

    // Widening loses nothing, because a FLOAT has room for every exponent and fraction a half can
    // hold; only the other direction rounds.
    operator FLOAT() const {
        FLOAT f;
        D3DXFloat16To32Array(&f, this, 1);
        return f;
    }
    // Equal bits, except that +0 and -0 are equal and the IEEE NaN patterns
    // equal nothing.
    bool operator==(const D3DXFLOAT16& h) const {
        // With the sign bit cleared, a value above 0x7C00 has the top exponent and a nonzero
        // fraction. 0x7E00 and 0xFE00 are caught; 0x7C00 itself is not and equals itself. The test
        // covers 0x7FFF too, so a saturated half does not equal itself although it converts to an
        // ordinary number.
        const bool nan = (value & ~D3DX_16F_SIGN_MASK) > D3DX_16F_EXP_MASK ||
                         (h.value & ~D3DX_16F_SIGN_MASK) > D3DX_16F_EXP_MASK;
        // Oring the two patterns and dropping the sign leaves zero only when both are zeros:
        // 0x0000 | 0x8000 is 0x8000, and masked it is 0.
        return !nan && (value == h.value || ((value | h.value) & ~D3DX_16F_SIGN_MASK) == 0);
    }
    // Defined as the negation, so a NaN pattern is unequal even to itself.
    bool operator!=(const D3DXFLOAT16& h) const { return !(*this == h); }
};
// The vectors of halves and the array conversions step from one half to the next by this size, and
// vertex data is laid out with it.
static_assert(sizeof(D3DXFLOAT16) == 2, "D3DXFLOAT16 is two bytes");

// ---- Vectors ----

struct D3DXVECTOR2 {
    // Two adjacent floats and nothing else. The pointer conversions and the half constructor use
    // &x as the start of an array of two, so the order must stay and no member may be added in
    // between. The other vector types rely on the same rule.
    FLOAT x, y;

    D3DXVECTOR2() = default;
    // Reads two floats without any check, so f must point to at least that many.
    D3DXVECTOR2(const FLOAT* f) : x(f[0]), y(f[1]) {}
    // Widens both halves straight into the members, with x as the first element of the output
    // array.
    D3DXVECTOR2(const D3DXFLOAT16* f) { D3DXFloat16To32Array(&x, f, 2); }
    D3DXVECTOR2(FLOAT vx, FLOAT vy) : x(vx), y(vy) {}

    // Lets a vector be passed where an array of floats is wanted, and makes v[1] mean y. The
    // pointer refers to the vector itself, so writes through it change the vector and it must not
    // outlive it.
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x, y += v.y; return *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x, y -= v.y; return *this; }
    D3DXVECTOR2& operator*=(FLOAT f) { x *= f, y *= f; return *this; }
    // Divides once and multiplies by the reciprocal, so the last bit can differ from a true
    // division of each component. A zero divisor is not caught: (0, 2) / 0 gives a NaN and an
    // infinity. The other types divide in the same way.
    D3DXVECTOR2& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(FLOAT f) const { return {x * f, y * f}; }
    D3DXVECTOR2 operator/(FLOAT f) const { return *this * (1.0f / f); }
    // Allows the scalar on the left as well; it forwards to the member form, so the two orders
    // give identical results.
    friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return v * f; }

    // Exact comparison with no tolerance, suitable for spotting an unchanged value but not for
    // results of different calculations. +0 equals -0, and a vector holding a NaN does not equal
    // itself.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Takes x, y and z from D3DVECTOR and adds only functions, so its address can be given to Direct3D
// calls that expect a D3DVECTOR and arrays of the two have the same layout.
struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(const FLOAT* f) : D3DVECTOR{f[0], f[1], f[2]} {}
    D3DXVECTOR3(const D3DXFLOAT16* f) { D3DXFloat16To32Array(&x, f, 3); }
    // Brings a plain D3DVECTOR, such as a position or direction in a Direct3D structure, into
    // expressions with these operators.
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    D3DXVECTOR3(FLOAT vx, FLOAT vy, FLOAT vz) : D3DVECTOR{vx, vy, vz} {}

    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x, y += v.y, z += v.z; return *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x, y -= v.y, z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(FLOAT f) { x *= f, y *= f, z *= f; return *this; }
    D3DXVECTOR3& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(FLOAT f) const { return {x * f, y * f, z * f}; }
    // Goes through the reciprocal like the assignment form: (2, 4, 8) / 2 is computed as (2, 4, 8)
    // * 0.5.
    D3DXVECTOR3 operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return v * f; }

    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
    // With row vectors the fourth matrix row, which holds the translation, is weighted by w: 1
    // makes the vector a point that moves, 0 a direction that does not.
    FLOAT x, y, z, w;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    D3DXVECTOR4(const D3DXFLOAT16* f) { D3DXFloat16To32Array(&x, f, 4); }
    // Extends a three-component vector with a chosen w, typically 1 for a position and 0 for a
    // direction.
    D3DXVECTOR4(const D3DVECTOR& v, FLOAT vw) : x(v.x), y(v.y), z(v.z), w(vw) {}
    D3DXVECTOR4(FLOAT vx, FLOAT vy, FLOAT vz, FLOAT vw) : x(vx), y(vy), z(vz), w(vw) {}

    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    // The operators treat w like any other component. Adding two points with w = 1 gives w = 2,
    // which a later divide by w turns into their midpoint.
    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x, y += v.y, z += v.z, w += v.w; return *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x, y -= v.y, z -= v.z, w -= v.w; return *this; }
    D3DXVECTOR4& operator*=(FLOAT f) { x *= f, y *= f, z *= f, w *= f; return *this; }
    D3DXVECTOR4& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    D3DXVECTOR4 operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXVECTOR4 operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return v * f; }

    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// Vectors of halves, as vertex elements of type FLOAT16_2 and FLOAT16_4 hold them.
struct D3DXVECTOR2_16F {
    // Four bytes in all. The members must stay adjacent, because the conversions below hand &x
    // over as an array of halves.
    D3DXFLOAT16 x, y;

    D3DXVECTOR2_16F() = default;
    // Rounds both floats to halves in one call; the constructor from D3DXFLOAT16 pointers copies
    // the bits and rounds nothing.
    D3DXVECTOR2_16F(const FLOAT* f) { D3DXFloat32To16Array(&x, f, 2); }
    D3DXVECTOR2_16F(const D3DXFLOAT16* f) : x(f[0]), y(f[1]) {}
    D3DXVECTOR2_16F(const D3DXFLOAT16& fx, const D3DXFLOAT16& fy) : x(fx), y(fy) {}

    operator D3DXFLOAT16*() { return &x; }
    operator const D3DXFLOAT16*() const { return &x; }

    // Uses the comparison of D3DXFLOAT16, so zeros of either sign match and a NaN pattern in a
    // component makes the vectors unequal.
    bool operator==(const D3DXVECTOR2_16F& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2_16F& v) const { return !(*this == v); }
};

struct D3DXVECTOR3_16F {
    // Six bytes. Vertex declarations have half types for two and four components only, so this
    // type does not match a vertex element by itself.
    D3DXFLOAT16 x, y, z;

    D3DXVECTOR3_16F() = default;
    D3DXVECTOR3_16F(const FLOAT* f) { D3DXFloat32To16Array(&x, f, 3); }
    // Each component goes through the FLOAT constructor of D3DXFLOAT16, and so is rounded
    // separately.
    D3DXVECTOR3_16F(const D3DVECTOR& v) : x(v.x), y(v.y), z(v.z) {}
    D3DXVECTOR3_16F(const D3DXFLOAT16* f) : x(f[0]), y(f[1]), z(f[2]) {}
    D3DXVECTOR3_16F(const D3DXFLOAT16& fx, const D3DXFLOAT16& fy, const D3DXFLOAT16& fz) : x(fx), y(fy), z(fz) {}

    operator D3DXFLOAT16*() { return &x; }
    operator const D3DXFLOAT16*() const { return &x; }

    bool operator==(const D3DXVECTOR3_16F& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3_16F& v) const { return !(*this == v); }
};

struct D3DXVECTOR4_16F {
    // Eight bytes, four adjacent halves, with the same layout rule as the two-component type.
    D3DXFLOAT16 x, y, z, w;

    D3DXVECTOR4_16F() = default;
    D3DXVECTOR4_16F(const FLOAT* f) { D3DXFloat32To16Array(&x, f, 4); }
    // Copies three halves and appends w without converting, so no precision is lost on the way.
    D3DXVECTOR4_16F(const D3DXVECTOR3_16F& v, const D3DXFLOAT16& fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
    D3DXVECTOR4_16F(const D3DXFLOAT16* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    D3DXVECTOR4_16F(const D3DXFLOAT16& fx, const D3DXFLOAT16& fy, const D3DXFLOAT16& fz, const D3DXFLOAT16& fw)
        : x(fx), y(fy), z(fz), w(fw) {}

    operator D3DXFLOAT16*() { return &x; }
    operator const D3DXFLOAT16*() const { return &x; }

    bool operator==(const D3DXVECTOR4_16F& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4_16F& v) const { return !(*this == v); }
};

// ---- Matrices ----

struct D3DXMATRIX : D3DMATRIX {
    // Leaves the sixteen elements unset; it does not give the identity. Use D3DXMatrixIdentity for
    // that.
    D3DXMATRIX() = default;
    // Reads sixteen floats row after row. A matrix stored column by column must be transposed
    // afterwards, or its translation ends up in the fourth column.
    D3DXMATRIX(const FLOAT* f) {
        for (int i = 0; i < 16; ++i) {
            // The index splits into row and column: f[7] goes to m[1][3], which is _24, and f[12]
            // to f[14] go to the translation in the fourth row.
            m[i / 4][i % 4] = f[i];
        }
    }
    D3DXMATRIX(const D3DMATRIX& matrix) : D3DMATRIX(matrix) {}
    // The arguments come row by row, so a translation is given in m41, m42 and m43.
    D3DXMATRIX(FLOAT m11, FLOAT m12, FLOAT m13, FLOAT m14, FLOAT m21, FLOAT m22, FLOAT m23, FLOAT m24, FLOAT m31,
               FLOAT m32, FLOAT m33, FLOAT m34, FLOAT m41, FLOAT m42, FLOAT m43, FLOAT m44) {
        // The _rc names count from 1 and share storage with the array m, which counts from 0: _43
        // and m[3][2] are the same float.
        _11 = m11, _12 = m12, _13 = m13, _14 = m14;
        _21 = m21, _22 = m22, _23 = m23, _24 = m24;
        _31 = m31, _32 = m32, _33 = m33, _34 = m34;
        _41 = m41, _42 = m42, _43 = m43, _44 = m44;
    }

    // Counts rows and columns from zero and checks neither; both must be below 4. (3, 0) is _41,
    // the x translation. This form returns a reference that can be assigned to, the const form a
    // copy.
    FLOAT& operator()(UINT row, UINT column) { return m[row][column]; }
    FLOAT operator()(UINT row, UINT column) const { return m[row][column]; }

    // Points at all sixteen floats in row order, as the constructor from a float pointer reads
    // them.
    operator FLOAT*() { return &_11; }
    operator const FLOAT*() const { return &_11; }

    // The product is completed in a separate matrix before it is assigned, since each element
    // needs a whole row and column of the old values. This also makes m *= m correct.
    D3DXMATRIX& operator*=(const D3DXMATRIX& o) { return *this = *this * o; }
    // Each element depends only on the element at the same place in o, so it can be updated in
    // place, even when o is this matrix.
    D3DXMATRIX& operator+=(const D3DXMATRIX& o) { return each([&](int r, int c) { m[r][c] += o.m[r][c]; }); }
    D3DXMATRIX& operator-=(const D3DXMATRIX& o) { return each([&](int r, int c) { m[r][c] -= o.m[r][c]; }); }
    D3DXMATRIX& operator*=(FLOAT f) { return each([&](int r, int c) { m[r][c] *= f; }); }
    D3DXMATRIX& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const { return *this * -1.0f; }
    // Entry (i, j) is row i of this matrix times column j of o. With row vectors, a * b therefore
    // applies a first. Scaling by 2 times a translation of 5 along x sends x = 1 to 2 * 1 + 5 = 7;
    // in the other order it goes to (1 + 5) * 2 = 12.
    D3DXMATRIX operator*(const D3DXMATRIX& o) const {
        // Starts uninitialised, which is fine because the loops below write each of its sixteen
        // elements.
        D3DXMATRIX r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
            }
        }
        return r;
    }
    // Works on a copy, leaving both operands untouched; the assignment forms hold the arithmetic,
    // so a change there reaches these operators as well.
    D3DXMATRIX operator+(const D3DXMATRIX& o) const { return D3DXMATRIX(*this) += o; }
    D3DXMATRIX operator-(const D3DXMATRIX& o) const { return D3DXMATRIX(*this) -= o; }
    D3DXMATRIX operator*(FLOAT f) const { return D3DXMATRIX(*this) *= f; }
    D3DXMATRIX operator/(FLOAT f) const { return D3DXMATRIX(*this) /= f; }
    friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& matrix) { return matrix * f; }

    // Compares by value and without tolerance, stopping at the first difference. Two matrices that
    // should describe the same transform often differ in the last bits after separate
    // calculations.
    bool operator==(const D3DXMATRIX& o) const {
        for (int i = 0; i < 16; ++i) {
            if (m[i / 4][i % 4] != o.m[i / 4][i % 4]) {
                return false;
            }
        }
        return true;
    }
    bool operator!=(const D3DXMATRIX& o) const { return !(*this == o); }

private:
    // Calls f(row, column) for the sixteen places in row order and returns the matrix, so that the
    // element-wise operators can return the result directly. Step i = 6 is row 1, column 2. f
    // should touch only the place it is given, since the operand may be the same matrix.
    template <typename F> D3DXMATRIX& each(F f) {
        for (int i = 0; i < 16; ++i) {
            f(i / 4, i % 4);
        }
        return *this;
    }
};

// A matrix on a 16-byte boundary, for code that hands matrices to SIMD paths.
struct alignas(16) D3DXMATRIXA16 : D3DXMATRIX {
    // The 64 bytes are already a multiple of 16, so the alignment adds no padding and arrays stay
    // tightly packed. Locals, statics and members are aligned by the language; raw memory that
    // such a matrix is placed in must be aligned by whoever supplies it.
    D3DXMATRIXA16() = default;
    D3DXMATRIXA16(const FLOAT* f) : D3DXMATRIX(f) {}
    D3DXMATRIXA16(const D3DMATRIX& matrix) : D3DXMATRIX(matrix) {}
    D3DXMATRIXA16(FLOAT m11, FLOAT m12, FLOAT m13, FLOAT m14, FLOAT m21, FLOAT m22, FLOAT m23, FLOAT m24, FLOAT m31,
                  FLOAT m32, FLOAT m33, FLOAT m34, FLOAT m41, FLOAT m42, FLOAT m43, FLOAT m44)
        : D3DXMATRIX(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44) {}
    // The product of two aligned matrices is a plain D3DXMATRIX. This copies such a result in
    // directly, and the destination keeps its own alignment.
    D3DXMATRIXA16& operator=(const D3DXMATRIX& matrix) {
        D3DXMATRIX::operator=(matrix);
        return *this;
    }
};

// ---- Quaternions, planes, colours ----

struct D3DXQUATERNION {
    // x, y and z are the vector part and w the scalar. A rotation by angle t about the unit axis n
    // is (n * sin(t/2), cos(t/2)): 90 degrees about z is (0, 0, 0.7071, 0.7071).
    FLOAT x, y, z, w;

    D3DXQUATERNION() = default;
    D3DXQUATERNION(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    D3DXQUATERNION(FLOAT qx, FLOAT qy, FLOAT qz, FLOAT qw) : x(qx), y(qy), z(qz), w(qw) {}

    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }

    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { x += q.x, y += q.y, z += q.z, w += q.w; return *this; }
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { x -= q.x, y -= q.y, z -= q.z, w -= q.w; return *this; }
    // Only declared here, as is the binary product; both are defined after D3DXQuaternionMultiply,
    // which they need. Not to be confused with the FLOAT form, which scales the components and
    // composes nothing.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(FLOAT f) { x *= f, y *= f, z *= f, w *= f; return *this; }
    D3DXQUATERNION& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXQUATERNION operator+() const { return *this; }
    // Negates all four components, which gives the same rotation again. The opposite rotation is
    // D3DXQuaternionConjugate, which leaves w alone.
    D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }
    // A plain sum of components, useful in blending. The result is generally not of unit length
    // and must be normalised before it serves as a rotation.
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    // This rotation followed by q's (D3DXQuaternionMultiply).
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    D3DXQUATERNION operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXQUATERNION operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return q * f; }

    // Compares components, not rotations: q and -q turn things the same way but are unequal here.
    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a*x + b*y + c*z + d = 0.
struct D3DXPLANE {
    // (a, b, c) is the normal and d is minus the dot product of the normal with a point on the
    // plane. The plane y = 3 facing up is (0, 1, 0, -3).
    FLOAT a, b, c, d;

    D3DXPLANE() = default;
    D3DXPLANE(const FLOAT* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
    D3DXPLANE(FLOAT pa, FLOAT pb, FLOAT pc, FLOAT pd) : a(pa), b(pb), c(pc), d(pd) {}

    operator FLOAT*() { return &a; }
    operator const FLOAT*() const { return &a; }

    // Scales all four coefficients, so the same points stay on the plane for any nonzero f, but
    // the distances computed from it scale too. A negative f also swaps the front and back sides.
    D3DXPLANE& operator*=(FLOAT f) { a *= f, b *= f, c *= f, d *= f; return *this; }
    D3DXPLANE& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXPLANE operator+() const { return *this; }
    D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }
    D3DXPLANE operator*(FLOAT f) const { return {a * f, b * f, c * f, d * f}; }
    D3DXPLANE operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXPLANE operator*(FLOAT f, const D3DXPLANE& p) { return p * f; }

    // Compares coefficients: (0, 1, 0, -3) and (0, 2, 0, -6) describe the same plane and are
    // unequal. Normalise both first when the surface is what matters.
    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// A colour of four floats, 0 to 1 for the usual range; converts to and from
// a D3DCOLOR (ARGB, each channel clamped to 0..255 on the way out).
struct D3DXCOLOR {
    // In memory red comes first and alpha last, unlike the packed D3DCOLOR, which has alpha in its
    // top byte. Copying bytes between the two forms would therefore mix up the channels; use the
    // conversions.
    FLOAT r, g, b, a;

    D3DXCOLOR() = default;
    // Maps each byte 0..255 to 0..1. 0x80FF0000 gives alpha 128 / 255, about 0.502, red 1, and
    // green and blue 0.
    D3DXCOLOR(DWORD argb)
        : r(((argb >> 16) & 0xff) * (1.0f / 255.0f)), g(((argb >> 8) & 0xff) * (1.0f / 255.0f)),
          b((argb & 0xff) * (1.0f / 255.0f)), a(((argb >> 24) & 0xff) * (1.0f / 255.0f)) {}
    D3DXCOLOR(const FLOAT* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
    D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    D3DXCOLOR(FLOAT cr, FLOAT cg, FLOAT cb, FLOAT ca) : r(cr), g(cg), b(cb), a(ca) {}

    // Packs the clamped channels with alpha highest. (1, 0.5, 0, 1) becomes 0xFFFF8000, since 0.5
    // * 255 + 0.5 is 128. Anything above 1 or below 0 is lost, so high-range colours should stay
    // as floats.
    operator DWORD() const {
        return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }
    operator FLOAT*() { return &r; }
    operator const FLOAT*() const { return &r; }
    // This and the next three conversions view the same four floats as a D3DCOLORVALUE instead of
    // copying them. They depend on both types holding r, g, b and a in that order with nothing
    // between.
    operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
    operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
    operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }

    // Nothing is clamped in float arithmetic: two colours with red 0.75 add up to 1.5, and only
    // the conversion to DWORD cuts that to 255. Alpha is added as well.
    D3DXCOLOR& operator+=(const D3DXCOLOR& c) { r += c.r, g += c.g, b += c.b, a += c.a; return *this; }
    D3DXCOLOR& operator-=(const D3DXCOLOR& c) { r -= c.r, g -= c.g, b -= c.b, a -= c.a; return *this; }
    D3DXCOLOR& operator*=(FLOAT f) { r *= f, g *= f, b *= f, a *= f; return *this; }
    D3DXCOLOR& operator/=(FLOAT f) { return *this *= 1.0f / f; }

    D3DXCOLOR operator+() const { return *this; }
    D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }
    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    // Scales alpha together with the colour. To dim a colour and keep its opacity, restore alpha
    // afterwards.
    D3DXCOLOR operator*(FLOAT f) const { return {r * f, g * f, b * f, a * f}; }
    D3DXCOLOR operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return c * f; }

    bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }

private:
    // Limits the value before the cast, since converting a negative or too large float to an
    // unsigned integer is not defined. Adding 0.5 rounds to the nearest step, so a byte turned
    // into a float by the DWORD constructor comes back unchanged.
    static DWORD channel(FLOAT f) { return f >= 1.0f ? 0xffu : f <= 0.0f ? 0u : (DWORD)(f * 255.0f + 0.5f); }
};

// These aliases are pointers to mutable objects. Putting const before one makes the pointer
// constant, not what it points at, so parameters that are only read spell out const D3DXVECTOR2*
// and the like.
typedef D3DXVECTOR2* LPD3DXVECTOR2;
typedef D3DXVECTOR3* LPD3DXVECTOR3;
typedef D3DXVECTOR4* LPD3DXVECTOR4;
typedef D3DXMATRIX* LPD3DXMATRIX;
typedef D3DXMATRIXA16* LPD3DXMATRIXA16;
typedef D3DXQUATERNION* LPD3DXQUATERNION;
typedef D3DXPLANE* LPD3DXPLANE;
typedef D3DXCOLOR* LPD3DXCOLOR;

// ---- Inline helpers: lengths, dot products, component-wise arithmetic ----

inline FLOAT D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
// Saves the square root where only an order matters: to test whether a vector is shorter than r,
// compare this with r * r.
inline FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
// Equals the product of the lengths and the cosine of the angle between the vectors: zero when
// perpendicular, negative when they point more than 90 degrees apart.
inline FLOAT D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// The z of the 3D cross product of the two vectors (positive when b lies counter-clockwise of a).
inline FLOAT D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }
// The sum is computed completely before it is stored, so out may be a or b. Returning out lets
// calls be nested; the other inline helpers with an out argument follow both rules.
inline D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *out = *a + *b;
    return out;
}
inline D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *out = *a - *b;
    return out;
}
// Chooses per component, so the result can be neither input: (1, 5) and (3, 2) give (1, 2). When a
// comparison fails, as for equal values or a NaN, the component of b is taken.
inline D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *out = D3DXVECTOR2(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y);
    return out;
}
inline D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *out = D3DXVECTOR2(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y);
    return out;
}
inline D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, FLOAT s) {
    *out = *v * s;
    return out;
}
// s is not clamped: 0 gives a, values outside 0..1 extrapolate along the line. From 2 to 10 with s
// = 0.25 gives 2 + 0.25 * 8 = 4. At s = 1 rounding can leave the result a bit away from b.
inline D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, FLOAT s) {
    *out = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return out;
}

inline FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
inline FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
// With unit vectors this is the cosine of the angle between them, as lighting uses it; otherwise
// both lengths are factors in it.
inline FLOAT D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
// Perpendicular to both inputs, and its length is the area of the parallelogram they span, so
// parallel inputs give zero. x cross y gives (0, 0, 1); swapping a and b flips the sign, and with
// it the side a computed normal faces.
inline D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}
inline D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = *a + *b;
    return out;
}
inline D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = *a - *b;
    return out;
}
// Together with D3DXVec3Maximize this grows a bounding box: fold each point into the minimum and
// maximum corners, starting both from the first point.
inline D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
    return out;
}
inline D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
    return out;
}
inline D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, FLOAT s) {
    *out = *v * s;
    return out;
}
// Blends in a straight line, so a blend of two unit directions is shorter than 1 in between and
// needs normalising: halfway between x and y it is (0.5, 0.5, 0).
inline D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, FLOAT s) {
    *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}

// Includes w, so the point (0, 0, 0, 1) has length 1. Use the three-component form for a distance
// in space.
inline FLOAT D3DXVec4Length(const D3DXVECTOR4* v) {
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
}
inline FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
inline FLOAT D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
inline D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *out = *a + *b;
    return out;
}
inline D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *out = *a - *b;
    return out;
}
inline D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *out = D3DXVECTOR4(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z,
                       a->w < b->w ? a->w : b->w);
    return out;
}
inline D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *out = D3DXVECTOR4(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z,
                       a->w > b->w ? a->w : b->w);
    return out;
}
inline D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, FLOAT s) {
    *out = *v * s;
    return out;
}
// Interpolates w too, which is what clipping an edge in clip space needs, before any divide by w.
inline D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, FLOAT s) {
    *out = D3DXVECTOR4(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z),
                       a->w + s * (b->w - a->w));
    return out;
}

inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}
// Fills a local identity and compares exactly. A matrix that has only rounded close to the
// identity, such as a rotation and its inverse multiplied, can answer false.
inline BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
    D3DXMATRIX identity;
    return *m == *D3DXMatrixIdentity(&identity);
}

// 1 for a quaternion that is a pure rotation; a drift away from 1 shows that it needs
// D3DXQuaternionNormalize.
inline FLOAT D3DXQuaternionLength(const D3DXQUATERNION* q) {
    return std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
}
inline FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* q) {
    return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
}
// For unit quaternions the size is the cosine of half the angle between the two rotations. A
// negative result means that negating one of them gives the shorter way between them.
inline FLOAT D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
inline D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}
// Exact, and true only for (0, 0, 0, 1). (0, 0, 0, -1) also turns nothing but answers false.
inline BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q) {
    return q->x == 0 && q->y == 0 && q->z == 0 && q->w == 1;
}
// For a unit quaternion this is the inverse rotation, with no division needed. For other lengths
// D3DXQuaternionInverse also divides by the squared length.
inline D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// The general form of the next two: w = 1 gives D3DXPlaneDotCoord and w = 0 gives
// D3DXPlaneDotNormal.
inline FLOAT D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
// The signed distance of a point from a normalised plane.
inline FLOAT D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
    // Positive on the side the normal points to, zero on the plane. For (0, 1, 0, -3) and the
    // point (7, 5, 2) it is 5 - 3 = 2. If the normal is not of unit length the sign still holds,
    // but the distance is scaled by that length.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
// Leaves d out because a direction has no position. Zero means the direction runs parallel to the
// plane, a negative value that it heads against the normal.
inline FLOAT D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z;
}
inline D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, const D3DXPLANE* p, FLOAT s) {
    *out = *p * s;
    return out;
}

// The photographic negative: each colour channel c becomes 1 - c and alpha is kept. The unary
// minus operator instead negates all four. Channels above 1 come out negative, since nothing is
// clamped.
inline D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c) {
    *out = D3DXCOLOR(1.0f - c->r, 1.0f - c->g, 1.0f - c->b, c->a);
    return out;
}
inline D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
    *out = *a + *b;
    return out;
}
inline D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
    *out = *a - *b;
    return out;
}
inline D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s) {
    *out = *c * s;
    return out;
}
// Multiplies channel by channel, as when a light or tint colours a surface: white leaves a colour
// as it is and black removes it. Alphas multiply too, so two halves give 0.25.
inline D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
    *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
    return out;
}
// Alpha is blended with the same s as the colour, and s is not clamped.
inline D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, FLOAT s) {
    *out = D3DXCOLOR(a->r + s * (b->r - a->r), a->g + s * (b->g - a->g), a->b + s * (b->b - a->b),
                     a->a + s * (b->a - a->a));
    return out;
}

// ---- Vectors (platform/d3dx9/math/Vectors.cpp) ----
// Normalising a zero vector gives the zero vector. Transform gives the full
// (x, y, z, 1) * M; TransformCoord divides by the resulting w; TransformNormal
// uses w = 0 (no translation). The Array forms step through memory by the
// given strides in bytes.

TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// A cubic from v1 at s = 0 to v2 at s = 1 that leaves and arrives along the tangents t1 and t2.
// Halfway it is (v1 + v2) / 2 + (t1 - t2) / 8, so longer tangents bend it further.
TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                                                  const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, FLOAT s);
// Covers only the stretch from v1 (s = 0) to v2 (s = 1); v0 and v3 shape the tangents there. For a
// path, move all four points on by one for each stretch, and the pieces join smoothly.
TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                                     const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, FLOAT s);
// v1 + f * (v2 - v1) + g * (v3 - v1). The point lies inside the triangle while f and g are at
// least 0 and f + g is at most 1; f = g = 0 gives v1.
TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                                      const D3DXVECTOR2* v3, FLOAT f, FLOAT g);
// Takes the two-component vector as (x, y, 0, 1), so the third matrix row plays no part, and
// writes four components, not two.
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
TARVINE_PLATFORM_API D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v,
                                                          const D3DXMATRIX* m);

TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                                                  const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, FLOAT s);
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                                     const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, FLOAT s);
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                                      const D3DXVECTOR3* v3, FLOAT f, FLOAT g);
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// For matrices without projection w comes out as 1 and the divide changes nothing. Use this form
// for positions that go through a projection.
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Right for directions such as edges. Surface normals under uneven scaling need the inverse
// transpose of the matrix to stay perpendicular, and either way the length can change, so
// normalise afterwards.
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                          const D3DXMATRIX* m);
// n counts vectors. A packed array has an output stride of 16 and an input stride of 12; a
// position inside a 32-byte vertex has an input stride of 32, with v pointing at the position in
// the first vertex.
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR3* v,
                                                         UINT vStride, const D3DXMATRIX* m, UINT n);
// Writes three components per vector, so a packed output has a stride of 12 here, not 16.
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v,
                                                              UINT vStride, const D3DXMATRIX* m, UINT n);
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT outStride,
                                                               const D3DXVECTOR3* v, UINT vStride,
                                                               const D3DXMATRIX* m, UINT n);
// Object space to screen: through world, view and projection (a null matrix
// counts as the identity), then the viewport (x, y in pixels, z in MinZ..MaxZ).
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                  const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                                  const D3DXMATRIX* view, const D3DXMATRIX* world);
// The inverse of D3DXVec3Project; null when the combined matrix has no inverse.
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                                    const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                                    const D3DXMATRIX* view, const D3DXMATRIX* world);

// Divides by the four-component length. This is not the divide by w that turns a clip position
// into a point.
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
// The four-dimensional cross product: a vector orthogonal to all three.
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                                const D3DXVECTOR4* v3);
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                                                  const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, FLOAT s);
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                                     const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, FLOAT s);
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                                      const D3DXVECTOR4* v3, FLOAT f, FLOAT g);
// Uses the w that v carries, where the shorter vectors have it filled in as 1.
TARVINE_PLATFORM_API D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// ---- Matrices (platform/d3dx9/math/Matrices.cpp) ----

TARVINE_PLATFORM_API FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m);
// a * b in the same order as operator*: a applies first. World, view and projection are therefore
// multiplied in that order.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// The transpose of a * b in one step, the form wanted when a shader constant register is to hold a
// matrix column for a dot product with the position.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a,
                                                             const D3DXMATRIX* b);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null (and *out untouched) when m has no inverse; determinant may be null.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz);
// Puts the offsets into _41, _42 and _43, the row that a vector's w of 1 picks up.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z);
// A positive angle turns y towards z; about y it turns z towards x, and about z it turns x towards
// y. The angle is in radians, so 90 degrees must go through D3DXToRadian.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle);
// Expects a unit quaternion; for another length the result is not a pure rotation.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z, then pitch about x, then yaw about y.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll);
// Msc^-1 * Msr^-1 * Ms * Msr * Msc * Mrc^-1 * Mr * Mrc * Mt; a null argument leaves its factor out.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                                          const D3DXQUATERNION* scalingRotation,
                                                          const D3DXVECTOR3* scaling,
                                                          const D3DXVECTOR3* rotationCenter,
                                                          const D3DXQUATERNION* rotation,
                                                          const D3DXVECTOR3* translation);
// The flat counterpart of D3DXMatrixTransformation: both rotations are angles in radians about z,
// and z coordinates pass through unchanged.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                                            FLOAT scalingRotation, const D3DXVECTOR2* scaling,
                                                            const D3DXVECTOR2* rotationCenter, FLOAT rotation,
                                                            const D3DXVECTOR2* translation);
// Ms * Mrc^-1 * Mr * Mrc * Mt.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling,
                                                                const D3DXVECTOR3* rotationCenter,
                                                                const D3DXQUATERNION* rotation,
                                                                const D3DXVECTOR3* translation);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, FLOAT scaling,
                                                                  const D3DXVECTOR2* rotationCenter, FLOAT rotation,
                                                                  const D3DXVECTOR2* translation);
// Splits scale * rotation * translation; D3DERR_INVALIDCALL when a scale is zero.
TARVINE_PLATFORM_API HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation,
                                                 D3DXVECTOR3* outTranslation, const D3DXMATRIX* m);
// A view matrix: it moves eye to the origin and puts at on the positive z axis. eye and at must
// differ, and up must not be parallel to the line between them, or no sideways axis can be found.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                                    const D3DXVECTOR3* up);
// The right-handed form puts at on the negative z axis. Pair it with an RH projection, as an LH
// one would place everything in view behind the camera.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                                    const D3DXVECTOR3* up);
// width and height are measured on the near plane, so moving zNear alone changes the field of
// view. zNear must be above zero.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT width, FLOAT height, FLOAT zNear,
                                                         FLOAT zFar);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, FLOAT width, FLOAT height, FLOAT zNear,
                                                         FLOAT zFar);
// fovY is the full vertical angle and aspect is width over height. _22 is the cotangent of half of
// fovY and _11 is that divided by aspect: 90 degrees at 16:9 gives 1 and 0.5625.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zNear,
                                                            FLOAT zFar);
// For a camera looking down negative z. zNear and zFar are still given as positive distances.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, FLOAT fovY, FLOAT aspect, FLOAT zNear,
                                                            FLOAT zFar);
// The edges lie on the near plane and need not be symmetrical about the axis. With left = -right
// and bottom = -top it matches D3DXMatrixPerspectiveLH.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT left, FLOAT right,
                                                                  FLOAT bottom, FLOAT top, FLOAT zNear, FLOAT zFar);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, FLOAT left, FLOAT right,
                                                                  FLOAT bottom, FLOAT top, FLOAT zNear, FLOAT zFar);
// w stays 1, so size does not shrink with distance and depth is linear: with zNear 1 and zFar 101,
// z = 51 maps to 0.5.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT width, FLOAT height, FLOAT zNear,
                                                   FLOAT zFar);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, FLOAT width, FLOAT height, FLOAT zNear,
                                                   FLOAT zFar);
// For drawing in pixels pass left 0, right the width, bottom the height and top 0; having bottom
// above top in value flips y, so the origin is the upper left corner.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT left, FLOAT right, FLOAT bottom,
                                                            FLOAT top, FLOAT zNear, FLOAT zFar);
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, FLOAT left, FLOAT right, FLOAT bottom,
                                                            FLOAT top, FLOAT zNear, FLOAT zFar);
// Flattens geometry onto the plane as a shadow cast from the light (w 0: a
// direction, w 1: a point).
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane);
// Mirrors through the plane.
TARVINE_PLATFORM_API D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);

// ---- Quaternions (platform/d3dx9/math/Quaternions.cpp) ----
// Multiply(a, b) is the rotation a followed by b (the product b * a).

TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                                            const D3DXQUATERNION* b);
// Repeated products drift away from unit length through rounding; normalising now and then keeps
// an accumulated rotation a pure one.
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// For a unit quaternion (n * sin(t), cos(t)) the result is (n * t, 0), which is no rotation
// itself. D3DXQuaternionExp turns such a value back into a rotation.
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q);
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q);
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                                                FLOAT angle);
// The upper left 3x3 part must be a pure rotation. Take any scale out first, for instance with
// D3DXMatrixDecompose, or the quaternion will be wrong.
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch,
                                                                        FLOAT roll);
// The reverse of D3DXQuaternionRotationAxis for a unit quaternion; the angle is twice the arc
// cosine of w, so w = 0.7071 gives about 1.5708. For the identity the angle is 0 and no axis is
// meaningful.
TARVINE_PLATFORM_API void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle);
// Spherical interpolation along the shorter arc.
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                                         const D3DXQUATERNION* b, FLOAT t);
// Slerp(Slerp(q1, c, t), Slerp(a, b, t), 2t(1 - t)).
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                                         const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                                         const D3DXQUATERNION* c, FLOAT t);
// The control points a, b, c for D3DXQuaternionSquad between q1 and q2 from
// the keys q0 to q3.
TARVINE_PLATFORM_API void D3DXQuaternionSquadSetup(D3DXQUATERNION* outA, D3DXQUATERNION* outB, D3DXQUATERNION* outC,
                                                   const D3DXQUATERNION* q0, const D3DXQUATERNION* q1,
                                                   const D3DXQUATERNION* q2, const D3DXQUATERNION* q3);
// Blends three rotations with the weights of the vector form: f = g = 0 gives q1, f = 1 with g = 0
// gives q2, and g = 1 with f = 0 gives q3.
TARVINE_PLATFORM_API D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                                               const D3DXQUATERNION* q2, const D3DXQUATERNION* q3,
                                                               FLOAT f, FLOAT g);

// Defined here because D3DXQuaternionMultiply must be declared first. this goes in as the first
// argument, so a * b turns by a and then by b, the same reading order as for matrices.
inline D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}
inline D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { return *this = *this * q; }

// ---- Planes and colours (platform/d3dx9/math/Planes.cpp) ----

TARVINE_PLATFORM_API D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// d is minus the dot product of point and normal: the point (7, 3, 0) with the normal (0, 1, 0)
// gives (0, 1, 0, -3). Give a unit normal if the plane is to measure distances.
TARVINE_PLATFORM_API D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                                         const D3DXVECTOR3* normal);
// The plane through three points, normal (v2 - v1) x (v3 - v1) normalised.
TARVINE_PLATFORM_API D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                                    const D3DXVECTOR3* v3);
// Where the line through v1 and v2 meets the plane; null when it is parallel.
TARVINE_PLATFORM_API D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                                         const D3DXVECTOR3* v2);
// The plane as a row vector times m (pass the inverse transpose of the point transform).
TARVINE_PLATFORM_API D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);

// Moves between the grey of the same brightness and the colour: s = 0 gives the grey, 1 leaves the
// colour as it is, and larger values strengthen it, possibly beyond 0..1.
TARVINE_PLATFORM_API D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s);
TARVINE_PLATFORM_API D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s);
// The Fresnel reflectance of unpolarised light at the given incidence cosine.
TARVINE_PLATFORM_API FLOAT D3DXFresnelTerm(FLOAT cosTheta, FLOAT refractionIndex);

// ---- Matrix stacks (platform/d3dx9/math/MatrixStack.cpp) ----

// A stack of matrices for walking a hierarchy: the top starts as the
// identity. The plain forms multiply on the right (top = top * M, a
// transform in the parent's frame after the top's), the Local forms on the
// left (top = M * top, in the top's own frame). Pop never removes the last
// matrix (and answers D3D_OK).
struct ID3DXMatrixStack : IUnknown {
    // Match each Push with one Pop when returning from a child, so that the parent's matrix is on
    // top again for the next sibling. As surplus calls still answer D3D_OK, the result does not
    // reveal a mismatch.
    virtual HRESULT Pop() = 0;
    virtual HRESULT Push() = 0;  // the top is copied
    // Replaces only the top, as LoadMatrix does; the matrices saved below it are kept.
    virtual HRESULT LoadIdentity() = 0;
    virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
    virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;
    // The usual call when descending a hierarchy: a child matrix relative to its parent goes on
    // the left, so that vertices pass through the child's transform first and then the parent's.
    virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;
    virtual HRESULT RotateAxis(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, FLOAT angle) = 0;
    virtual HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
    virtual HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) = 0;
    // Also scales the translation already in the top: after a move by 5 along x, Scale by 2 leaves
    // an offset of 10, while ScaleLocal leaves it at 5 and enlarges only what is drawn.
    virtual HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    virtual HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) = 0;
    // The offset goes through the top's own scale and rotation: with a top that scales by 2,
    // moving by 1 here shifts things by 2, whereas Translate shifts them by 1.
    virtual HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
    // Copy the matrix out if it is needed after further calls on the stack, since those can change
    // the top or make another matrix the top.
    virtual D3DXMATRIX* GetTop() = 0;

protected:
    // Protected, so deleting through an interface pointer does not compile; a stack is given up
    // with Release, as other IUnknown objects are.
    ~ID3DXMatrixStack() = default;
};
typedef ID3DXMatrixStack* LPD3DXMATRIXSTACK;

// flags: not used (0).
TARVINE_PLATFORM_API HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
