
float4 Tint : DIFFUSE <string UIName = "Tint"; float UIMin = 0; float UIMax = 1;> = {1, 0, 0, 1};
float4 Glow : EMISSIVE = {0, 0, 0.5, 1};
bool Blend = true;
float4x4 WorldViewProj : WORLDVIEWPROJECTION;
int Count = 3;
float Weights[4] = {1, 2, 3, 4};
string Title = "passes";
texture Picture <string ResourceName = "picture.png";>;
sampler2D PictureSampler = sampler_state { Texture = <Picture>; MinFilter = Linear; AddressU = Clamp; };

technique Add <string Description = "tint, then glow added";> {
    pass Base {
        Lighting = FALSE;
        AlphaBlendEnable = FALSE;
        TextureFactor = <Tint>;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
    pass Glow {
        AlphaBlendEnable = <Blend>;
        SrcBlend = One;
        DestBlend = One;
        TextureFactor = <Glow>;
    }
}

technique Multiply {
    pass Base {
        Lighting = FALSE;
        TextureFactor = 0xff808080;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
    }
    pass Darken {
        AlphaBlendEnable = TRUE;
        SrcBlend = Zero;
        DestBlend = SrcColor;
        TextureFactor = <Tint>;
        ColorWriteEnable = RED | GREEN | BLUE | ALPHA;
    }
}
