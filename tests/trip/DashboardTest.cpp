// The dashboard buttons on a trip: lamp looks and light sources, the indicators and
// hazard lights with their blinking icons, the strobe, the wipers, the screens and the
// door swings.
#include "TripFixture.h"

#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"

#include <cmath>

namespace lj::test {
namespace {

// Presses the dashboard operations on a started trip by calling the GameManager's methods
// directly, then reads the outcome from lamp materials, active flags, icon colours and the door
// leaf's rotation. SetUp replaces the vehicle's parts with bare objects that all start unlit or
// inactive, so a lit one must come from the press under test. Lamp changes are checked straight
// after the call, with no frame in between; blinking and door swings need the engine stepped
// first. The four materials are shared by the lamps and compared by address.
class DashboardTest : public TripTest {
public:
    // The match is exact, so an icon in the original or the active colour counts as not yellow.
    bool leftYellow() const { return gm->IndRetingKiri->color == gm->yellowColor; }
    bool rightYellow() const { return gm->IndRetingKanan->color == gm->yellowColor; }

protected:
    void SetUp() override {
        TripTest::SetUp();
        trip();
        startUp();
        // The parts the controller copied from the vehicle are given here directly.
        mati = std::make_shared<Material>("Standard", "LampuMati");
        kuning = std::make_shared<Material>("Standard", "LampuKuning");
        putih = std::make_shared<Material>("Standard", "LampuPutih");
        merah = std::make_shared<Material>("Standard", "LampuMerah");
        gm->LampuMati = mati;
        gm->LampuKuning = kuning;
        gm->LampuPutih = putih;
        gm->LampuMerah = merah;
        // Needs mati to exist already, since each lamp starts with it; a later comparison with
        // mati therefore means unlit again.
        auto lamp = [this](const char* name) -> Renderer* {
            auto& g = GameObject::Create(name);
            auto& r = g.AddComponent<MeshRenderer>();
            r.setSharedMaterial(mati);
            return &r;
        };
        // Starts switched off, so an active light afterwards shows that an operation turned it on.
        auto light = [](const char* name) -> GameObject* {
            auto& g = GameObject::Create(name);
            g.SetActive(false);
            return &g;
        };
        gm->LampuDepan = lamp("LampuDepan");
        gm->LampuBelakang = lamp("LampuBelakang");
        gm->LampuBelakangG = lamp("LampuBelakangG");
        gm->LampuRetingKiri = lamp("LampuRetingKiri");
        gm->LampuRetingKiriG = lamp("LampuRetingKiriG");
        gm->LampuRetingKanan = lamp("LampuRetingKanan");
        gm->LampuRetingKananG = lamp("LampuRetingKananG");
        gm->LampuNyalaDepan = light("LampuNyalaDepan");
        gm->LampuNyalaBelakang = light("LampuNyalaBelakang");
        gm->LampuJauh = light("LampuJauh");
        gm->Reting = light("Reting");
        auto& kanan = CreateWidget("IndRetingKanan", nullptr).AddComponent<Image>();
        // Starts idle, so rightYellow is false until something blinks the right icon.
        kanan.color = gm->originalColor;
        gm->IndRetingKanan = kanan;
        gm->IndLampu = CreateWidget("IndLampu", nullptr).AddComponent<Image>();
        gm->IndLampuJauh = CreateWidget("IndLampuJauh", nullptr).AddComponent<Image>();
    }
    // Gives the shared material's address, which tells the four looks apart even though they use
    // the same shader name.
    static Material* look(const Ref<Renderer>& r) { return r->sharedMaterial().get(); }
    // How often an icon turns yellow over `seconds` of frames.
    int flashes(bool (DashboardTest::*yellow)() const, float seconds) {
        // Counts changes from not yellow to yellow, not yellow frames. The colour at the call is
        // the starting state, so an icon that is already yellow adds nothing until it has gone
        // idle and come back.
        int n = 0;
        bool was = (this->*yellow)();
        for (float t = 0.f; t < seconds; t += 1.f / 120.f) {
            Engine::instance().frame(1.f / 120.f);
            const bool now = (this->*yellow)();
            if (now && !was) ++n;
            was = now;
        }
        return n;
    }
    // Held by the fixture for the whole test, so the addresses that look is compared with stay
    // valid.
    std::shared_ptr<Material> mati, kuning, putih, merah;
};

// The front lamp turns white and both rear sets turn red. The second press of the same button must
// undo it all, and LampuOn is read through the class because it is static.
TEST_F(DashboardTest, HeadLampsLightBothEndsAndTheSharedFlag) {
    gm->TombolLampuUtama();
    EXPECT_TRUE(GameManager::LampuOn);
    EXPECT_TRUE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    EXPECT_EQ(look(gm->LampuDepan), putih.get());
    EXPECT_EQ(look(gm->LampuBelakang), merah.get());
    EXPECT_EQ(look(gm->LampuBelakangG), merah.get());
    EXPECT_EQ(gm->IndLampu->color, gm->activeColor);
    gm->TombolLampuUtama();
    EXPECT_FALSE(GameManager::LampuOn);
    EXPECT_FALSE(gm->LampuNyalaDepan->activeSelf());
    EXPECT_EQ(look(gm->LampuDepan), mati.get());
    EXPECT_EQ(look(gm->LampuBelakangG), mati.get());
    EXPECT_EQ(gm->IndLampu->color, gm->originalColor);
}

TEST_F(DashboardTest, HighBeamReleaseFollowsTheHeadLamps) {
    // The pass without head lamps has to come first: the head lamp button is a toggle, and nothing
    // here switches it off again between passes.
    for (bool headLamps : {false, true}) {
        if (headLamps) gm->TombolLampuUtama();
        gm->TombolLampuJauh();
        EXPECT_TRUE(gm->LampuJauh->activeSelf());
        EXPECT_EQ(look(gm->LampuDepan), putih.get());
        EXPECT_EQ(gm->IndLampuJauh->color, gm->activeColor);
        gm->TombolLampuJauhMati();
        EXPECT_FALSE(gm->LampuJauh->activeSelf());
        EXPECT_EQ(gm->IndLampuJauh->color, gm->originalColor);
        // On release the front lamp goes back to what the head lamps call for: unlit in the first
        // pass, still white in the second.
        EXPECT_EQ(look(gm->LampuDepan), headLamps ? putih.get() : mati.get()) << "head lamps " << headLamps;
    }
}

TEST_F(DashboardTest, ReversingLampIsWhiteOnTheFirstSetOnly) {
    gm->TombolLampuMundur();
    EXPECT_EQ(look(gm->LampuBelakang), putih.get());
    EXPECT_EQ(look(gm->LampuBelakangG), mati.get());
    gm->TombolLampuMundurMati();
    EXPECT_EQ(look(gm->LampuBelakang), mati.get());
    // With the tail lights on, letting go of reverse must give red back, not the unlit look of the
    // first half.
    gm->TombolLampuUtama();
    gm->TombolLampuMundur();
    gm->TombolLampuMundurMati();
    EXPECT_EQ(look(gm->LampuBelakang), merah.get());
}

TEST_F(DashboardTest, BrakeLampsAndTheirReleaseBackToTheTailLights) {
    gm->TombolLampuRem();
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    EXPECT_EQ(look(gm->LampuBelakangG), merah.get());
    gm->TombolLampuRemMati();
    EXPECT_FALSE(gm->LampuNyalaBelakang->activeSelf());
    EXPECT_EQ(look(gm->LampuBelakang), mati.get());
    // The second half repeats the brake with the head lamps on: the release must keep the rear
    // light active and the lamp red, since the tail lights still need both.
    gm->TombolLampuUtama();
    gm->TombolLampuRem();
    gm->TombolLampuRemMati();
    EXPECT_TRUE(gm->LampuNyalaBelakang->activeSelf());
    EXPECT_EQ(look(gm->LampuBelakang), merah.get());
}

TEST_F(DashboardTest, LeftIndicatorBlinksItsIconFivePerTwoSeconds) {
    gm->TombolLampuKiri();
    EXPECT_TRUE(gm->Reting->activeSelf());
    EXPECT_EQ(look(gm->LampuRetingKiri), kuning.get());
    EXPECT_EQ(look(gm->LampuRetingKiriG), kuning.get());
    EXPECT_TRUE(leftYellow());
    // The icon turned yellow at the press, which is not counted. One blink takes 0.4 s, so 2 s
    // hold 2 / 0.4 = 5 further rises.
    EXPECT_EQ(flashes(&DashboardTest::leftYellow, 2.f), 5);
    EXPECT_FALSE(rightYellow());
    gm->TombolLampuKiri();
    EXPECT_FALSE(gm->Reting->activeSelf());
    EXPECT_EQ(look(gm->LampuRetingKiri), mati.get());
    // The lamps go out at once, but the icon may stay yellow until its routine next checks the
    // flag. So only new rises are ruled out here, and the idle colour is checked after the second
    // has passed.
    EXPECT_EQ(flashes(&DashboardTest::leftYellow, 1.f), 0);
    EXPECT_FALSE(leftYellow());
}

TEST_F(DashboardTest, OffAndOnWithinOneBlinkKeepsTheFirstRoutineBlinking) {
    const float dt = 1.f / 120.f;
    gm->TombolLampuKiri();  // t = 0
    advance(0.1f, dt);
    gm->TombolLampuKiri();
    advance(0.05f, dt);
    gm->TombolLampuKiri();  // t = 0.15: the first routine has not checked its flag yet
    advance(0.3f, dt);      // t = 0.45
    // Both routines run; the icon keeps the first one's beat (yellow at 0.8, 1.2 ...),
    // where the second alone would turn it yellow at 0.55.
    float t = 0.45f, firstRise = -1.f;
    // Seeded with the present colour, so a yellow phase already running at 0.45 is not taken for
    // the rise being looked for.
    bool was = leftYellow();
    // If no rise comes before 1.2, firstRise stays at -1 and the check below fails.
    while (t < 1.2f && firstRise < 0.f) {
        Engine::instance().frame(dt);
        t += dt;
        if (leftYellow() && !was) firstRise = t;
        was = leftYellow();
    }
    // The tolerance is a little over two frames, far less than the 0.25 s between the two possible
    // beats.
    EXPECT_NEAR(firstRise, 0.8f, 0.02f);
    // Off: both routines end at their next checks and leave the icon idle.
    gm->TombolLampuKiri();
    // Longer than one 0.4 s blink, so both routines reach a check before the counting starts.
    advance(0.5f, dt);
    EXPECT_EQ(flashes(&DashboardTest::leftYellow, 1.f), 0);
    EXPECT_EQ(gm->IndRetingKiri->color, gm->originalColor);
}

TEST_F(DashboardTest, HazardOverTheLeftIndicator) {
    gm->TombolLampuKiri();
    advance(0.1f, 1.f / 120.f);
    gm->TombolLampuHazard();
    // Hazard takes over from the indicator: the left flag is cleared, yet the shared Reting light
    // must stay on.
    EXPECT_FALSE(gm->isKiri);
    EXPECT_TRUE(gm->Reting->activeSelf());
    for (const Ref<Renderer>* r : {&gm->LampuRetingKiri, &gm->LampuRetingKiriG, &gm->LampuRetingKanan, &gm->LampuRetingKananG})
        EXPECT_EQ(look(*r), kuning.get());
    advance(0.45f, 1.f / 120.f);  // the left routine has found its flag clear
    int yellow = 0;
    for (int i = 0; i < 240; ++i) {
        Engine::instance().frame(1.f / 120.f);
        // Both icons must agree on every single frame, not just blink equally often. The assertion
        // stops at the first mismatch instead of reporting up to 240 of them.
        ASSERT_EQ(leftYellow(), rightYellow()) << "frame " << i;
        yellow += leftYellow();
    }
    // Yellow for half of 240 frames is about 120; the margin of 20 allows for where in a blink the
    // count starts and ends.
    EXPECT_GT(yellow, 100);
    EXPECT_LT(yellow, 140);
}

TEST_F(DashboardTest, LeftIndicatorOverTheHazardLights) {
    gm->TombolLampuHazard();
    advance(0.1f, 1.f / 120.f);
    gm->TombolLampuKiri();
    EXPECT_FALSE(gm->isHazard);
    EXPECT_TRUE(gm->Reting->activeSelf());
    // The right side goes dark at once, while the left lamps keep the yellow they already had
    // under hazard.
    EXPECT_EQ(look(gm->LampuRetingKanan), mati.get());
    EXPECT_EQ(look(gm->LampuRetingKananG), mati.get());
    EXPECT_EQ(look(gm->LampuRetingKiri), kuning.get());
    advance(0.45f, 1.f / 120.f);
    EXPECT_EQ(flashes(&DashboardTest::rightYellow, 1.f), 0);
    EXPECT_FALSE(rightYellow());
    EXPECT_EQ(flashes(&DashboardTest::leftYellow, 2.f), 5);
}

TEST_F(DashboardTest, StrobeWipersAndScreens) {
    auto on = std::make_shared<Material>("Standard", "StroboOn");
    auto off = std::make_shared<Material>("Standard", "StroboOff");
    gm->LampuStroboOn = on;
    gm->LampuStroboOff = off;
    gm->StroboLamp = &GameObject::Create("StroboLamp").AddComponent<MeshRenderer>();
    gm->StroboList = &GameObject::Create("StroboList").AddComponent<MeshRenderer>();
    gm->TombolLampuStrobo();
    EXPECT_EQ(look(gm->StroboLamp), on.get());
    EXPECT_EQ(look(gm->StroboList), on.get());
    gm->TombolLampuStrobo();
    EXPECT_EQ(look(gm->StroboList), off.get());

    auto& wl = GameObject::Create("WiperKiri");
    auto& wr = GameObject::Create("WiperKanan");
    gm->animWiperKiri = &wl.AddComponent<Animator>();
    gm->animWiperKanan = &wr.AddComponent<Animator>();
    // Switched off by hand, so that enabled animators after the press are the button's doing.
    gm->animWiperKiri->setEnabled(false);
    gm->animWiperKanan->setEnabled(false);
    auto& snd = GameObject::Create("SuaraWiper");
    snd.SetActive(false);
    gm->SuaraWiper = &snd;
    gm->TombolWiper();
    EXPECT_TRUE(gm->animWiperKiri->enabled());
    EXPECT_TRUE(gm->animWiperKanan->enabled());
    EXPECT_TRUE(snd.activeSelf());
    gm->TombolWiper();
    EXPECT_FALSE(gm->animWiperKiri->enabled());
    EXPECT_FALSE(snd.activeSelf());

    GameObject* s[4] = {&GameObject::Create("LayarGPS"), &GameObject::Create("CameraGPS"), &GameObject::Create("Layar360"),
                        &GameObject::Create("Camera360")};
    gm->LayarGPS = s[0];
    gm->CameraGPS = s[1];
    gm->Layar360 = s[2];
    gm->Camera360 = s[3];
    // Each screen button shows its own screen and camera and hides the other pair, so the two
    // views are never on together after a press.
    gm->Tombol360();
    EXPECT_FALSE(s[0]->activeSelf() || s[1]->activeSelf());
    EXPECT_TRUE(s[2]->activeSelf() && s[3]->activeSelf());
    gm->TombolGPS();
    EXPECT_TRUE(s[0]->activeSelf() && s[1]->activeSelf());
    EXPECT_FALSE(s[2]->activeSelf() || s[3]->activeSelf());
}

// The test vehicle's left leaf rests turned 10° about up.
float leafYaw(const GameManager& m) {
    // Angle has no sign, so the direction is worked out separately from the two forward vectors.
    const Quaternion rest = Quaternion::Euler(0.f, 10.f, 0.f);
    const Quaternion q = m.PintuKiri->transform().localRotation();
    const float a = Quaternion::Angle(rest, q);
    // Signed: opening turns toward +yaw.
    const Vector3 f = q * Vector3(0.f, 0.f, 1.f), r = rest * Vector3(0.f, 0.f, 1.f);
    // This is the up component of rest forward cross current forward, the sine of the turn between
    // them. A leaf at yaw 85 gives sin(85 - 10) > 0, so the result is +75.
    return (r.z * f.x - r.x * f.z) >= 0.f ? a : -a;
}

TEST_F(DashboardTest, DoorEasesOpenAndTwoQuickPressesSendItBack) {
    gm->BukaPintuKiri();
    frames(1);
    const float first = leafYaw(*gm);
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 5.f);  // eased, not snapped
    advance(4.f);
    // Measured from the rest pose, so fully open is 75 degrees beyond the resting 10.
    EXPECT_NEAR(leafYaw(*gm), 75.f, 0.5f);
    gm->BukaPintuKiri();
    advance(4.f);
    EXPECT_NEAR(leafYaw(*gm), 0.f, 0.5f);

    // Open and straight back: the leaf turns round from where it got to.
    gm->BukaPintuKiri();
    advance(0.25f);
    const float reached = leafYaw(*gm);
    // Confirms the leaf is in mid-swing; at either end the reversal below would prove nothing.
    EXPECT_GT(reached, 10.f);
    EXPECT_LT(reached, 60.f);
    gm->BukaPintuKiri();
    frames(1);
    EXPECT_LT(leafYaw(*gm), reached);
    // From 40 degrees, one frame back must land between 36 and 40. A jump to the open or the
    // closed pose fails one of the two checks.
    EXPECT_GT(leafYaw(*gm), reached * 0.9f);
    advance(4.f);
    EXPECT_NEAR(leafYaw(*gm), 0.f, 0.5f);
    EXPECT_TRUE(gm->kiri);
}

}  // namespace
}  // namespace lj::test
