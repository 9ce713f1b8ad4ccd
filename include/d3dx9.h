// d3dx9.h: D3DX 9, the helper library over the device. The families have
// headers of their own, included here as D3DX does: d3dx9math.h (vectors,
// matrices, quaternions, planes, colours), d3dx9shader.h (shaders from
// assembly and HLSL, constant tables), d3dx9effect.h (.fx effects),
// d3dx9tex.h (texture files),
// d3dx9core.h (sprites and fonts), d3dx9mesh.h (meshes and .x files),
// d3dx9shape.h (the stock shapes).
#pragma once

#include "TarvineExport.h"
#include "d3d9.h"
#include "d3dx9math.h"
#include "d3dx9shader.h"
#include "d3dx9effect.h"

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

#include "d3dx9tex.h"
#include "d3dx9core.h"
#include "d3dx9mesh.h"
#include "d3dx9shape.h"
