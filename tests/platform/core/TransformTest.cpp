/*
 * Checks the arithmetic and the tree of transforms: local against world poses, reparenting, child
 * order and turning. Poses are set on a parent or child and read back through the other, so a
 * stale or wrongly combined pose shows up as a wrong coordinate. The expected numbers rest on z as
 * forward and on a positive yaw turning forward towards +x.
 */
#include "support/Support.h"

using namespace lj;
using lj::test::EngineTest;

namespace {

void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

using TransformTest = EngineTest;

TEST_F(TransformTest, ChildPoseFollowsParentAndPointsTransformBothWays) {
    auto& bus = GameObject::Create("bus");
    auto& door = GameObject::Create("door", &bus.transform());
    door.transform().setLocalPosition({1.2f, 0.5f, 4.f});
    bus.transform().setPosition({100, 0, 50});
    bus.transform().setRotation(Quaternion::Euler(0, 90, 0));
    // A yaw of 90 sends local z to +x and local x to -z, so the offset (1.2, 0.5, 4) gives (100 +
    // 4, 0.5, 50 - 1.2).
    expectNear(door.transform().position(), {104.f, 0.5f, 48.8f});
    expectNear(door.transform().forward(), Vector3::right());
    expectNear(bus.transform().InverseTransformPoint(door.transform().position()), {1.2f, 0.5f, 4.f});
    bus.transform().setLocalScale({2, 2, 2});
    // A point takes scale, turn and position: 2 units along -z from z = 50 gives 48. A direction
    // takes the turn alone and keeps its length.
    expectNear(bus.transform().TransformPoint({1, 0, 0}), {100, 0, 48});
    expectNear(bus.transform().TransformDirection({1, 0, 0}), {0, 0, -1});
    // The distance is not scaled: x grows by 10, not 20.
    bus.transform().Translate({0, 0, 10});  // along its own forward
    expectNear(bus.transform().position(), {110, 0, 50});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto& ferry = GameObject::Create("ferry");
    ferry.transform().setPosition({10, 0, 0});
    ferry.transform().setRotation(Quaternion::Euler(0, 180, 0));
    auto& bus = GameObject::Create("bus");
    bus.transform().setPosition({12, 1, 3});
    bus.transform().SetParent(&ferry.transform(), true);
    expectNear(bus.transform().position(), {12, 1, 3});
    // The world offset is (2, 1, 3); a half turn negates x and z.
    expectNear(bus.transform().localPosition(), {-2, 1, -3});
    ferry.transform().setPosition({20, 0, 0});  // the ferry moves, the bus rides along
    expectNear(bus.transform().position(), {22, 1, 3});
    // With false the local numbers are kept and now read as world ones, so the bus jumps.
    bus.transform().SetParent(nullptr, false);
    expectNear(bus.transform().position(), {-2, 1, -3});
    EXPECT_EQ(ferry.transform().childCount(), 0);
}

TEST_F(TransformTest, HierarchyOrderAndBadRequests) {
    auto& group = GameObject::Create("Teleport");
    std::vector<GameObject*> pts;
    for (int i = 0; i < 3; ++i) pts.push_back(&GameObject::Create("p" + std::to_string(i), &group.transform()));
    auto& deep = GameObject::Create("deep", &pts[1]->transform());
    EXPECT_EQ(group.transform().GetChild(1), &pts[1]->transform());
    EXPECT_EQ(group.transform().Find("p1/deep"), &deep.transform());
    auto order = group.transform().descendants();
    // The list starts with the group itself: Teleport, p0, p1, deep, p2. The assertion stops the
    // test before the indexing below could run past a shorter list.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[2], &pts[1]->transform());
    EXPECT_EQ(order[3], &deep.transform());  // depth first
    pts[2]->transform().SetSiblingIndex(0);
    EXPECT_EQ(group.transform().GetChild(0), &pts[2]->transform());

    LogCapture cap;
    EXPECT_EQ(group.transform().GetChild(7), nullptr);
    EXPECT_EQ(group.transform().GetChild(-1), nullptr);
    group.transform().SetParent(&deep.transform());  // a cycle: refused
    EXPECT_EQ(group.transform().parent(), nullptr);
    // One warning for each index out of range, 7 and -1; the refused cycle logs the error.
    EXPECT_EQ(cap.count(LogLevel::Warning), 2);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
}

TEST_F(TransformTest, LookAtAndRotate) {
    auto& cam = GameObject::Create("cam");
    cam.transform().setPosition({0, 10, -10});
    cam.transform().LookAt(Vector3{0, 0, 0});
    // From (0, 10, -10) to the origin is (0, -10, 10), which normalizes to the direction of (0,
    // -1, 1).
    expectNear(cam.transform().forward(), Vector3(0, -1, 1).normalized());
    auto& wheel = GameObject::Create("wheel");
    wheel.transform().Rotate({0, 30, 0});
    wheel.transform().Rotate({0, 30, 0});
    // Rotate adds to the present turn, 30 + 30; the wider tolerance allows for rounding in
    // degrees.
    EXPECT_NEAR(wheel.transform().eulerAngles().y, 60.f, 1e-3f);
    EXPECT_TRUE(wheel.transform().hasChanged);
}

}  // namespace
