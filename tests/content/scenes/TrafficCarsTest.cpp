// The traffic car templates on the real Bullet world: each one is a car the traffic's
// brain can drive (or, for a two-wheeler, move by its velocity), whose lamps, paint and
// engine voice follow what it does.
#include "content/scenes/Looks.h"
#include "content/scenes/TrafficCars.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "world/CarEngineSound.h"
#include "world/CarLamps.h"
#include "world/CarLivery.h"
#include "world/CarMove.h"
#include "world/CarWheels.h"
#include "world/Ciclo.h"

#include <gtest/gtest.h>

#include <set>

using namespace lj;
using namespace lj::content;

namespace {

const std::vector<TrafficCarTemplate>& templates() {
    static const std::vector<TrafficCarTemplate> t = trafficCarTemplates();
    return t;
}

void flatRoad() {
    auto mesh = std::make_shared<CollisionMesh>();
    const float h = 1500.f;
    mesh->vertices = {{-h, 0.f, -h}, {-h, 0.f, h}, {h, 0.f, h}, {h, 0.f, -h}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    GameObject& g = GameObject::Create("Road");
    auto& mc = g.AddComponent<MeshCollider>();
    mc.mesh = mesh;
    mc.sharedMaterial = hardGround();
}

size_t wheelCount(const GameObject& car) { return car.GetComponentsInChildren<WheelCollider>().size(); }

// The rear lamps' look: braking, or not.
bool brakeLit(const GameObject& car) {
    const auto* lamps = car.GetComponent<CarLamps>();
    return lamps->rearLamps.at(0)->sharedMaterial() == lamps->rearBrake;
}

float speedOf(const GameObject& car) { return car.GetComponent<Rigidbody>()->velocity().magnitude(); }
bool upright(const GameObject& car) { return Vector3::Dot(car.transform().up(), Vector3::up()) > 0.97f; }

TEST(TrafficCarTemplates, TwentyLabelledPoolsRoomyEnoughForSeventyCars) {
    const auto& all = templates();
    ASSERT_EQ(all.size(), 20u);
    int total = 0;
    std::set<std::string> kinds;
    for (size_t i = 0; i < all.size(); ++i) {
        const TrafficCarTemplate& t = all[i];
        EXPECT_EQ(t.label, "Car" + std::to_string(i + 1));
        EXPECT_EQ(t.prefab.name, t.label);
        EXPECT_TRUE(t.prefab);
        EXPECT_GE(t.maxItems, 3) << t.label;
        EXPECT_GE(t.preAllocate, 1) << t.label;
        EXPECT_LE(t.preAllocate, 2) << t.label;  // made one per frame: a few at most
        total += t.maxItems;
        kinds.insert(trafficCarKind(t.label));
    }
    EXPECT_GE(total, 85);
    EXPECT_EQ(kinds.size(), all.size());  // each its own kind of vehicle
    EXPECT_EQ(trafficCarKind("Car99"), "");
}

class TrafficCar : public test::EngineTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        flatRoad();
    }
    const TrafficCarTemplate& tpl() const { return templates()[GetParam()]; }
    GameObject& spawn(const Vector3& at = {0.f, 0.05f, 0.f}) {
        GameObject* car = Instantiate(tpl().prefab, at, Quaternion::identity());
        EXPECT_NE(car, nullptr);
        return *car;
    }
    static void step() { Engine::instance().frame(0.02f); }
};

