// The parts that work by themselves on vehicles and in the world: stand-alone doors and
// the minibus's two-leaf door, the strobes' frame walks and colours, the flashers' periods,
// stand-alone wipers and name labels.
#include "platform/core/Core.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "support/Support.h"
#include "vehicle/Flashers.h"
#include "vehicle/LampuReting.h"
#include "vehicle/Pintu.h"
#include "vehicle/StroboBus.h"
#include "vehicle/StroboLamp.h"
#include "vehicle/Tulisan.h"
#include "vehicle/Wiper.h"

#include <functional>
#include <vector>

namespace lj::test {
namespace {

// Drives doors, strobes, flashers, wipers and name labels through simulated frames and checks the
// state they reach. Objects are wired by hand before the first frame, since the components pick up
// their references and settings when they start. Time moves only through frames() and advance(),
// so positions and switch counts can be worked out beforehand. The strobe tests share a fixture
// whose lamp begins with a known shared material, which lets them tell changes to the lamp's own
// material from changes to the shared one.
float angleBetween(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }

class PartsTest : public EngineTest {};

// ---------------------------------------------------------------- doors

TEST_F(PartsTest, EachDoorLeafSwingsAboutItsOwnAxisAndBack) {
    auto& bus = GameObject::Create("Bus");
    // A rest pose other than identity shows that a leaf turns relative to where it hangs and comes
    // back there, not to zero.
    const Quaternion rest = Quaternion::Euler(0.f, 30.f, 0.f);
    auto leaf = [&](const char* name) {
        auto& g = GameObject::Create(name, &bus.transform());
        g.transform().setLocalRotation(rest);
        return Ref<GameObject>(g);
    };
    Pintu& p = bus.AddComponent<Pintu>();
    p.PintuKiri = leaf("Kiri");
    p.PintuKanan = leaf("Kanan");
    p.PintuAtas = leaf("Atas");
    // no lower leaf: it is skipped, the others work
    frames(1);
    // Member pointers let one loop press four different buttons and look at the leaf that belongs
    // to each.
    struct Case {
        void (Pintu::*button)();
        Ref<GameObject> Pintu::*leaf;
        Vector3 axis;
        float turn;
    };
    const Case cases[] = {
        {&Pintu::BukaPintuKiri, &Pintu::PintuKiri, {0.f, 1.f, 0.f}, 75.f},
        {&Pintu::BukaPintuKanan, &Pintu::PintuKanan, {0.f, 1.f, 0.f}, -75.f},
        {&Pintu::BukaPintuAtas, &Pintu::PintuAtas, {-1.f, 0.f, 0.f}, -75.f},
        {&Pintu::BukaPintuBawah, &Pintu::PintuBawah, {-1.f, 0.f, 0.f}, 75.f},
    };
    for (const Case& c : cases) {
        // Null in the last row, as no lower leaf was assigned. Its button is still pressed, to
        // show that this does no harm, and the angle checks are skipped.
        GameObject* g = (p.*c.leaf).get();
        // Two presses before a frame count as none.
        (p.*c.button)();
        (p.*c.button)();
        // A press flips the wanted state, so two of them cancel out and ten frames later the leaf
        // has not left its rest pose.
        frames(10);
        if (g) {
            EXPECT_LT(angleBetween(g->transform().localRotation(), rest), 0.01f);
        }
        (p.*c.button)();
        advance(1.f);
        if (!g) continue;
        // The turn is multiplied on the right of the rest rotation, which makes the axis the
        // leaf's own. For the top leaf's X axis the reverse order would give a different pose,
        // because rest is turned about Y.
        const Quaternion open = rest * Quaternion::AngleAxis(c.turn, c.axis);
        // About seven-eighths of the way after a second, then there.
        EXPECT_NEAR(angleBetween(g->transform().localRotation(), rest), 75.f * 0.87f, 2.5f);
        advance(4.f);
        EXPECT_LT(angleBetween(g->transform().localRotation(), open), 0.1f);
        (p.*c.button)();
        // The leaf has to be closed again before the next row, and closing is given the same five
        // seconds as opening.
        advance(5.f);
        EXPECT_LT(angleBetween(g->transform().localRotation(), rest), 0.1f);
    }
}

TEST_F(PartsTest, TheMinibusDoorOpensBothLeavesTogetherAndTheSecondButtonOnlyOpens) {
    auto& holder = GameObject::Create("Pintu angkot");
    PintuAngkot& idle = holder.AddComponent<PintuAngkot>();
    frames(1);
    idle.BukaPintu1();
    frames(5);  // no minibus: nothing to move, nothing breaks
    EXPECT_FALSE(idle.pintuAngkotPart);
    Destroy(&holder);

    auto& bus = GameObject::Create("Elf");
    // Nothing below hands the minibus to the door; it finds the bus by itself. The bus, its tag
    // and its part are therefore in place before the door's first frame.
    bus.setTag("Player");
    auto& a = GameObject::Create("Daun 1", &bus.transform());
    auto& b = GameObject::Create("Daun 2", &bus.transform());
    auto& part = bus.AddComponent<PintuAngkotPart>();
    part.Pintu1 = a;
    part.Pintu2 = b;
    PintuAngkot& d = GameObject::Create("Pintu").AddComponent<PintuAngkot>();
    frames(1);
    ASSERT_TRUE(d.pintuAngkotPart);
    d.BukaPintu1();
    advance(5.f);
    // Euler angles read back in the range 0 to 360, so -90 comes out as 270. DeltaAngle wraps the
    // difference and gives 0 for that pair.
    EXPECT_NEAR(Mathf::DeltaAngle(a.transform().localEulerAngles().y, -90.f), 0.f, 0.2f);
    EXPECT_NEAR(Mathf::DeltaAngle(b.transform().localEulerAngles().y, 175.f), 0.f, 0.2f);
    // The flag runs opposite to what one might expect: false while the leaves are open, true once
    // they are closed.
    EXPECT_FALSE(d.kiri);
    d.BukaPintu2();  // open already: stays open
    advance(1.f);
    EXPECT_FALSE(d.kiri);
    EXPECT_NEAR(Mathf::DeltaAngle(a.transform().localEulerAngles().y, -90.f), 0.f, 0.2f);
    // The first button toggles, so this press closes both leaves, where the second button left
    // them open.
    d.BukaPintu1();
    advance(5.f);
    EXPECT_TRUE(d.kiri);
    EXPECT_LT(angleBetween(a.transform().localRotation(), Quaternion::identity()), 0.2f);
    EXPECT_LT(angleBetween(b.transform().localRotation(), Quaternion::identity()), 0.2f);
    // The minibus gone: the door is idle, never reads the old leaves.
    Destroy(&bus);
    frames(2);
    d.BukaPintu1();
    frames(3);
}

// ---------------------------------------------------------------- strobes

class StrobeTest : public EngineTest {
protected:
    // The base class sets up the engine first, because the lamp is created in it. One test calls
    // this again after a reset to replace the lamp and material pointers, which would otherwise
    // refer to the old scene.
    void SetUp() override {
        EngineTest::SetUp();
        lamp = &GameObject::Create("Strobo");
        auto& r = lamp->AddComponent<MeshRenderer>();
        r.setSharedMaterial(std::make_shared<Material>("Standard", "shared"));
        shared = r.sharedMaterial();
    }
    // Asking a renderer for material() yields its own instance, not the shared one, so reads
    // through here see what the strobe wrote for this lamp.
    Material& own() { return *lamp->GetComponent<Renderer>()->material(); }
    GameObject* lamp = nullptr;
    std::shared_ptr<Material> shared;
};

TEST_F(StrobeTest, AtlasFramesRunInOrderAndBackAndEachPassTakesTheNextColour) {
    // Kept inactive while the component is added and filled; otherwise the strobe could start with
    // an empty animation list.
    lamp->SetActive(false);
    auto& s = lamp->AddComponent<StroboLamp>();
    StroboLamp::TAnimation a;
    a.AnimTexture = Texture2D::Atlas(4, 4, 2, {});
    a.XTiles = 4;
    a.YTiles = 2;
    a.FramesOrder = StroboLamp::TOrder::PingPong;
    // 4 x 2 tiles make 8 frames of 0.1 s, so a pass takes 0.8 s and ten passes take the 8 s used
    // below.
    a.PlayCount = 10;
    StroboLamp::TAnimation b = a;
    b.FramesOrder = StroboLamp::TOrder::Order;
    b.AnimTexture = Texture2D::Atlas(4, 4, 2, {});
    s.Animations = {a, b};
    lamp->SetActive(true);
    std::vector<Vector2> offsets;
    std::vector<Color> colours;
    std::shared_ptr<Texture> secondTexture;
    // Frames a shade longer than an atlas frame's 0.1 s: each frame shows the next one.
    const float dt = 0.1001f;
    for (int i = 0; i < 160; ++i) {  // 16 s: both animations of 8 s each
        // The z and w parts hold the texture offset. Sampling comes before the frame is run, so
        // entry 0 is what activation itself put up.
        const Vector4 so = own().GetVector("_EmissionMapScaleOffset");
        offsets.emplace_back(so.z, so.w);
        // Step 120 is about 12 s in, halfway through the second animation's stretch from 8 to 16
        // s.
        if (i == 120) secondTexture = own().GetTexture("_EmissionMap");
        const Color c = own().GetColor("_EmissionColor");
        // Repeats are dropped, so the list holds one entry per colour change and not one per
        // frame.
        if (colours.empty() || colours.back() != c) colours.push_back(c);
        frames(1, dt);
    }
    const std::vector<Vector2> forward = {{0.f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f},
                                          {0.f, 0.f},  {0.25f, 0.f},  {0.5f, 0.f},  {0.75f, 0.f}};
    ASSERT_GE(offsets.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(offsets[i], forward[i]) << "forward " << i;
        // The way back begins with the tile the way out ended on: entries 7 and 8 are both {0.75,
        // 0}, so the last tile shows for two steps.
        EXPECT_EQ(offsets[8 + i], forward[7 - i]) << "backward " << i;
    }
    // Green, red, blue, yellow, cyan, magenta; then the next animation starts at green.
    const std::vector<Color> expected = {{0.f, 1.f, 0.f, 1.f}, {1.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f},
                                         {1.f, 0.92156863f, 0.015686275f, 1.f}, {0.f, 1.f, 1.f, 1.f},
                                         {1.f, 0.f, 1.f, 1.f}, {0.f, 1.f, 0.f, 1.f}};
    ASSERT_GE(colours.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(colours[i], expected[i]) << "colour " << i;
    EXPECT_EQ(secondTexture, s.Animations[1].AnimTexture);  // the second played after 8 s
    EXPECT_EQ(own().GetTexture("_EmissionMap"), s.Animations[0].AnimTexture);  // and wrapped
    EXPECT_EQ(shared->GetTexture("_EmissionMap"), nullptr);                  // on its own material only
}

TEST_F(StrobeTest, AnAnimationWithoutAtlasOrFrameRateEndsTheCycle) {
    for (bool noTexture : {true, false}) {
        // Both rounds need a fresh engine and lamp, so that a routine left from the first cannot
        // affect the second.
        Engine::instance().reset();
        SetUp();
        lamp->SetActive(false);
        auto& s = lamp->AddComponent<StroboLamp>();
        StroboLamp::TAnimation a;
        if (!noTexture) a.AnimTexture = Texture2D::Atlas(4, 2, 1, {});
        // Just one thing is wrong per round: a usable rate without a texture, then a texture with
        // a rate of zero.
        a.FPS = noTexture ? 10.f : 0.f;
        s.Animations = {a};
        lamp->SetActive(true);
        advance(2.f);
        EXPECT_FALSE(RoutineScheduler::instance().hasRoutines(&s)) << noTexture;
    }
}

TEST_F(StrobeTest, TextureSequencesWalkBackAndForthAndAnEmptyListIsReported) {
    // The lamp is already active here, but no frame runs until the list is filled, so the
    // component starts with its three animations.
    auto& s = lamp->AddComponent<StroboBus>();
    s.animationOrder = StroboBus::TOrder::PingPong;
    for (int i = 0; i < 3; ++i) {
        StroboBus::TAnimation a;
        a.frames = {Texture2D::Atlas(2, 1, 1, {}), Texture2D::Atlas(2, 1, 1, {})};
        a.frameDuration = 0.1f;
        s.Animations.push_back(a);
    }
    std::vector<int> played;
    for (int i = 0; i < 60 * 2; ++i) {  // 0.2 s an animation: ten of them in 2 s
        frames(1, 1.f / 60.f);
        // Only changes are recorded. Playback begins with 1 because the index is advanced before
        // an animation is played; after 2 the walk turns round without playing 2 twice.
        if (played.empty() || played.back() != s.animID) played.push_back(s.animID);
    }
    const std::vector<int> expected = {1, 2, 1, 0, 1, 2, 1, 0};
    ASSERT_GE(played.size(), expected.size());
    EXPECT_EQ(std::vector<int>(played.begin(), played.begin() + 8), expected);
    EXPECT_EQ(own().GetColor("_EmissionColor"), Color(2.f, 2.f, 2.f, 2.f));

    // One animation: repeated, its pong flipping on every choice.
    StroboBus one;
    one.animationOrder = StroboBus::TOrder::PingPong;
    // With a single entry there is nowhere to go, so the index stays 0 while the direction still
    // turns on each call, starting with true.
    for (bool pong : {true, false, true}) {
        EXPECT_EQ(one.NextIndex(1), 0);
        EXPECT_EQ(one.pong, pong);
    }

    // Opened before the faulty components are created, so their messages from the first frame
    // onwards are counted.
    LogCapture log;
    auto& empty = GameObject::Create("Kosong").AddComponent<StroboBus>();
    frames(2);
    EXPECT_EQ(log.count("No animations set for the strobo lamp."), 1);
    EXPECT_FALSE(RoutineScheduler::instance().hasRoutines(&empty));

    // A sequence without frames is skipped a frame at a time, never spun inside one frame.
    auto& holey = GameObject::Create("Berlubang").AddComponent<StroboBus>();
    // Two default animations, both without frames. Five frames pass over them, yet the message
    // must appear once.
    holey.Animations.resize(2);
    frames(5);
    EXPECT_EQ(log.count("without frames"), 1);
}

// ---------------------------------------------------------------- flashers

TEST_F(PartsTest, FlashersSwitchAtOnceAndThenEveryPeriod) {
    struct Case {
        const char* kind;
        // Returns the common base, through which the loop assigns the lamp before the first frame,
        // whatever the flasher's type.
        std::function<FlasherBase*(GameObject&)> make;
        float period;
    };
    // The first row sets its own interval to show that the field is obeyed; the other two run on
    // their built-in periods.
    const Case cases[] = {
        {"LampuStrobo", [](GameObject& g) { auto& f = g.AddComponent<LampuStrobo>(); f.interval = 0.3f; return &f; }, 0.3f},
        {"Blinker", [](GameObject& g) { return &g.AddComponent<Blinker>(); }, 0.5f},
        {"Blinking", [](GameObject& g) { return &g.AddComponent<Blinking>(); }, 2.f},
    };
    for (const Case& c : cases) {
        auto& lampObj = GameObject::Create("Lampu");
        auto& host = GameObject::Create(c.kind);
        c.make(host)->flashing_Label = lampObj;
        frames(1, 0.01f);
        EXPECT_FALSE(lampObj.activeSelf()) << c.kind << ": the first switch is at once";
        int switches = 0;
        bool was = lampObj.activeSelf();
        // Ten periods in steps of 0.01 s: 300 frames for 0.3 s, 2000 for 2 s. Rounding matters
        // because the float quotient may fall just below the whole number, and a plain cast would
        // then drop a frame.
        const int n = static_cast<int>(std::lround(c.period * 10.f / 0.01f));
        for (int i = 0; i < n; ++i) {
            frames(1, 0.01f);
            if (lampObj.activeSelf() != was) ++switches;
            was = lampObj.activeSelf();
        }
        // One switch either way is allowed, as summed float time can push the last one just
        // outside the window.
        EXPECT_NEAR(switches, 10, 1) << c.kind;
    }
    // A period of nothing switches once and stops, never every frame.
    LogCapture log;
    auto& lampObj = GameObject::Create("Lampu");
    // The interval is left at its default, which is not positive, and that is the case under test.
    auto& f = GameObject::Create("Salah").AddComponent<LampuStrobo>();
    f.flashing_Label = lampObj;
    frames(30);
    // Thirty is an even number, so a lamp flipped in each of those frames would be lit again at
    // the end; off means it switched once.
    EXPECT_FALSE(lampObj.activeSelf());
    EXPECT_TRUE(log.contains("not positive"));
}

// ---------------------------------------------------------------- wipers and labels

TEST_F(PartsTest, TwoWiperPressesLeaveThemStillWhateverTheSceneStartedWith) {
    // The scene may start with the arms and sound on or off. Both must end the same, so a press
    // has to set the parts from isWiper and not flip whatever state they are in.
    for (bool startRunning : {false, true}) {
        auto& w = GameObject::Create("Wiper").AddComponent<wiper>();
        auto arm = [&](const char* n) {
            auto& g = GameObject::Create(n);
            g.AddComponent<Animator>().setEnabled(startRunning);
            return Ref<GameObject>(g);
        };
        w.Wiper1 = arm("Wiper1");
        w.Wiper2 = arm("Wiper2");
        auto& sound = GameObject::Create("Suara");
        sound.SetActive(startRunning);
        w.Suara = sound;
        // The component looks up the two Animators, sapi1 and sapi2, as it starts; reading them
        // before this frame would be too early.
        frames(1);
        w.TombolWiper();
        EXPECT_TRUE(w.isWiper);
        EXPECT_TRUE(w.sapi1->enabled() && w.sapi2->enabled() && sound.activeSelf()) << startRunning;
        w.TombolWiper();
        EXPECT_FALSE(w.sapi1->enabled() || w.sapi2->enabled() || sound.activeSelf()) << startRunning;
    }
}

TEST_F(PartsTest, ALabelShowsItsParentsNameOnce) {
    auto& city = GameObject::Create("Semarang");
    auto& label = GameObject::Create("Tulisan", &city.transform());
    auto& text = label.AddComponent<TextMesh>();
    label.AddComponent<tulisan>();
    // Without a parent there is no name to take, so the text already there must survive.
    auto& orphan = GameObject::Create("Yatim");
    auto& orphanText = orphan.AddComponent<TextMesh>();
    orphanText.text = "tetap";
    orphan.AddComponent<tulisan>();
    frames(1);
    EXPECT_EQ(text.text, "Semarang");
    EXPECT_EQ(orphanText.text, "tetap");
    // The name is read once at the start, so a later rename does not reach the label.
    city.setName("Solo");
    frames(1);
    EXPECT_EQ(text.text, "Semarang");
}

}  // namespace
}  // namespace lj::test
