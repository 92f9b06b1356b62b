// Wheeled bodies far from every point of interest cast their suspension rays less often:
// they must still drive as near ones do and notice when their ground goes away.
#include "PhysicsFixture.h"

#include <vector>

namespace lj::test {
namespace {

struct Cart {
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
    Transform& transform() const { return body->transform(); }
    bool allGrounded() const {
        for (WheelCollider* w : wheels)
            if (!w->isGrounded()) return false;
        return true;
    }
};

class FarWheelTest : public PhysicsTest {
protected:
    // A 1.2 t car body on four wheels, driven by setting the rear wheels' torque.
    Cart cart(const Vector3& pos) {
        ConstructionBatch batch;
        auto& root = GameObject::Create("Cart");
        root.transform().setPosition(pos);
        Cart c;
        c.body = &root.AddComponent<Rigidbody>();
        c.body->setMass(1200.f);
        auto& box = GameObject::Create("Box", &root.transform());
        box.transform().setLocalPosition({0.f, 0.9f, 0.f});
        box.AddComponent<BoxCollider>().size = {1.8f, 1.f, 4.2f};
        const Vector3 at[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f}, {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
        for (const Vector3& p : at) {
            auto& wo = GameObject::Create("Wheel", &root.transform());
            wo.transform().setLocalPosition(p);
            auto& w = wo.AddComponent<WheelCollider>();
            w.radius = 0.32f;
            w.suspensionDistance = 0.25f;
            w.suspensionSpring = {30000.f, 3500.f};
            c.wheels.push_back(&w);
        }
        return c;
    }
    // A static plane of `half` metres either side of x = 0 from z0 to z1, rising from y0 to y1.
    GameObject& slab(float z0, float z1, float y0, float y1, float half = 1000.f) {
        auto& g = GameObject::Create("Slab");
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-half, y0, z0}, {half, y0, z0}, {half, y1, z1}, {-half, y1, z1}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        auto& c = g.AddComponent<MeshCollider>();
        c.mesh = mesh;
        c.sharedMaterial = hardGround();
        return g;
    }
    // Steps with the point of interest given before each step, as a driven vehicle does.
    void stepsNear(int n, const Vector3& focus, const std::vector<Cart*>& driven = {}, float torque = 0.f) {
        for (int i = 0; i < n; ++i) {
            for (Cart* c : driven) c->wheels[2]->motorTorque = c->wheels[3]->motorTorque = torque;
            Physics::keepDetailNear(focus);
            steps(1);
        }
    }
};

// Two identical carts drive over flat ground, up a ramp and onto a plateau, one near
// the point of interest and one far from it: the far one keeps pace and height.
TEST_F(FarWheelTest, FarCartDrivesAsTheNearOneDoes) {
    ground();
    slab(20.f, 40.f, 0.f, 1.5f);
    slab(40.f, 400.f, 1.5f, 1.5f);
    Cart near = cart({0.f, 0.3f, 0.f});
    Cart far = cart({400.f, 0.3f, 0.f});
    const Vector3 focus{0.f, 0.f, 0.f};
    ASSERT_GT(Vector3::Distance(far.transform().position(), focus), Physics::kDefaultFarDistance);
    stepsNear(50, focus);
    float maxGap = 0.f;
    for (int i = 0; i < 500; ++i) {
        stepsNear(1, focus, {&near, &far}, 400.f);
        Vector3 a = near.transform().position(), b = far.transform().position();
        maxGap = std::max({maxGap, std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
        ASSERT_GT(Vector3::Dot(far.transform().up(), Vector3::up()), 0.98f) << "step " << i;
    }
    EXPECT_GT(far.transform().position().z, 60.f);  // over the ramp and on the plateau
    EXPECT_NEAR(far.transform().position().y, near.transform().position().y, 0.02f);
    EXPECT_LT(maxGap, 0.1f);
    EXPECT_NEAR(far.body->velocity().z, near.body->velocity().z, 0.02f * near.body->velocity().z);
    EXPECT_NEAR(far.transform().position().x, 400.f, 0.05f);
    EXPECT_TRUE(far.allGrounded());
}

// Two carts stand on a slab whose ground then goes down or away, one near the point of
// interest and one far from it: the far one falls with the near one instead of riding,
// for a few steps, the plane its last ray found.
TEST_F(FarWheelTest, FarCartFollowsItsGroundWhenItMovesOrGoes) {
    struct Case {
        const char* name;
        bool remove;
        float drop;  // how far the carts' ground goes down
    };
    const Case cases[] = {{"slab removed", true, 1.f}, {"slab lowered", false, 0.5f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine::instance().reset();
        ground();
        GameObject& s = slab(-50.f, 50.f, 1.f, 1.f, 300.f);
        Cart near = cart({-200.f, 1.3f, 0.f});
        Cart far = cart({200.f, 1.3f, 0.f});
        const Vector3 focus = near.transform().position();
        // Not a whole number of far casts: the change comes between two of them.
        stepsNear(101, focus);
        ASSERT_TRUE(far.allGrounded());
        float before = far.transform().position().y;
        if (k.remove) Destroy(&s);
        else s.transform().setPosition({0.f, -0.5f, 0.f});
        float maxGap = 0.f;
        for (int i = 0; i < 100; ++i) {
            stepsNear(1, focus);
            maxGap = std::max(maxGap, std::fabs(far.transform().position().y - near.transform().position().y));
        }
        EXPECT_LT(maxGap, 0.02f);
        EXPECT_NEAR(far.transform().position().y, before - k.drop, 0.03f);
        EXPECT_TRUE(far.allGrounded());
        EXPECT_GT(Vector3::Dot(far.transform().up(), Vector3::up()), 0.999f);
    }
}

TEST_F(FarWheelTest, FarDistanceRefusesNonsense) {
    LogCapture cap;
    for (float bad : {std::nanf(""), 0.f, -5.f}) Physics::setFarDistance(bad);
    EXPECT_EQ(cap.count(LogLevel::Warning), 3);
    EXPECT_EQ(Physics::farDistance(), Physics::kDefaultFarDistance);
    Physics::setFarDistance(40.f);
    EXPECT_EQ(Physics::farDistance(), 40.f);
    Engine::instance().reset();
    EXPECT_EQ(Physics::farDistance(), Physics::kDefaultFarDistance);
}

}  // namespace
}  // namespace lj::test
