float4x4 WorldViewProj;
struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };
Out main(float4 p : POSITION, float2 uv : TEXCOORD0) { Out o; o.position = mul(p, WorldViewProj); o.uv = uv; return o; }
