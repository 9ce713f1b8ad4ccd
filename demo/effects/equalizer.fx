// The music's spectrum as a glowing landscape over the tunnel: 64 bands
// from the bass on the left to the treble on the right, as tall as their
// smoothed level, lit by the level now, their colours drifting with the
// running sum of the spectrum (faster while the music is loud). Drawn by
// fx/fx.dll as the class "fx.equalizer".
float Time : TIME;
float Beat : BEAT;
texture Level : SPECTRUM;
texture Smooth : SPECTRUMSMOOTH;
texture Sum : SPECTRUMINTEGRATED;
sampler LevelAt = sampler_state { Texture = <Level>; MinFilter = POINT; MagFilter = POINT; };
sampler SmoothAt = sampler_state { Texture = <Smooth>; MinFilter = LINEAR; MagFilter = LINEAR; };
sampler SumAt = sampler_state { Texture = <Sum>; MinFilter = POINT; MagFilter = POINT; };

float Height <string UIName = "tallest band, screen heights"; float UIMin = 0; float UIMax = 1;> = 0.6;
float Strength <string UIName = "brightness"; float UIMin = 0; float UIMax = 2;> = 0.8;

float4 Bands(float2 uv : TEXCOORD0) : COLOR {
    float band = (floor(uv.x * 64) + 0.5) / 64;
    float tall = tex2D(SmoothAt, float2(band, 0.5)).r * Height;
    float now = tex2D(LevelAt, float2(band, 0.5)).r;
    float drift = tex2D(SumAt, float2(0.1, 0.5)).r;
    float above = (1 - uv.y) - tall;                       // < 0 inside the band
    float inside = step(above, 0) * step(0.08, frac(uv.x * 64));
    float glow = exp(-max(above, 0) * 24) * (1 - inside);
    float3 hue = 0.5 + 0.5 * cos(6.2831853 * (band + drift * 0.05 + float3(0, 0.33, 0.67)));
    float beat = 0.75 + 0.25 * cos(frac(Beat) * 6.2831853);
    return float4(hue * (inside * (0.35 + now) + glow * 0.5) * Strength * beat, 1);
}

technique Landscape {
    pass Add {
        ZEnable = FALSE;
        CullMode = NONE;
        AlphaBlendEnable = TRUE;
        SrcBlend = ONE;
        DestBlend = ONE;
        PixelShader = compile ps_2_0 Bands();
    }
}
