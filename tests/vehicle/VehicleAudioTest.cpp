// The vehicle's sounds and brake lamps: the simulated gearbox behind the engine sound,
// idling, shifting, the tyre skid, impacts, the handbrake's lamps and hiss, and the
// steering-wheel model.
#include "platform/audio/Audio.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/render/Renderer.h"
#include "support/AudioListen.h"
#include "trip/GameManager.h"
#include "vehicle/VehicleManager.h"

#include <cmath>

namespace lj::test {
namespace {

// Exercises VehicleManager's sound and lamp rules, first as plain function calls and then on a
// simulated bus. The gearbox and skid tables need no scene. The VehicleAudioTest cases step a bus
// on the ground and read what the manager wrote to the audio sources, its own state and the
// steering-wheel object. HandbrakeTest builds on that fixture with lamps and a loopback audio
// device, which the test renders itself so that audio time moves along with the physics steps.
TEST(SimulatedGearbox, GearAndTargetEngineSpeedByWheelSpeed) {
    VehicleManager vm;  // the defaults: idle 600, up at 5000, down to 2500, ratio 16, 5 gears
    struct Case {
        float wheelsRpm;
        int gear;
        float rpm;
    };
    // Wheel rpm times 16 plus the idle 600 gives the first-gear engine speed, and each upshift
    // takes off 2500, the gap between 5000 and 2500. At 276 that is 5016, past 5000, so gear 2 at
    // 2516; at 500 it goes 8600, 6100, 3600 and stops in gear 3. At 1000 four upshifts leave 6600,
    // over the limit, because gear 5 is the last. A speed of 0.5 is still gear 0, and -50 gives
    // gear -1 with the rpm taken from its size: 600 + 800.
    const Case cases[] = {
        {0.f, 0, 600.f},       {0.5f, 0, 608.f},   {200.f, 1, 3800.f}, {274.f, 1, 4984.f},
        {276.f, 2, 2516.f},    {500.f, 3, 3600.f}, {1000.f, 5, 6600.f}, {-50.f, -1, 1400.f},
        {1.0e12f, 5, 0.f},  // far beyond the top gear: still the top gear, no overflow
    };
    for (const Case& c : cases) {
        const auto g = vm.ChooseGear(c.wheelsRpm);
        EXPECT_EQ(g.gear, c.gear) << c.wheelsRpm << " rpm";
        // An expected rpm of 0 marks a row where only the gear is compared.
        if (c.rpm > 0.f) {
            EXPECT_NEAR(g.rpm, c.rpm, 0.5f) << c.wheelsRpm << " rpm";
        }
    }
}

// With the default limits the share runs from 0 at a slip of 2 to 1 at 7, so 4.5, halfway, gives
// 0.5, and 20 is held at 1. Ground of hardness None counts like Hard; only Soft silences the tyre.
TEST(SimulatedGearbox, SkidSharesSumOverTyresOnHardGround) {
    VehicleManager::Wheels w;
    struct Case {
        float slip;
        GroundHardness ground;
        float share;
    };
    const Case cases[] = {{0.f, GroundHardness::Hard, 0.f},  {2.f, GroundHardness::Hard, 0.f},
                          {4.5f, GroundHardness::Hard, 0.5f}, {7.f, GroundHardness::Hard, 1.f},
                          {20.f, GroundHardness::Hard, 1.f},  {20.f, GroundHardness::None, 1.f},
                          {20.f, GroundHardness::Soft, 0.f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(VehicleManager::SkidShare(w, c.slip, c.ground), c.share) << c.slip;
    // Equal limits leave no range to divide by, and the share must then be 0 even though the slip
    // of 10 is far above both.
    w.skidMinSlip = w.skidMaxSlip = 3.f;
    EXPECT_FLOAT_EQ(VehicleManager::SkidShare(w, 10.f, GroundHardness::Hard), 0.f);
}

// The manager sits on the bus's own object, while the engine source is a child that is handed to
// it explicitly.
class VehicleAudioTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ground();
        v = &bus();
        vm = &v->gameObject().AddComponent<VehicleManager>();
        auto& e = GameObject::Create("Mesin", &v->transform());
        engineSrc = &e.AddComponent<AudioSource>();
        engineSrc->clip = AudioClip::Create("engine", sine(100.0, 0.5), 1, kRate);
        vm->engine.audioSource = engineSrc;
    }
    VehiclePhysics* v = nullptr;
    VehicleManager* vm = nullptr;
    AudioSource* engineSrc = nullptr;
};

TEST_F(VehicleAudioTest, StandingStillIdles) {
    drive(*v, 150, 0.f, 0.f, 0.f, 0.f);
    EXPECT_EQ(vm->simulatedGear(), 0);
    EXPECT_NEAR(vm->simulatedEngineRpm(), 600.f, 5.f);
    EXPECT_TRUE(engineSrc->isPlaying());
    EXPECT_TRUE(engineSrc->loop);
    EXPECT_NEAR(engineSrc->pitch, 0.25f, 0.005f);
    EXPECT_NEAR(engineSrc->volume, 0.4f, 0.01f);
}

// Tells the direction of a shift by comparing the gear with that of the step before, then reads
// the damping the shift left behind: 5 going up, 6 going down.
TEST_F(VehicleAudioTest, ShiftsUpWithTheSlowerSmoothingAndDownWithTheFaster) {
    int last = 0, top = 0;
    bool sawUp = false, sawDown = false;
    float lastPitch = 0.f;
    for (int i = 0; i < 900; ++i) {  // 18 s of full throttle, then braking
        const bool braking = i >= 600;
        drive(*v, 1, 0.f, braking ? 0.f : 1.f, braking ? 1.f : 0.f, 0.f);
        const int g = vm->simulatedGear();
        // Pulling away from gear 0 to 1 is not counted as an upshift; likewise the check below
        // leaves out dropping to 0.
        if (g > last && last >= 1) {
            EXPECT_FLOAT_EQ(vm->m_engineRpmDamp, 5.f);
            sawUp = true;
        }
        if (g < last && g >= 1) {
            EXPECT_FLOAT_EQ(vm->m_engineRpmDamp, 6.f);
            sawDown = true;
        }
        top = std::max(top, g);
        last = g;
        if (i == 100) lastPitch = engineSrc->pitch;
    }
    EXPECT_GE(top, 2);
    EXPECT_TRUE(sawUp);
    EXPECT_TRUE(sawDown);
    EXPECT_GT(lastPitch, 0.25f);  // the engine note rose from idle under way
}

// The simulated engine speed is exactly 0 here, not the idle 600 that a standing bus with driven
// wheels shows.
TEST_F(VehicleAudioTest, WithoutDrivenWheelsThereIsNoEngineSound) {
    for (auto& w : v->wheels) w.drive = false;
    drive(*v, 100, 0.f, 1.f, 0.f, 0.f);
    EXPECT_FALSE(engineSrc->isPlaying());
    EXPECT_EQ(vm->simulatedEngineRpm(), 0.f);
    EXPECT_EQ(vm->simulatedGear(), 0);
}

TEST_F(VehicleAudioTest, FullSkidClampsToTheLoudestLowestSqueal) {
    auto& s = GameObject::Create("Ban", &v->transform()).AddComponent<AudioSource>();
    s.clip = AudioClip::Create("skid", sine(700.0, 0.5), 1, kRate);
    vm->wheels.skidAudioSource = s;
    steps(5);
    EXPECT_TRUE(s.isPlaying());  // runs silent while nothing slips
    EXPECT_FLOAT_EQ(s.volume, 0.f);
    EXPECT_FLOAT_EQ(s.pitch, 0.9f);
    // With a change rate of 0 the ratio set by hand survives the next step; otherwise it would
    // start moving back towards the 0 of tyres that do not slip.
    vm->skidRatioChangeRate = 0.f;  // hold the sum of two tyres at full skid
    vm->m_skidRatio = 2.f;
    steps(1);
    EXPECT_FLOAT_EQ(s.volume, 0.75f);
    EXPECT_FLOAT_EQ(s.pitch, 0.8f);
}

TEST_F(VehicleAudioTest, ImpactsBySpeedAndClip) {
    auto hard = AudioClip::Create("hard", sine(200.0, 0.4), 1, kRate);
    auto soft = AudioClip::Create("soft", sine(300.0, 0.4), 1, kRate);
    // Collects the live one-shot sources under the vehicle. The index checks below rely on the
    // newest ones coming last.
    auto shots = [&] {
        std::vector<AudioSource*> out;
        for (AudioSource* a : v->gameObject().GetComponentsInChildren<AudioSource>())
            if (a->gameObject().name() == "One shot audio" && !a->gameObject().destroyed()) out.push_back(a);
        return out;
    };
    // A fixed seed makes the random volumes and pitches the same on each run.
    Random::InitState(7);
    vm->DoImpactAudio({{0.f, 1.f, 5.f}, {0.f, 0.f, 10.f}, true});  // no clips: nothing
    EXPECT_TRUE(shots().empty());
    vm->impacts.hardImpactAudioClip = hard;
    // The clip is already set, so the silence comes from the speed alone: 0.1 itself is still too
    // slow.
    for (float speed : {0.f, 0.05f, 0.1f}) vm->DoImpactAudio({{}, {speed, 0.f, 0.f}, true});
    EXPECT_TRUE(shots().empty());
    for (int i = 0; i < 20; ++i) vm->DoImpactAudio({{0.f, 1.f, 5.f}, {0.f, 0.f, i % 2 ? 10.f : 30.f}, false});
    auto s = shots();
    ASSERT_EQ(s.size(), 20u);
    for (AudioSource* a : s) {
        EXPECT_EQ(a->clip, hard);  // only a hard clip: every impact uses it
        EXPECT_GE(a->volume, 0.8f - 1e-5f);
        EXPECT_LE(a->volume, 1.2f + 1e-5f);
        EXPECT_GE(a->pitch, 0.4f - 1e-5f);
        EXPECT_LE(a->pitch, 0.8f + 1e-5f);
        EXPECT_FLOAT_EQ(a->spatialBlend, 1.f);
        EXPECT_FLOAT_EQ(a->dopplerLevel, 0.f);
    }
    // Placed at the impact point in the world, gone after the clip at its pitch.
    const Vector3 at = v->transform().TransformPoint({0.f, 1.f, 5.f});
    EXPECT_LT((s[0]->transform().position() - at).magnitude(), 1e-3f);
    vm->impacts.softImpactAudioClip = soft;
    vm->DoImpactAudio({{}, {0.f, 0.f, 10.f}, false});
    vm->DoImpactAudio({{}, {0.f, 0.f, 10.f}, true});
    s = shots();
    ASSERT_EQ(s.size(), 22u);
    EXPECT_EQ(s[20]->clip, soft);
    EXPECT_EQ(s[21]->clip, hard);
    // The clip lasts 0.4 s and the lowest pitch is 0.4, so the slowest shot takes 1.0 s; 0.1 s is
    // added as margin.
    advance(0.4f / 0.4f + 0.1f, 0.02f);
    EXPECT_TRUE(shots().empty());
}

TEST_F(VehicleAudioTest, SteeringWheelModelTurnsWithTheWheels) {
    auto& wheel = GameObject::Create("Setir", &v->transform());
    wheel.transform().setLocalEulerAngles({55.f, 0.f, 0.f});
    vm->steeringWheel = wheel;
    drive(*v, 150, 1.f, 0.f, 0.f, 0.f);
    // The wheel model can only be judged at full lock, so the test stops here if the steering has
    // not got there.
    ASSERT_NEAR(v->steerAngle(), v->maxSteerAngle(), 0.5f);
    const Vector3 e = wheel.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 55.f, 0.01f);
    EXPECT_NEAR(e.z, 360.f - 210.f, 2.f);  // full lock: 210 degrees the other way
}

class HandbrakeTest : public VehicleAudioTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioDevice::openLoopback(kRate, 2));
        VehicleAudioTest::SetUp();
        mati = std::make_shared<Material>("Standard", "LampuMati");
        merah = std::make_shared<Material>("Standard", "LampuMerah");
        vm->LampuMati = mati;
        vm->LampuMerah = merah;
        auto lamp = [this](const char* name) {
            auto& r = GameObject::Create(name, &v->transform()).AddComponent<MeshRenderer>();
            r.setSharedMaterial(mati);
            return &r;
        };
        vm->LampuBelakang = lamp("LampuBelakang");
        vm->LampuBelakangG = lamp("LampuBelakangG");
        auto& light = GameObject::Create("LampuNyalaBelakang", &v->transform());
        light.SetActive(false);
        vm->LampuNyalaBelakang = light;
        auto& t = GameObject::Create("Rem", &v->transform());
        brake = &t.AddComponent<AudioSource>();
        vm->audioClipTemplate = brake;
        vm->soundRem = AudioClip::Create("rem", sine(400.0, 2.0), 1, kRate);
    }
    // Takes the scene down while the audio device is still open, the reverse of SetUp.
    void TearDown() override {
        VehicleAudioTest::TearDown();
        AudioDevice::close();
    }
    // Sets the handbrake before each step, then renders a fiftieth of a second of audio, the
    // length of one 0.02 s step.
    void hold(float handbrake, int n) {
        for (int i = 0; i < n; ++i) {
            v->setHandbrakeInput(handbrake);
            steps(1);
            AudioDevice::render(kRate / 50);
        }
    }
    Material* look() const { return vm->LampuBelakang->sharedMaterial().get(); }
    std::shared_ptr<Material> mati, merah;
    AudioSource* brake = nullptr;
};

