// Places that sound, on the real Bullet world and OpenAL's loopback device: a town's sound
// on each entry of the bus, a parked car's radio only while the bus is near, a gate's beep
// for pedestrians; other vehicles cause nothing.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "support/AudioListen.h"
#include "world/AmbientSound.h"
#include "world/WaypointMover.h"

#include <memory>

namespace lj::test {
namespace {

class AmbientSoundTest : public LoopbackTest {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::instance().frame(1.f / 60.f);
    }
    void advance(float seconds) { Engine::instance().advance(seconds, 1.f / 60.f); }
    // A body of `tag` that slides along X at `speed`, without gravity.
    Rigidbody& mover(const char* tag, float x, float speed) {
        GameObject& g = GameObject::Create(tag);
        g.setTag(tag);
        g.transform().setPosition({x, 1.f, 0.f});
        g.AddComponent<BoxCollider>().size = {2.f, 2.f, 2.f};
        auto& rb = g.AddComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setVelocity({speed, 0.f, 0.f});
        return rb;
    }
    GameObject& volume(const char* name, const Vector3& size) {
        GameObject& g = GameObject::Create(name);
        g.transform().setPosition({0.f, 1.f, 0.f});
        auto& b = g.AddComponent<BoxCollider>();
        b.isTrigger = true;
        b.size = size;
        return g;
    }
    std::shared_ptr<AudioClip> tone(float seconds) { return AudioClip::Create("nada", sine(440.0, seconds, 0.3f), 1, kRate); }
};

TEST_F(AmbientSoundTest, ATownSoundsOnEveryEntryOfTheBusOverlappingAndNotForOtherCars) {
    GameObject& v = volume("SuaraKota", {2.f, 4.f, 10.f});
    auto& src = v.AddComponent<AudioSource>();
    src.playOnAwake = false;
    auto& k = v.AddComponent<SuaraKota>();
    // A steady level, so that two copies add up whatever their offset (two tones could cancel).
    k.sound = AudioClip::Create("rata", std::vector<float>(static_cast<size_t>(1.5 * kRate), 0.3f), 1, kRate);
    // A car first: nothing.
    mover("Car", -4.f, 20.f);
    EXPECT_LT(peak(listen(0.6).left), 0.01f);
    // The bus drives in, out and in again within a quarter of a second.
    Rigidbody& bus = mover("Player", -3.f, 40.f);
    Stereo first = listen(0.25);
    const float one = peak(first.slice(0.15, 0.25).left);
    EXPECT_GT(one, 0.1f);
    bus.transform().setPosition({-3.f, 1.f, 0.f});
    bus.setVelocity({40.f, 0.f, 0.f});
    Stereo both = listen(0.3);
    // Two one-shots at once: up to twice the level of one.
    EXPECT_GT(peak(both.slice(0.15, 0.3).left), 1.6f * one);
}

TEST_F(AmbientSoundTest, AParkedCarsRadioPlaysOnlyWhileTheBusIsNear) {
    GameObject& v = volume("Mobil parkir", {6.f, 4.f, 6.f});
    auto& src = v.AddComponent<AudioSource>();
    src.clip = tone(1.f);
    src.loop = true;
    src.playOnAwake = true;  // silent all the same until the bus comes
    auto& cs = v.AddComponent<ColliderSound>();
    frames(2);
    EXPECT_FALSE(src.isPlaying());
    mover("Car", -6.f, 10.f);
    advance(0.5f);
    EXPECT_FALSE(cs.isPlayerNearCar);
    EXPECT_FALSE(src.isPlaying());
    Rigidbody& bus = mover("Player", -6.f, 10.f);
    advance(0.5f);
    EXPECT_TRUE(cs.isPlayerNearCar);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_GT(rms(listen(0.2).left), 0.1);
    bus.setVelocity({0.f, 0.f, 0.f});
    bus.transform().setPosition({30.f, 1.f, 0.f});
    advance(0.2f);
    EXPECT_FALSE(cs.isPlayerNearCar);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AmbientSoundTest, AGateBeepsForPedestriansOnly) {
    GameObject& v = volume("Gerbang", {2.f, 4.f, 4.f});
    auto& src = v.AddComponent<AudioSource>();
    src.playOnAwake = false;
    auto& e = v.AddComponent<ezlink>();
    e.sound = tone(0.5f);
    mover("Player", -3.f, 30.f);
    EXPECT_LT(peak(listen(0.4).left), 0.01f);
    mover("People", -3.f, 30.f);
    EXPECT_GT(peak(listen(0.4).left), 0.1f);
}


// At a crossing the gate is a still volume and the people are moved by their path
// followers, not by physics: the gate carries a kinematic body so that the two meet.
TEST_F(AmbientSoundTest, ACrossingsGateBeepsAsAWalkerOnItsPathStepsThrough) {
    GameObject& v = volume("Gerbang", {1.f, 2.f, 3.f});
    v.AddComponent<Rigidbody>().setIsKinematic(true);
    auto& src = v.AddComponent<AudioSource>();
    src.playOnAwake = false;
    v.AddComponent<ezlink>().sound = tone(0.5f);
    auto& path = GameObject::Create("Jalur").AddComponent<WaypointsHolder>();
    path.CreateWaypoint({-4.f, 0.f, 0.f}, "Trotoar");
    path.CreateWaypoint({4.f, 0.f, 0.f}, "Seberang");
    auto& person = GameObject::Create("Orang");
    person.setTag("People");
    person.setLayer(Layers::IgnoreRaycast);
    person.transform().setPosition({-4.f, 0.f, 0.f});
    auto& cap = person.AddComponent<CapsuleCollider>();
    cap.isTrigger = true;
    cap.radius = 0.3f;
    cap.height = 1.7f;
    cap.center = {0.f, 0.85f, 0.f};
    auto& m = person.AddComponent<WaypointMover>();
    m.waypointsHolder = path;
    m.followingType = FollowType::Simple;
    m.movementSpeed = 8.f;
    EXPECT_LT(peak(listen(0.2).left), 0.01f) << "nothing while the walker is on its way";
    EXPECT_GT(peak(listen(0.5).left), 0.1f) << "the beep as it passes";
}

}  // namespace
}  // namespace lj::test
