float4 F(float2 [uv : TEXCOORD0) : COLOR { return 1; }
technique T { pass P { PixelShader = compile ps_2_0 F(); } }
