float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint : register(c4) = float4(1, 0.5, 0.25, 1);
texture Image;
sampler2D S = sampler_state { Texture = <Image>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; };
struct VSOut { float4 p : POSITION; float2 uv : TEXCOORD0; };
VSOut VS(float4 p : POSITION, float2 uv : TEXCOORD0, uniform float scale) { VSOut o; o.p = mul(p * scale, WorldViewProj); o.uv = uv; return o; }
float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv) * Tint; }
VertexShader Scaled = compile vs_2_0 VS(2.0);
technique T < string Name = "t"; int Order = 1; > { pass P0 { VertexShader = (Scaled); PixelShader = compile ps_2_0 PS(); ColorWriteEnable = RED | GREEN; StencilMask = 0xFFFFFFFF; } }
