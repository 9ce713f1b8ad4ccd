float A;
float4 A;
float4 F() : COLOR { return A; }
technique T { pass P { PixelShader = compile ps_2_0 F(); } }
