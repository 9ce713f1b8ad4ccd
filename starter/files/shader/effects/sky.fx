// The sky: a slow gradient under everything, brighter where the music's low
// bands are loud. Drawn by fx/fx.dll as the class "fx.sky"; every parameter
// below with a UIName is a parameter of the script's effect.
float Time : TIME;
float Beat : BEAT;
texture Smooth : SPECTRUMSMOOTH;
sampler SmoothAt = sampler_state { Texture = <Smooth>; MinFilter = LINEAR; MagFilter = LINEAR; };

float4 Top <string UIName = "colour at the top"; string UIWidget = "Color";> = {0.05, 0.08, 0.25, 1};
float4 Bottom <string UIName = "colour at the bottom"; string UIWidget = "Color";> = {0.0, 0.0, 0.02, 1};
float Glow <string UIName = "how much the bass lights it"; float UIMin = 0; float UIMax = 4;> = 1.5;

float4 Sky(float2 uv : TEXCOORD0) : COLOR {
    float bass = tex2D(SmoothAt, float2(0.1, 0.5)).r;
    float wave = 0.5 + 0.5 * sin(uv.x * 6.2831853 + Time * 0.3);
    float4 colour = lerp(Top, Bottom, uv.y);
    return colour + float4(0.3, 0.15, 0.4, 0) * bass * Glow * wave * (1 - uv.y);
}

technique Draw {
    pass P {
        ZEnable = FALSE;
        CullMode = NONE;
        PixelShader = compile ps_2_0 Sky();
    }
}
