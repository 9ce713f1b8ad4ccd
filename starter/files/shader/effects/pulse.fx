// Rings that leave the middle on every beat, as wide as the band of the
// spectrum under them is loud, added over the sky. The class "fx.pulse".
float Beat : BEAT;
float2 Size : VIEWPORTPIXELSIZE;
texture Level : SPECTRUM;
sampler LevelAt = sampler_state { Texture = <Level>; MinFilter = POINT; MagFilter = POINT; };

float4 Colour <string UIName = "colour of the rings"; string UIWidget = "Color";> = {1.0, 0.6, 0.2, 1};
float Strength <string UIName = "brightness"; float UIMin = 0; float UIMax = 4;> = 1.2;

float4 Pulse(float2 uv : TEXCOORD0) : COLOR {
    float2 p = (uv - 0.5) * float2(Size.x / Size.y, 1);
    float r = length(p);
    float level = tex2D(LevelAt, float2(saturate(r), 0.5)).r;
    float ring = pow(saturate(1 - abs(frac(r * 3 - Beat) - 0.5) * 8), 2);
    return float4(Colour.rgb * ring * level * Strength, 1);
}

technique Draw {
    pass Add {
        ZEnable = FALSE;
        CullMode = NONE;
        AlphaBlendEnable = TRUE;
        SrcBlend = ONE;
        DestBlend = ONE;
        PixelShader = compile ps_2_0 Pulse();
    }
}
