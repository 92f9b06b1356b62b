// Ray and sphere casts: what they report, masks, triggers, ignored bodies, bad input.
#include "PhysicsFixture.h"

#include <algorithm>
#include <vector>

namespace lj::test {
namespace {

class CastTest : public PhysicsTest {};

TEST_F(CastTest, RayReportsPointDistanceNormalAndObject) {
    auto& wall = box({0.f, 0.f, 10.f}, {4.f, 4.f, 1.f}, "Wall");
    wall.setTag("Car");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, {0.f, 0.f, 2.f}, hit, 20.f));
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_EQ(hit.gameObject(), &wall);
    EXPECT_TRUE(hit.collider->CompareTag("Car"));
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), hit, 9.f));
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::back(), hit, 50.f));
}

TEST_F(CastTest, MasksTriggersAndIgnoredBodies) {
    auto& a = box({0.f, 0.f, 5.f}, {4.f, 4.f, 1.f}, "IgnoreMe");
    a.setLayer(Layers::IgnoreRaycast);
    auto& t = box({0.f, 0.f, 10.f}, {4.f, 4.f, 1.f}, "Volume");
    t.GetComponent<BoxCollider>()->isTrigger = true;
    auto& car = GameObject::Create("Car");
    car.transform().setPosition({0.f, 0.f, 15.f});
    auto& rb = car.AddComponent<Rigidbody>();
    rb.setIsKinematic(true);
    auto& part = GameObject::Create("Rear", &car.transform());
    part.AddComponent<BoxCollider>().size = {4.f, 4.f, 1.f};
    box({0.f, 0.f, 20.f}, {4.f, 4.f, 1.f}, "Back");

    struct Case {
        CastOptions opt;
        const char* expected;
    };
    CastOptions all;
    all.layerMask = Layers::All;
    CastOptions noTrig;
    noTrig.hitTriggers = false;
    CastOptions skipCar = noTrig;
    skipCar.ignore = &rb;
    const Case cases[] = {{{}, "Volume"}, {all, "IgnoreMe"}, {noTrig, "Rear"}, {skipCar, "Back"}};
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), hit, 50.f, c.opt)) << c.expected;
        EXPECT_EQ(hit.gameObject()->name(), c.expected);
        if (std::string(c.expected) == "Rear") {
            EXPECT_EQ(hit.rigidbody, &rb);
            EXPECT_EQ(hit.transform(), &car.transform());  // the body's root, where a car's tag is
        }
        RaycastHit sh;
        ASSERT_TRUE(Physics::SphereCast({0.f, 0.f, 0.f}, 0.5f, Vector3::forward(), sh, 50.f, c.opt)) << c.expected;
        EXPECT_EQ(sh.gameObject()->name(), c.expected);
        EXPECT_NEAR(sh.distance, hit.distance - 0.5f, 0.05f);
    }
}

// Most of a row of posts leaves at once, as a chunk's do when it unloads, then a few more
// one by one: the rays meet exactly the posts that stay, and a post moved after the others
// left is met where it now stands.
TEST_F(CastTest, CollidersThatStayAreMetAfterMostOthersLeave) {
    constexpr int kPosts = 60;
    std::vector<GameObject*> posts;
    for (int i = 0; i < kPosts; ++i) posts.push_back(&box({3.f * static_cast<float>(i), 0.f, 10.f}, {1.f, 4.f, 1.f}));
    steps(1);
    auto stays = [](int i) { return i % 5 == 0 || i == kPosts - 1; };
    for (int i = 0; i < kPosts; ++i)
        if (!stays(i)) Destroy(posts[static_cast<size_t>(i)]);
    steps(1);
    for (int i : {5, 10}) Destroy(posts[static_cast<size_t>(i)]);
    steps(1);
    for (int i = 0; i < kPosts; ++i) {
        SCOPED_TRACE(i);
        const bool there = stays(i) && i != 5 && i != 10;
        EXPECT_EQ(Physics::Raycast({3.f * static_cast<float>(i), 0.f, 0.f}, Vector3::forward(), 20.f), there);
    }
    posts.back()->transform().setPosition({-30.f, 0.f, 10.f});
    steps(1);
    EXPECT_TRUE(Physics::Raycast({-30.f, 0.f, 0.f}, Vector3::forward(), 20.f));
    EXPECT_FALSE(Physics::Raycast({3.f * static_cast<float>(kPosts - 1), 0.f, 0.f}, Vector3::forward(), 20.f));
}

// A chunk's thousands of solids leaving at once leave Bullet a share a step, but no cast
// meets one from the frame they left; a solid switched off and on again is met again.
TEST_F(CastTest, SolidsThatLeftAreMissedAtOnceAndLeaveTheWorldAShareAStep) {
    constexpr int kPosts = 2500;
    std::vector<GameObject*> posts;
    for (int i = 0; i < kPosts; ++i) posts.push_back(&box({2.f * static_cast<float>(i), 0.f, 10.f}, {1.f, 4.f, 1.f}));
    steps(1);
    ASSERT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), 20.f));
    for (int i = 1; i < kPosts; ++i) Destroy(posts[static_cast<size_t>(i)]);
    posts.front()->SetActive(false);
    frames(1, 0.f);  // the end of a frame without a step: gone from the game, not from Bullet
    EXPECT_EQ(Physics::collidersLeaving(), static_cast<size_t>(kPosts));
    for (int i : {0, 1, kPosts / 2, kPosts - 1}) {
        SCOPED_TRACE(i);
        const Vector3 at{2.f * static_cast<float>(i), 0.f, 0.f};
        EXPECT_FALSE(Physics::Raycast(at, Vector3::forward(), 20.f));
        RaycastHit hit;
        EXPECT_FALSE(Physics::SphereCast(at, 0.3f, Vector3::forward(), hit, 20.f));
    }
    posts.front()->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), 20.f));
    size_t left = Physics::collidersLeaving();
    for (int k = 0; k < 3; ++k) {
        steps(1);
        const size_t now = Physics::collidersLeaving();
        EXPECT_EQ(left - now, std::min(left, Physics::kLeavingPerStep));
        left = now;
    }
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), 20.f));
    EXPECT_FALSE(Physics::Raycast({2.f, 0.f, 0.f}, Vector3::forward(), 20.f));
}

TEST_F(CastTest, SphereCastStartingInsideAColliderPassesThroughIt) {
    box({0.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, "Around");
    box({0.f, 0.f, 10.f}, {4.f, 4.f, 1.f}, "Ahead");
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.f, 0.f, 0.f}, 0.3f, Vector3::forward(), hit, 30.f));
    EXPECT_EQ(hit.gameObject()->name(), "Ahead");
    EXPECT_NEAR(hit.distance, 9.2f, 0.05f);
}

TEST_F(CastTest, BadInputIsRefusedWithOneWarning) {
    box({0.f, 0.f, 10.f}, {4.f, 4.f, 1.f}, "Wall");
    LogCapture cap;
    RaycastHit hit;
    float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, {nan, 0.f, 1.f}, hit, 20.f));
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::zero(), hit, 20.f));
    EXPECT_FALSE(Physics::SphereCast({nan, 0.f, 0.f}, 0.5f, Vector3::forward(), hit, 20.f));
    EXPECT_FALSE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), hit, nan));
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
    // Infinite length is capped and still finds the wall.
    EXPECT_TRUE(Physics::Raycast({0.f, 0.f, 0.f}, Vector3::forward(), hit, std::numeric_limits<float>::infinity()));
}

}  // namespace
}  // namespace lj::test