TEST_F(HandbrakeTest, LampsGlowWhileAppliedAndTheHissPlaysOnApplyAndOnRelease) {
    hold(0.f, 5);
    EXPECT_EQ(brake->activeOneShots(), 0);
    EXPECT_EQ(look(), mati.get());
    hold(1.f, 5);
    // The hiss clip lasts 2 s and the holds up to the last count cover well under that, so the
    // counts add up: 1 after applying, 2 after releasing.
    EXPECT_EQ(brake->activeOneShots(), 1);
    EXPECT_EQ(look(), merah.get());
    EXPECT_EQ(vm->LampuBelakangG->sharedMaterial(), merah);
    EXPECT_TRUE(vm->LampuNyalaBelakang->activeSelf());
    hold(0.1f, 5);  // exactly at the threshold: released for the hiss, lamps left as they are
    EXPECT_EQ(brake->activeOneShots(), 2);
    EXPECT_EQ(look(), merah.get());
    // Going from 0.1 to 0 is no second release, so no hiss is added, but now the lamps do go out.
    hold(0.f, 5);
    EXPECT_EQ(brake->activeOneShots(), 2);
    EXPECT_EQ(look(), mati.get());
    EXPECT_FALSE(vm->LampuNyalaBelakang->activeSelf());
    // With the head lamps on, the released lamps are the red tail lights.
    GameManager::LampuOn = true;
    hold(0.f, 2);
    EXPECT_EQ(look(), merah.get());
    EXPECT_TRUE(vm->LampuNyalaBelakang->activeSelf());
}

}  // namespace
}  // namespace lj::test
