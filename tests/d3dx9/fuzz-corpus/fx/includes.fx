// comment
#include "inc/a.fxh"
#define TWO 2
float4 Tint < string UIName = "Tint"; > = {1, 1, 1, 1};

/* block
comment */
technique T { pass P { VertexShader = compile vs_2_0 VS(TWO); } }
