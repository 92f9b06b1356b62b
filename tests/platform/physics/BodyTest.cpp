// Rigid bodies: compound ownership, kinematic following, teleports, resets, bad input.
#include "PhysicsFixture.h"

#include <cmath>
#include <future>
#include <vector>

namespace lj::test {
namespace {

class BodyTest : public PhysicsTest {
protected:
    // Makes a 100 kg cube with sides of 1 at the given place. Tests that measure free motion turn
    // gravity off so that nothing but their own input moves it.
    GameObject& body(const Vector3& pos, bool gravity = true) {
        auto& g = GameObject::Create("Body");
        g.transform().setPosition(pos);
        auto& rb = g.AddComponent<Rigidbody>();
        rb.setMass(100.f);
        rb.setUseGravity(gravity);
        g.AddComponent<BoxCollider>().size = {1.f, 1.f, 1.f};
        return g;
    }
};

TEST_F(BodyTest, FallsAndRestsOnTheGround) {
    ground();
    auto& g = body({0.f, 3.f, 0.f});
    steps(150);
    // The cube's centre rests half a side above the ground, hence 0.5.
    EXPECT_NEAR(g.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(g.GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
}

TEST_F(BodyTest, ChildCollidersFormOneBodyWithTheNearestRigidbody) {
    auto& root = GameObject::Create("Root");
    root.AddComponent<Rigidbody>();
    auto& a = GameObject::Create("A", &root.transform());
    a.transform().setLocalPosition({0.f, 0.f, 2.f});
    auto& ca = a.AddComponent<BoxCollider>();
    auto& inner = GameObject::Create("Inner", &root.transform());
    auto& innerBody = inner.AddComponent<Rigidbody>();
    auto& b = GameObject::Create("B", &inner.transform());
    auto& cb = b.AddComponent<SphereCollider>();
    auto& loose = box({10.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, "Loose");
    // A collider belongs to the closest body at or above it: A has only Root above it, B meets
    // Inner first, and the loose box has none.
    EXPECT_EQ(ca.attachedRigidbody(), root.GetComponent<Rigidbody>());
    EXPECT_EQ(cb.attachedRigidbody(), &innerBody);
    EXPECT_EQ(loose.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    // The centre of mass of the one collider of Root lies at that collider.
    EXPECT_NEAR(root.GetComponent<Rigidbody>()->centerOfMass().z, 2.f, 1e-4f);
    // A centre set by hand replaces the one worked out from the colliders. Root stands unturned at
    // the origin, so the local and world values agree.
    root.GetComponent<Rigidbody>()->setCenterOfMass({0.f, -1.f, 0.5f});
    EXPECT_NEAR(root.GetComponent<Rigidbody>()->centerOfMass().y, -1.f, 1e-5f);
    EXPECT_NEAR(root.GetComponent<Rigidbody>()->worldCenterOfMass().z, 0.5f, 1e-5f);
    // Without its own body, B joins Root's.
    Destroy(&innerBody);
    // Ownership is asked again only after a step, once the destruction of the inner body has been
    // carried through.
    steps(1);
    EXPECT_EQ(cb.attachedRigidbody(), root.GetComponent<Rigidbody>());
}

TEST_F(BodyTest, KinematicChildFollowsItsMovingParent) {
    auto& ferry = GameObject::Create("Kapal");
    auto& bus = GameObject::Create("Bus", &ferry.transform());
    bus.transform().setLocalPosition({0.f, 2.f, 0.f});
    bus.AddComponent<Rigidbody>().setIsKinematic(true);
    bus.AddComponent<BoxCollider>().size = {2.f, 2.f, 6.f};
    for (int i = 1; i <= 50; ++i) {
        // Only the parent is moved, by 0.2 a step, so after 50 steps the child must stand at z =
        // 10 without having been moved itself.
        ferry.transform().setPosition({0.f, 0.f, 0.2f * static_cast<float>(i)});
        steps(1);
    }
    EXPECT_NEAR(bus.transform().position().z, 10.f, 1e-4f);
    RaycastHit hit;
    // The box is 6 long around z = 10 and covers 7 to 13, so 12.5 is inside. Its centre is at y =
    // 2 with a half height of 1, which puts the top at 3.
    ASSERT_TRUE(Physics::Raycast({0.f, 10.f, 12.5f}, Vector3::down(), hit, 20.f));
    EXPECT_EQ(hit.gameObject(), &bus);
    EXPECT_NEAR(hit.point.y, 3.f, 0.01f);
    // At the start the box covered z from -3 to 3. A ray at 2 that finds nothing shows that the
    // physics shape left with the object.
    EXPECT_FALSE(Physics::Raycast({0.f, 10.f, 2.f}, Vector3::down(), 20.f));
    // Released (non-kinematic, unparented), it falls onto the ground under it.
    ground(0.f);
    // Keeps the world position while leaving the parent, so the fall starts from where the bus was
    // carried, and z must still be 10 at the end.
    bus.transform().SetParent(nullptr, true);
    bus.GetComponent<Rigidbody>()->setIsKinematic(false);
    steps(100);
    EXPECT_NEAR(bus.transform().position().y, 1.f, 0.05f);
    EXPECT_NEAR(bus.transform().position().z, 10.f, 0.05f);
}

TEST_F(BodyTest, ColliderPutUnderABodyJoinsItInsteadOfShovingIt) {
    ground();
    auto& bus = body({0.f, 0.5f, 0.f});
    bus.GetComponent<BoxCollider>()->size = {2.f, 1.f, 6.f};
    bus.GetComponent<BoxCollider>()->refresh();
    // Placed clear of the bus, it has no body of its own and does not touch the bus while that
    // settles.
    auto& passenger = box({5.f, 0.5f, 0.f}, {0.4f, 0.8f, 0.4f}, "Penumpang");
    steps(50);
    Vector3 before = bus.transform().position();
    passenger.transform().SetParent(&bus.transform(), true);
    // This spot is inside the bus's own box. Were the passenger still a separate solid, the
    // overlap would push the bus away; as part of the same body it must not.
    passenger.transform().setLocalPosition({0.f, 0.2f, 1.f});
    steps(50);
    EXPECT_EQ(passenger.GetComponent<BoxCollider>()->attachedRigidbody(), bus.GetComponent<Rigidbody>());
    EXPECT_LT(Vector3::Distance(before, bus.transform().position()), 0.05f);
}

TEST_F(BodyTest, PartMovingAgainstItsBodyCarriesItsShape) {
    auto& root = GameObject::Create("Bus");
    root.AddComponent<Rigidbody>().setIsKinematic(true);
    root.AddComponent<BoxCollider>().size = {2.f, 2.f, 6.f};
    auto& door = GameObject::Create("Door", &root.transform());
    door.transform().setLocalPosition({1.2f, 0.f, 2.f});
    door.AddComponent<BoxCollider>().size = {0.1f, 2.f, 1.f};
    steps(2);
    RaycastHit hit;
    // The door's outer face is at x = 1.25 and the bus side at 1, so a ray from the right meets
    // the door first.
    ASSERT_TRUE(Physics::Raycast({5.f, 0.f, 2.f}, Vector3::left(), hit, 10.f));
    EXPECT_EQ(hit.gameObject(), &door);
    door.transform().setLocalPosition({1.2f, 0.f, 4.f});  // slides open
    steps(1);
    // The door now covers z from 3.5 to 4.5, past the end of the bus at 3. The ray at 2 must reach
    // the bus itself, and the one at 4 can only meet the door.
    ASSERT_TRUE(Physics::Raycast({5.f, 0.f, 2.f}, Vector3::left(), hit, 10.f));
    EXPECT_EQ(hit.gameObject(), &root);
    ASSERT_TRUE(Physics::Raycast({5.f, 0.f, 4.f}, Vector3::left(), hit, 10.f));
    EXPECT_EQ(hit.gameObject(), &door);
}

TEST_F(BodyTest, TeleportKeepsVelocityAndResetStopsIt) {
    auto& g = body({0.f, 0.f, 0.f}, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->setVelocity({0.f, 0.f, 5.f});
    rb->setAngularVelocity({0.f, 1.f, 0.f});
    steps(10);
    // Ten steps at 5 per second cover 1 unit, so a step is 0.02 s.
    EXPECT_NEAR(g.transform().position().z, 1.f, 0.01f);
    g.transform().setPosition({100.f, 0.f, 0.f});
    steps(10);
    EXPECT_NEAR(g.transform().position().x, 100.f, 1e-3f);
    // The move put z back to 0, and the next ten steps bring it to 1 again, which shows the
    // velocity survived the teleport.
    EXPECT_NEAR(g.transform().position().z, 1.f, 0.01f);
    rb->setVelocity(Vector3::zero());
    rb->setAngularVelocity(Vector3::zero());
    Vector3 p = g.transform().position();
    Quaternion q = g.transform().rotation();
    steps(10);
    EXPECT_LT(Vector3::Distance(p, g.transform().position()), 1e-4f);
    EXPECT_LT(Quaternion::Angle(q, g.transform().rotation()), 0.01f);
}

TEST_F(BodyTest, FrozenRotationDoesNotTurn) {
    auto& g = body({0.f, 0.f, 0.f}, false);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->setFreezeRotation(true);
    steps(1);
    // The impulse gives 500 / 100 = 5 units per second, or 2 units in 20 steps. The point lies off
    // the centre, so without the freeze the body would spin as well.
    rb->AddForceAtPosition({0.f, 0.f, 500.f}, {0.5f, 0.5f, 0.f}, ForceMode::Impulse);
    steps(20);
    EXPECT_GT(g.transform().position().z, 1.f);
    EXPECT_LT(Quaternion::Angle(Quaternion::identity(), g.transform().rotation()), 0.01f);
}

TEST_F(BodyTest, AbsurdStateIsResetWithAWarning) {
    auto& g = body({0.f, 0.f, 0.f}, false);
    steps(2);
    LogCapture cap;
    g.transform().setPosition({1e9f, 0.f, 0.f});
    steps(2);
    // The body stood still at the origin before, so ending within 1 of it means the absurd
    // position was given up. Two steps must log one warning, not one each.
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
    EXPECT_LT(g.transform().position().magnitude(), 1.f);
    auto* rb = g.GetComponent<Rigidbody>();
    rb->setVelocity({std::nanf(""), 0.f, 0.f});
    rb->AddForce({0.f, std::numeric_limits<float>::infinity(), 0.f});
    // The count includes the earlier warning: one for the position, one for the NaN velocity and
    // one for the infinite force. Both setters complain at once, before a step runs.
    EXPECT_EQ(cap.count(LogLevel::Warning), 3);
    steps(2);
    EXPECT_TRUE(std::isfinite(g.transform().position().x));
    EXPECT_LT(rb->velocity().magnitude(), 1e-3f);
}

TEST_F(BodyTest, BadMeshIsRefusedWithAWarning) {
    LogCapture cap;
    auto& g = GameObject::Create("Road");
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 7 points past the three vertices.
    mesh->indices = {0, 1, 7};
    g.AddComponent<MeshCollider>().mesh = mesh;
    steps(1);
    EXPECT_EQ(cap.count("mesh index"), 1);
    // The point 0.2, 0.2 lies inside the triangle the vertices would form, so a miss means no part
    // of the mesh was taken in.
    EXPECT_FALSE(Physics::Raycast({0.2f, 1.f, 0.2f}, Vector3::down(), 5.f));
}

// A mesh whose tree was built ahead (on another thread, as a chunk's are) meets every
// ray exactly as one the world builds for itself; bad triangles are refused the same way,
// and triangles changed after the tree was built are not met through a stale tree.
TEST_F(BodyTest, MeshPreparedOnAnotherThreadMeetsTheSameRays) {
    auto hills = [] {
        auto m = std::make_shared<CollisionMesh>();
        constexpr int n = 40;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                m->vertices.push_back({i * 5.f - 100.f, std::sin(i * 0.7f) * 3.f + std::cos(j * 0.4f) * 2.f, j * 5.f - 100.f});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // A row holds n + 1 = 41 vertices, so b is the vertex one row on from a. For i =
                // 2, j = 1, a is 43 and b is 84; the two triangles share the edge from a to b + 1.
                const uint32_t a = static_cast<uint32_t>(j * (n + 1) + i), b = a + n + 1;
                m->indices.insert(m->indices.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        return m;
    };
    auto rays = [&](std::shared_ptr<CollisionMesh> mesh) {
        auto& g = GameObject::Create("Hills");
        g.AddComponent<MeshCollider>().mesh = std::move(mesh);
        steps(1);
        std::vector<RaycastHit> hits;
        for (float x = -97.f; x < 100.f; x += 13.3f)
            for (float z = -97.f; z < 100.f; z += 11.1f) {
                RaycastHit h;
                // The heights stay within 5 of zero, so a ray from 20 drops at most 25 and drifts
                // at most 2.5 sideways. The grid ends short of the mesh's edge, so each ray must
                // hit.
                EXPECT_TRUE(Physics::Raycast({x, 20.f, z}, Vector3(0.1f, -1.f, 0.05f).normalized(), h, 50.f));
                hits.push_back(h);
            }
        // Clears the mesh before the next call, so the two runs do not meet each other's hills.
        // The hits outlive the object they name; the caller may read only their points and
        // normals.
        Destroy(&g);
        steps(1);
        return hits;
    };
    const std::vector<RaycastHit> built = rays(hills());
    auto prepared = hills();
    // Waiting here makes the tree complete before this thread uses the mesh.
    std::async(std::launch::async, [&] { EXPECT_TRUE(prepared->Prepare()); }).wait();
    EXPECT_TRUE(prepared->prepared());
    const std::vector<RaycastHit> ahead = rays(prepared);
    ASSERT_EQ(ahead.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i) {
        // Compared exactly, without a tolerance: both trees hold the same triangles, so the
        // results must match to the last bit.
        EXPECT_EQ(ahead[i].point, built[i].point) << i;
        EXPECT_EQ(ahead[i].normal, built[i].normal) << i;
    }
    // A copy shares no tree with the mesh it came from.
    EXPECT_FALSE(CollisionMesh(*prepared).prepared());

    LogCapture cap;
    auto bad = std::make_shared<CollisionMesh>();
    bad->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    bad->indices = {0, 1, 7};
    EXPECT_FALSE(bad->Prepare());
    auto& g = GameObject::Create("Road");
    g.AddComponent<MeshCollider>().mesh = bad;
    steps(1);
    // The bad index was met twice, by the early preparation and by the collider, yet it is
    // reported once.
    EXPECT_EQ(cap.count("mesh index"), 1);
    EXPECT_FALSE(Physics::Raycast({0.2f, 1.f, 0.2f}, Vector3::down(), 5.f));

    auto moved = hills();
    ASSERT_TRUE(moved->Prepare());
    for (Vector3& v : moved->vertices) v.y += 10.f;
    // Growing the capacity makes the vector move its storage, so the address the tree was built on
    // no longer holds the vertices.
    moved->vertices.reserve(moved->vertices.capacity() * 2);  // the tree's copy of the triangles' place is stale now
    auto& h = GameObject::Create("Raised");
    h.AddComponent<MeshCollider>().mesh = moved;
    steps(1);
    EXPECT_EQ(cap.count("changed after its tree was built"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 50.f, 0.f}, Vector3::down(), hit, 100.f));
    // At the origin the hills are about 2.7 high, and raised about 12.7. A hit above 5 therefore
    // comes from the changed vertices and not from the old tree.
    EXPECT_GT(hit.point.y, 5.f);
}

}  // namespace
}  // namespace lj::test
