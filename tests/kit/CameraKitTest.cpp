// setCameraTransforms: a host camera drawn through the device lands where its
// conventions say (right-handed, looking down -z, rotation x then y then z),
// with Direct3D's depth range and the viewport's aspect.
#include <gtest/gtest.h>

#include "CameraKit.h"
#include "DeviceFixture.h"
#include "resources/PathCamera.h"

namespace {

using d3d9test::DeviceTest;

constexpr D3DCOLOR kRed = 0xFFFF0000;

class CameraKit : public DeviceTest {
protected:
    // A red unit square in the plane z = 0 around (x, y), drawn through the camera.
    uint32_t centreAfterDrawing(PathCamera& camera, float x = 0.0f, float y = 0.0f) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        const D3DMATRIX identity{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
        device->SetTransform(D3DTS_WORLD, &identity);
        tarvine::fx::setCameraTransforms(device, camera, float(kWidth) / float(kHeight));
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        const d3d9test::ModelVertex square[4] = {
            {x - 0.5f, y - 0.5f, 0, kRed}, {x + 0.5f, y - 0.5f, 0, kRed},
            {x - 0.5f, y + 0.5f, 0, kRed}, {x + 0.5f, y + 0.5f, 0, kRed}};
        device->SetFVF(d3d9test::kModelFvf);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof square[0]);
        device->EndScene();
        return backBuffer().at(kWidth / 2, kHeight / 2);
    }
};

TEST_F(CameraKit, ProjectionIsRightHandedOntoDirect3DDepth) {
    const D3DMATRIX m = tarvine::fx::cameraProjection(90.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_FLOAT_EQ(m._11, 0.5f);   // 1 / tan(45°) / aspect
    EXPECT_FLOAT_EQ(m._22, 1.0f);
    EXPECT_FLOAT_EQ(m._34, -1.0f);  // w = -z: in front means negative z
    // Depth: the near plane (z = -1) lands on 0, the far plane (z = -101) on 1.
    EXPECT_NEAR((-1.0f * m._33 + m._43) / 1.0f, 0.0f, 1e-6f);
    EXPECT_NEAR((-101.0f * m._33 + m._43) / 101.0f, 1.0f, 1e-6f);
}

TEST_F(CameraKit, TheCameraLooksDownMinusZAndTurnsAsItsRotationSays) {
    PathCamera camera("eye");
    camera.position = {0, 0, 5};
    EXPECT_EQ(centreAfterDrawing(camera), kRed) << "the square at the origin is in front of a camera at z = 5";

    camera.rotation = {0, 180, 0};
    EXPECT_NE(centreAfterDrawing(camera), kRed) << "turned round, the camera looks away from it";

    // A positive turn about y swings the view from -z towards -x: a square at
    // x = -2 is atan(2 / 5) = 21.8 degrees that way.
    camera.rotation = {0, 21.8f, 0};
    EXPECT_EQ(centreAfterDrawing(camera, -2.0f), kRed);
    camera.rotation = {0, -21.8f, 0};
    EXPECT_NE(centreAfterDrawing(camera, -2.0f), kRed);
    EXPECT_EQ(centreAfterDrawing(camera, 2.0f), kRed);
}

TEST_F(CameraKit, AboveTheCentreIsUp) {
    PathCamera camera("eye");
    camera.position = {0, 0, 5};
    // A square moved up by one unit leaves the centre; y up means it is drawn in the upper half.
    ASSERT_NE(centreAfterDrawing(camera, 0.0f, 1.0f), kRed);
    EXPECT_EQ(backBuffer().at(kWidth / 2, kHeight / 4), kRed);
    EXPECT_NE(backBuffer().at(kWidth / 2, kHeight * 3 / 4), kRed);
}

}  // namespace
