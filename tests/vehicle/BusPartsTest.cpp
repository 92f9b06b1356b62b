// Small parts of a bus: the hold that keeps a freshly placed bus from falling through a
// world whose ground has not arrived, the release of the on-screen driving controls
// when their panel is hidden, and the gate that shows only the lit side's indicator.
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "vehicle/AxisRelease.h"
#include "vehicle/RetingSisi.h"
#include "vehicle/SetirFeed.h"
#include "vehicle/SpawnHold.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lj;

namespace {

class BusParts : public test::EngineTest {
protected:
    void step(int n = 1) { frames(n, 0.02f); }  // one physics step per frame

    // A box whose top face is at y = 0.
    GameObject& ground(const char* name, bool trigger) {
        auto& g = GameObject::Create(name);
        g.transform().setPosition({0.f, -1.f, 0.f});
        auto& c = g.AddComponent<BoxCollider>();
        c.size = {100.f, 2.f, 100.f};
        c.isTrigger = trigger;
        return g;
    }
    // A small bus-like body with its origin at the bottom of its box.
    GameObject& body(const Vector3& at) {
        auto& g = GameObject::Create("Bus");
        g.transform().setPosition(at);
        g.AddComponent<Rigidbody>();
        auto& c = g.AddComponent<BoxCollider>();
        c.size = {2.f, 1.f, 4.f};
        c.center = {0.f, 0.5f, 0.f};
        return g;
    }
};

TEST_F(BusParts, SpawnHoldKeepsTheBusWhereItIsPutUntilGroundIsUnderItThenStandsItThere) {
    // A trigger volume is not ground: the bus must not be set down on a sensor.
    ground("Sensor", true);
    GameObject& bus = body({0.f, 10.f, 0.f});
    auto& hold = bus.AddComponent<SpawnHold>();
    Rigidbody* rb = bus.GetComponent<Rigidbody>();
    step();  // it starts after the first physics step, having barely begun to fall
    const float heldAt = bus.transform().position().y;
    EXPECT_NEAR(heldAt, 10.f, 0.01f);
    step(30);
    EXPECT_TRUE(hold.holding());
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_NEAR(bus.transform().position().y, heldAt, 1e-4f);

    // Moved while held (a teleport): held at the new place, not pulled back.
    bus.transform().setPosition({5.f, 8.f, 0.f});
    step(10);
    EXPECT_TRUE(hold.holding());
    EXPECT_NEAR(bus.transform().position().x, 5.f, 1e-4f);
    EXPECT_NEAR(bus.transform().position().y, 8.f, 1e-4f);

    // The chunk arrives: the bus stands on it at rest and physics takes over.
    ground("Road", false);
    step(3);
    EXPECT_FALSE(hold.holding());
    EXPECT_FALSE(hold.enabled());
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_NEAR(bus.transform().position().x, 5.f, 1e-3f);
    EXPECT_NEAR(bus.transform().position().y, 0.f, 0.05f);
    step(50);
    EXPECT_NEAR(bus.transform().position().y, 0.f, 0.05f) << "it settles on the road, not through it";
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

TEST_F(BusParts, SpawnHoldOnAnObjectWithoutABodyStandsAside) {
    auto& g = GameObject::Create("Scenery");
    g.transform().setPosition({0.f, 10.f, 0.f});
    auto& hold = g.AddComponent<SpawnHold>();
    step(5);
    EXPECT_FALSE(hold.holding());
    EXPECT_FALSE(hold.enabled());
    EXPECT_NEAR(g.transform().position().y, 10.f, 1e-4f);
}

// Hiding a panel mid-press lets go of exactly the axes that panel drives.
TEST_F(BusParts, HidingAnOnScreenPanelMidPressReleasesItsAxes) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> add;
        bool releasesPedals;
    };
    const Case cases[] = {
        {"steering wheel", [](GameObject& g) { g.AddComponent<SetirFeed>(); }, false},
        {"button panel", [](GameObject& g) { g.AddComponent<AxisRelease>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::instance().reset();
        auto& panel = GameObject::Create("Panel");
        c.add(panel);
        step();
        TouchControlRig::SetAxis("Horizontal", 0.7f);
        VirtualInput::SetAxis("Vertical", -1.f);
        panel.SetActive(false);
        EXPECT_FLOAT_EQ(TouchControlRig::GetAxis("Horizontal"), 0.f);
        EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), c.releasesPedals ? 0.f : -1.f);
    }
}

TEST_F(BusParts, AnIndicatorSideShowsOnlyWhileItsBodiesWearTheLitLook) {
    auto off = std::make_shared<Material>("Unlit", "LampuMati");
    auto lit = std::make_shared<Material>("Unlit", "LampuKuning");
    auto& lamp = GameObject::Create("LampuRetingKiri");
    auto& r = lamp.AddComponent<MeshRenderer>();
    r.setSharedMaterial(off);
    auto& group = GameObject::Create("Reting kiri");
    auto& gate = GameObject::Create("Sisi", &group.transform());
    auto& sisi = group.AddComponent<RetingSisi>();
    sisi.body = r;
    sisi.lit = lit;
    sisi.gate = gate;

    step();
    EXPECT_FALSE(gate.activeSelf());
    r.setSharedMaterial(lit);
    step();
    EXPECT_TRUE(gate.activeSelf());
    r.setSharedMaterial(off);
    step();
    EXPECT_FALSE(gate.activeSelf());

    // The lamp body gone (a bus being replaced): the gate is left as it is, nothing breaks.
    r.setSharedMaterial(lit);
    step();
    Destroy(&lamp);
    step(3);
    EXPECT_TRUE(gate.activeSelf());
}

}  // namespace
