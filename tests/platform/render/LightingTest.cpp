#include "RenderFixture.h"

#include "platform/render/Mesh.h"

namespace lj::test {

// A box lit from one side shows a bright face on that side and a dim one on the other.
TEST_F(RenderTest, LitBoxIsBrightOnItsSunSide) {
    RenderSettings::ambientSkyColor = Color(0.1f, 0.1f, 0.1f);
    RenderSettings::ambientGroundColor = Color(0.1f, 0.1f, 0.1f);
    // Looking at a box corner-on from the front: its -X face on the left, +Z... the camera
    // sits on -Z, so the left half of the picture is the box's -X face turned toward us.
    camera({0.f, 0.f, -6.f}, Vector3::zero());
    GameObject& box = object(MeshBuilder::Box({2.f, 2.f, 2.f}), lit(Color::white()), Vector3::zero());
    box.transform().setEulerAngles({0.f, 45.f, 0.f});
    // Sunlight travelling toward +X: it lights faces that look toward -X (the left side).
    sun({0.f, 90.f, 0.f});
    Pixels p = renderFrame();
    Color left = p.mean(kW / 2 - 12, kH / 2), right = p.mean(kW / 2 + 12, kH / 2);
    EXPECT_GT(luminance(left), 0.45f);
    EXPECT_LT(luminance(right), 0.2f);
    EXPECT_GT(luminance(left), luminance(right) + 0.3f);
    // Around the box, the background.
    EXPECT_LT(luminance(p.mean(4, 4)), 0.02f);
}

}  // namespace lj::test
