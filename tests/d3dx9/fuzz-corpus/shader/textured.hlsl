sampler2D Image : register(s0);
float4 Tint : register(c2) = float4(1, 0.5, 0.25, 1);
#define SCALE 2
float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(Image, uv * SCALE) * Tint; }
