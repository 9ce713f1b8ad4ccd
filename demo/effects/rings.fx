// Rings of light that ripple out from the centre, added over what is drawn
// below. Drawn by fx/fx.dll as the class "fx.rings": every parameter with a
// UIName is a parameter of the script's effect.
float Time : TIME;
float2 Size : VIEWPORTPIXELSIZE;

float4 Colour <string UIName = "colour of the rings"; string UIWidget = "Color";> = {0.3, 0.6, 1.0, 1.0};
float Rings <string UIName = "rings across the screen"; float UIMin = 1; float UIMax = 40;> = 8;
float Speed <string UIName = "how fast they move out"; float UIMin = -4; float UIMax = 4;> = 0.5;
float Strength <string UIName = "brightness"; float UIMin = 0; float UIMax = 2;> = 0.6;

struct Varyings {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

Varyings FullScreen(float3 position : POSITION, float2 uv : TEXCOORD0) {
    Varyings v;
    v.position = float4(position, 1);
    v.uv = uv;
    return v;
}

float4 RingLight(float2 uv : TEXCOORD0) : COLOR {
    float2 p = (uv - 0.5) * float2(Size.x / Size.y, 1);
    float wave = sin((length(p) * Rings - Time * Speed) * 6.2831853);
    float ring = pow(saturate(wave), 8) * saturate(1.2 - length(p) * 1.5);
    return float4(Colour.rgb * ring * Strength, 1);
}

technique Ripple {
    pass Add {
        ZEnable = FALSE;
        CullMode = NONE;
        AlphaBlendEnable = TRUE;
        SrcBlend = ONE;
        DestBlend = ONE;
        VertexShader = compile vs_2_0 FullScreen();
        PixelShader = compile ps_2_0 RingLight();
    }
}