TEST_P(TrafficCar, IsACarTheTrafficCanDrive) {
    GameObject& car = spawn();
    EXPECT_EQ(car.tag(), "Car");
    auto* rb = car.GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_GT(rb->mass(), 100.f);
    auto* bc = car.GetComponent<BoxCollider>();
    ASSERT_NE(bc, nullptr);
    // Its z size is the length, the rays' origin just ahead of the nose at 1 m height.
    EXPECT_GT(bc->size.z, bc->size.x);
    EXPECT_GT(bc->center.y + bc->size.y * 0.5f, 1.05f);
    EXPECT_LT(bc->center.y - bc->size.y * 0.5f, 0.9f);
    EXPECT_NEAR(bc->center.z, 0.f, 1e-4f);
    auto* cw = car.GetComponent<CarWheels>();
    ASSERT_NE(cw, nullptr);
    ASSERT_NE(car.GetComponent<CarMove>(), nullptr);
    const size_t wheels = wheelCount(car);
    const bool bike = wheels < 3;
    EXPECT_EQ(cw->WheelColliders.size(), wheels);
    EXPECT_EQ(cw->tireMeshes.size(), wheels);
    EXPECT_EQ(bike, rb->freezeRotation());
    if (!bike) {
        EXPECT_GE(wheels, 4u);
    }
    // Front wheels first, then the rear ones.
    for (size_t i = 1; i < cw->WheelColliders.size(); ++i)
        EXPECT_GE(cw->WheelColliders[i - 1]->transform().localPosition().z, cw->WheelColliders[i]->transform().localPosition().z - 1e-4f);
    EXPECT_GT(cw->WheelColliders.front()->transform().localPosition().z, 0.f);
    EXPECT_LT(cw->WheelColliders.back()->transform().localPosition().z, 0.f);
    ASSERT_NE(car.GetComponent<CarLamps>(), nullptr);
    ASSERT_NE(car.GetComponent<CarLivery>(), nullptr);
    auto* es = car.GetComponent<CarEngineSound>();
    ASSERT_NE(es, nullptr);
    ASSERT_TRUE(es->source);
    EXPECT_TRUE(es->source->clip);
    EXPECT_FLOAT_EQ(es->source->spatialBlend, 1.f);
}

