// d3dx9shape.h: the stock shapes as meshes (D3DFVF_XYZ | D3DFVF_NORMAL,
// D3DXMESH_MANAGED, one subset, faces clockwise seen from outside), centred
// on the origin in Direct3D's left-handed space. Adjacency, when asked for,
// is three DWORDs per face.
#pragma once

#include "d3dx9mesh.h"

// Width along x, height along y, depth along z.
TARVINE_PLATFORM_API HRESULT D3DXCreateBox(IDirect3DDevice9* device, FLOAT width, FLOAT height, FLOAT depth,
                                          ID3DXMesh** mesh, ID3DXBuffer** adjacency);
// Around the z axis: slices around it (at least 2), stacks from +z to -z (at least 2).
TARVINE_PLATFORM_API HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks,
                                             ID3DXMesh** mesh, ID3DXBuffer** adjacency);
// Along z: radius1 at -length/2, radius2 at +length/2, both caps closed.
TARVINE_PLATFORM_API HRESULT D3DXCreateCylinder(IDirect3DDevice9* device, FLOAT radius1, FLOAT radius2,
                                               FLOAT length, UINT slices, UINT stacks, ID3DXMesh** mesh,
                                               ID3DXBuffer** adjacency);
// In the xy plane around z: a tube of innerRadius around a circle of outerRadius.
TARVINE_PLATFORM_API HRESULT D3DXCreateTorus(IDirect3DDevice9* device, FLOAT innerRadius, FLOAT outerRadius,
                                            UINT sides, UINT rings, ID3DXMesh** mesh, ID3DXBuffer** adjacency);
// Newell's teapot, y up, spout towards +x, about 3 units long and 1.6 tall.
TARVINE_PLATFORM_API HRESULT D3DXCreateTeapot(IDirect3DDevice9* device, ID3DXMesh** mesh, ID3DXBuffer** adjacency);
// In the xy plane facing +z: sides (at least 3) of the given length.
TARVINE_PLATFORM_API HRESULT D3DXCreatePolygon(IDirect3DDevice9* device, FLOAT length, UINT sides, ID3DXMesh** mesh,
                                              ID3DXBuffer** adjacency);

// Not offered: answers E_NOTIMPL and logs its name once.
TARVINE_PLATFORM_API HRESULT D3DXCreateTextA(IDirect3DDevice9* device, HDC hdc, LPCSTR text, FLOAT deviation,
                                            FLOAT extrusion, ID3DXMesh** mesh, ID3DXBuffer** adjacency,
                                            void* glyphMetrics);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextW(IDirect3DDevice9* device, HDC hdc, LPCWSTR text, FLOAT deviation,
                                            FLOAT extrusion, ID3DXMesh** mesh, ID3DXBuffer** adjacency,
                                            void* glyphMetrics);
#define D3DXCreateText TARVINE_GENERIC(D3DXCreateText)