// Full throttle as the brain gives it reaches the spawner's cruise speeds and the car
// stays on its wheels; the lamps stay dark while it gains speed, light when it brakes and
// go dark again back at cruise; the engine's pitch has risen with the speed.
TEST_P(TrafficCar, ReachesCruiseUprightWithLampsThatFollowItsSpeed) {
    GameObject& car = spawn();
    GameObject& ear = GameObject::Create("Telinga", &car.transform());
    ear.AddComponent<AudioListener>();
    auto* rb = car.GetComponent<Rigidbody>();
    auto* cm = car.GetComponent<CarMove>();
    auto* es = car.GetComponent<CarEngineSound>();
    const bool bike = wheelCount(car) < 3;
    for (int i = 0; i < 25; ++i) step();  // settle on the springs
    EXPECT_TRUE(brakeLit(car));           // standing: the brake is held
    const float idle = es->source->pitch;
    // The brain drives a car with Move(1, 0, 0, 0) and a two-wheeler by its velocity.
    const float cruise = 17.f;
    auto drive = [&](float target) {
        if (bike) {
            const Vector3 v = rb->velocity();
            const float along = std::min(target, Vector3::Dot(v, car.transform().forward()) + 4.f * 0.02f);
            const Vector3 f = car.transform().forward() * along;
            rb->setVelocity({f.x, v.y, f.z});
        } else {
            cm->Move(1.f, 0.f, 0.f, 0.f);
            // The brain's speed limit.
            if (rb->velocity().magnitude() > target) rb->setVelocity(rb->velocity().normalized() * target);
        }
        step();
    };
    int steps = 0;
    bool darkWhileGaining = true;
    while (speedOf(car) < 15.f && steps < 750) {
        drive(cruise);
        if (speedOf(car) > 3.f && brakeLit(car)) darkWhileGaining = false;
        ++steps;
    }
    EXPECT_LT(steps, 750) << "only " << speedOf(car) << " m/s after 15 s";
    EXPECT_TRUE(darkWhileGaining);
    // The tyres roll with their wheels.
    auto* cw = car.GetComponent<CarWheels>();
    for (int i = 0; i < 100; ++i) drive(cruise);
    const Quaternion tyreBefore = cw->tireMeshes.back()->transform().rotation();
    drive(cruise);
    EXPECT_GT(Quaternion::Angle(tyreBefore, cw->tireMeshes.back()->transform().rotation()), 10.f);
    for (size_t i = 0; i < cw->WheelColliders.size(); ++i) {
        Vector3 p;
        Quaternion q;
        cw->WheelColliders[i]->GetWorldPose(p, q);
        EXPECT_LT(Vector3::Distance(cw->tireMeshes[i]->transform().position(), p), 0.05f) << i;
    }
    EXPECT_TRUE(upright(car));
    EXPECT_FALSE(brakeLit(car));
    EXPECT_GT(es->source->pitch, idle + 0.1f);
    EXPECT_TRUE(es->source->isPlaying());
    // Slowing down, as the brain does for a car ahead.
    for (int i = 0; i < 15; ++i) {
        if (bike) rb->setVelocity(rb->velocity() * 0.96f);
        else {
            cm->Move(0.f, -1.f, 0.f, 0.f);
            if (rb->velocity().magnitude() > 8.f) rb->setVelocity(rb->velocity() * 0.96f);
        }
        step();
    }
    EXPECT_TRUE(brakeLit(car));
    for (int i = 0; i < 250; ++i) drive(cruise);
    EXPECT_FALSE(brakeLit(car));
    EXPECT_TRUE(upright(car));
    EXPECT_NEAR(car.transform().position().x, 0.f, 3.f);  // it went straight
    EXPECT_GT(car.transform().position().z, 100.f);
    for (WheelCollider* w : car.GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(w->isGrounded());
}

// A two-wheeler is turned by the brain (only its heading) and pushed by its velocity:
// over a bend it keeps upright and its tyres stay on the road.
TEST(TrafficCarTwoWheelers, TurnedAndPushedTheyKeepUpright) {
    int bikes = 0;
    for (const TrafficCarTemplate& t : templates()) {
        Engine::instance().reset();
        flatRoad();
        GameObject& car = *Instantiate(t.prefab, {0.f, 0.05f, 0.f}, Quaternion::identity());
        if (wheelCount(car) >= 3) continue;
        SCOPED_TRACE(t.label);
        ++bikes;
        auto* rb = car.GetComponent<Rigidbody>();
        for (int i = 0; i < 25; ++i) Engine::instance().frame(0.02f);
        for (int i = 0; i < 500; ++i) {
            Quaternion q = car.transform().rotation();
            const Quaternion want = Quaternion::Euler(0.f, i < 250 ? 90.f : 0.f, 0.f);
            const Quaternion blend = Quaternion::Lerp(q, want, 4.f * 0.02f);
            // Only the heading is taken, as the brain does.
            q.y = blend.y;
            q.w = blend.w;
            car.transform().setRotation(q);
            const Vector3 f = car.transform().forward() * 16.f;
            rb->setVelocity({f.x, rb->velocity().y, f.z});
            Engine::instance().frame(0.02f);
            ASSERT_TRUE(upright(car)) << "step " << i;
        }
        EXPECT_GT(Vector3::Distance(car.transform().position(), Vector3::zero()), 100.f);
        EXPECT_GT(car.transform().position().y, -0.2f);
        for (WheelCollider* w : car.GetComponentsInChildren<WheelCollider>()) EXPECT_TRUE(w->isGrounded());
    }
    EXPECT_GE(bikes, 2);
    Engine::instance().reset();
}

// Copies share one mesh per part, their paint comes from the shared palette, and a car
// is modest in triangles.
TEST_P(TrafficCar, CopiesShareMeshesAndPaintFromThePalette) {
    std::vector<GameObject*> cars;
    for (int i = 0; i < 6; ++i) cars.push_back(&spawn({static_cast<float>(i) * 20.f, 0.05f, 0.f}));
    step();
    auto filters = [](const GameObject* g) { return g->GetComponentsInChildren<MeshFilter>(); };
    const auto first = filters(cars[0]);
    int triangles = 0;
    std::set<const Mesh*> distinct;
    for (const MeshFilter* f : first) {
        triangles += f->sharedMesh->triangleCount();
        distinct.insert(f->sharedMesh.get());
    }
    EXPECT_GE(triangles, 100);
    EXPECT_LE(triangles, 2500);
    EXPECT_LE(distinct.size(), 6u);  // paint, trim, glass, two lamps, one tyre
    std::set<int> colours;
    for (GameObject* c : cars) {
        const auto fs = filters(c);
        ASSERT_EQ(fs.size(), first.size());
        for (size_t i = 0; i < fs.size(); ++i) EXPECT_EQ(fs[i]->sharedMesh, first[i]->sharedMesh);
        const auto* livery = c->GetComponent<CarLivery>();
        ASSERT_GE(livery->current(), 0);
        colours.insert(livery->current());
        EXPECT_EQ(livery->painted.at(0)->sharedMaterial(), livery->palette.at(static_cast<size_t>(livery->current())));
    }
    EXPECT_GT(colours.size(), 1u);
    // A car that goes back to its pool and comes out again may wear another colour, from
    // the same palette.
    cars[0]->SetActive(false);
    cars[0]->SetActive(true);
    const auto* livery = cars[0]->GetComponent<CarLivery>();
    EXPECT_EQ(livery->painted.at(0)->sharedMaterial(), livery->palette.at(static_cast<size_t>(livery->current())));
}

// The buses of the traffic are modelled bodies that fill their footprint: as long and
// wide as their collider, no higher, and shaped like buses, their windscreen's top lying
// behind its foot (a box would have its roof as far forward as its bumper).
class TrafficBus : public test::EngineTest {};

TEST_F(TrafficBus, BodiesFillTheirFootprintWithABusesShape) {
    for (const char* label : {"Car17", "Car18"}) {
        const TrafficCarTemplate* t = nullptr;
        for (const TrafficCarTemplate& c : templates())
            if (c.label == label) t = &c;
        ASSERT_NE(t, nullptr) << label;
        GameObject* car = Instantiate(t->prefab, Vector3::zero(), Quaternion::identity());
        ASSERT_NE(car, nullptr);
        const BoxCollider* bc = car->GetComponent<BoxCollider>();
        const MeshFilter* body = nullptr;
        for (const MeshFilter* f : car->GetComponentsInChildren<MeshFilter>())
            if (f->gameObject().name() == "Badan") body = f;
        ASSERT_TRUE(bc && body && body->sharedMesh) << label;
        const Bounds b = body->sharedMesh->bounds();
        EXPECT_NEAR(b.size().z, bc->size.z, 0.25f) << label;
        EXPECT_NEAR(b.size().x, bc->size.x, 0.1f) << label;
        EXPECT_LE(b.max().y, bc->center.y + bc->size.y * 0.5f + 0.05f) << label;
        float noseLow = -1e9f, noseHigh = -1e9f;
        const float top = b.max().y;
        for (const Vector3& v : body->sharedMesh->vertices) {
            if (v.y < top - 0.5f * b.size().y) noseLow = std::max(noseLow, v.z);
            if (v.y > top - 0.05f) noseHigh = std::max(noseHigh, v.z);
        }
        EXPECT_LT(noseHigh, noseLow - 0.05f) << label << ": the roof ends behind the nose";
        Destroy(car);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, TrafficCar, ::testing::Range<size_t>(0, 20),
                         [](const ::testing::TestParamInfo<size_t>& p) { return templates()[p.param].label; });

class TrafficCarParts : public test::EngineTest {};

TEST_F(TrafficCarParts, HeadLampsFollowTheClockAndTailLampsGlowAtNight) {
    test::TempDir dir;
    ASSERT_TRUE(PersistentStore::Open(dir.path()));
    flatRoad();
    GameObject* car = Instantiate(templates()[0].prefab, {0.f, 0.05f, 0.f}, Quaternion::identity());
    auto* lamps = car->GetComponent<CarLamps>();
    auto* cm = car->GetComponent<CarMove>();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            cm->Move(1.f, 0.f, 0.f, 0.f);
            Engine::instance().frame(0.02f);
        }
    };
    // No clock: the daylight of a scene without one.
    frames(150);
    EXPECT_EQ(lamps->headLamps.at(0)->sharedMaterial(), lamps->headOff);
    EXPECT_EQ(lamps->rearLamps.at(0)->sharedMaterial(), lamps->rearOff);
    // A first trip's clock starts at midnight; stopped, it keeps the hour the case puts.
    Ciclo& clock = GameObject::Create("Ciclo").AddComponent<Ciclo>();
    clock.VelocidadeDoRelogio = 0.f;
    frames(2);
    EXPECT_EQ(lamps->headLamps.at(0)->sharedMaterial(), lamps->headOn);
    EXPECT_EQ(lamps->rearLamps.at(0)->sharedMaterial(), lamps->rearTail);
    EXPECT_GT(lamps->rearBrake->GetColor("_EmissionColor").r, lamps->rearTail->GetColor("_EmissionColor").r);
    struct Case {
        int hour;
        bool lit;
    };
    for (const Case& c : {Case{12, false}, Case{18, true}, Case{5, true}, Case{6, false}, Case{22, true}}) {
        clock.HoraAtual = c.hour;
        frames(2);
        EXPECT_EQ(lamps->headLamps.at(0)->sharedMaterial(), c.lit ? lamps->headOn : lamps->headOff) << c.hour;
        EXPECT_EQ(lamps->rearLamps.at(0)->sharedMaterial(), c.lit ? lamps->rearTail : lamps->rearOff) << c.hour;
    }
    // The clock gone (the trip over), the lamps go out with it.
    clock.gameObject().SetActive(false);
    frames(2);
    EXPECT_EQ(lamps->headLamps.at(0)->sharedMaterial(), lamps->headOff);
    PersistentStore::Close();
}

// Seventy cars round the listener: only the nearest few engines play, none far away,
// and the choice follows the listener.
TEST_F(TrafficCarParts, OnlyTheNearestEnginesPlay) {
    GameObject& ear = GameObject::Create("Telinga");
    ear.AddComponent<AudioListener>();
    std::vector<GameObject*> cars;
    for (int i = 0; i < 70; ++i) {
        const float d = 8.f + 4.f * static_cast<float>(i);  // 8 m .. 284 m
        const float a = static_cast<float>(i) * 0.9f;
        GameObject* c = Instantiate(templates()[static_cast<size_t>(i) % 20].prefab,
                                    {d * std::sin(a), 0.5f, d * std::cos(a)}, Quaternion::identity());
        c->GetComponent<Rigidbody>()->setIsKinematic(true);
        cars.push_back(c);
    }
    auto playing = [&] {
        std::vector<size_t> out;
        for (size_t i = 0; i < cars.size(); ++i)
            if (cars[i]->GetComponent<CarEngineSound>()->source->isPlaying()) out.push_back(i);
        return out;
    };
    Engine::instance().frame(1.f / 60.f);
    const int most = CarEngineSound::maxPlaying;
    EXPECT_EQ(CarEngineSound::playingCount(), most);
    std::vector<size_t> expected;
    for (size_t i = 0; i < static_cast<size_t>(most); ++i) expected.push_back(i);
    EXPECT_EQ(playing(), expected);
    // The listener goes out to the far cars, beyond any that is within 60 m of it.
    ear.transform().setPosition({0.f, 0.f, 2000.f});
    Engine::instance().frame(1.f / 60.f);
    EXPECT_TRUE(playing().empty());
    // Beside car 40: it plays, with the others near it, and quieter the farther they are.
    ear.transform().setPosition(cars[40]->transform().position());
    Engine::instance().frame(1.f / 60.f);
    const auto now = playing();
    ASSERT_FALSE(now.empty());
    EXPECT_LE(static_cast<int>(now.size()), most);
    EXPECT_NE(std::find(now.begin(), now.end(), 40u), now.end());
    for (size_t i : now)
        EXPECT_LT(Vector3::Distance(cars[i]->transform().position(), ear.transform().position()), 60.f);
    // Cars leaving the traffic give their voices back.
    for (GameObject* c : cars) c->SetActive(false);
    EXPECT_EQ(CarEngineSound::playingCount(), 0);
    Engine::instance().frame(1.f / 60.f);
    for (const AudioSource* s : {cars[40]->GetComponent<CarEngineSound>()->source.get()}) EXPECT_FALSE(s->isPlaying());
}

}  // namespace
