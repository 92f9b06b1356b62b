// City selection on the map: alternating origin and destination taps, the refused taps,
// the markers; and the touch-camera kit that turns a tap into a ray hit.
#include "common/Keys.h"
#include "menu/PilihKota.h"
#include "menu/TouchCamera.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <map>
#include <string>

namespace lj::test {
namespace {

using Store = PersistentStore;

// Gives each test a picker wired by hand to two labels, two markers and five city objects. Taps
// skip the camera and the physics: hit() makes up the ray hit and the test passes it straight to
// SelectCity, so these tests cover the choosing rules alone.
class PilihKotaTest : public EngineTest {
protected:
    PilihKota& pilih() {
        // The batch lives until the function returns, so it covers the creation of the objects
        // below and the filling in of the picker's fields.
        ConstructionBatch batch;
        GameObject& go = GameObject::Create("PilihKota");
        PilihKota& p = go.AddComponent<PilihKota>();
        p.IndikatorAsal = GameObject::Create("IndikatorAsal");
        GameObject& t = GameObject::Create("IndikatorTujuan");
        // The destination marker starts hidden and the origin marker shown, which matches a picker
        // whose first tap sets the origin.
        t.SetActive(false);
        p.IndikatorTujuan = t;
        Text& a = GameObject::Create("KotaAsal").AddComponent<Text>();
        a.text = "Jakarta";
        Text& b = GameObject::Create("KotaTujuan").AddComponent<Text>();
        b.text = "Bandung";
        p.KotaAsal = a;
        p.KotaTujuan = b;
        for (const char* c : {"Jakarta", "Bandung", "Semarang", "Solo", "Malang"}) {
            GameObject& city = GameObject::Create(c);
            // These pointers are borrowed from the city objects and hold good while those objects
            // exist. The names are the keys by which hit() finds a collider.
            cities[c] = &city.AddComponent<SphereCollider>();
        }
        return p;
    }
    RaycastHit hit(const char* city) {
        // The collider is the one field filled in, so the city has to be told from it. at() throws
        // for a name that pilih() did not create, so a misspelt city fails loudly.
        RaycastHit h;
        h.collider = cities.at(city);
        return h;
    }
    std::map<std::string, Collider*> cities;
};

TEST_F(PilihKotaTest, ATapOnTheDestinationWhileSettingTheOriginIsRefused) {
    PilihKota& p = pilih();
    frames(1);
    // Bandung is already the destination label and this first tap would set the origin. Refusal
    // means that nothing moves: the turn, the label, the store and both markers stay as they were.
    p.SelectCity(hit("Bandung"));
    EXPECT_FALSE(p.clicIndikatorTujuandOnce);
    EXPECT_EQ(p.KotaAsal->text, "Jakarta");
    EXPECT_FALSE(Store::HasKey(Keys::KotaAsal));
    EXPECT_TRUE(p.IndikatorAsal->activeSelf());
    EXPECT_FALSE(p.IndikatorTujuan->activeSelf());
}

TEST_F(PilihKotaTest, TapsAlternateAndTheOtherEndIsRefused) {
    struct Step {
        const char* city;
        bool accepted;
        const char* asal;    // stored origin after the tap ("" absent)
        const char* tujuan;  // stored destination
        bool destinationNext;
    };
    // Each row starts from the state the row before it left, so the order matters. A tap is
    // compared with the other end, not with the end being set: in the sixth row Semarang is
    // already the origin, but the destination is Solo, so the tap is accepted and the turn passes
    // on.
    const Step steps[] = {
        {"Semarang", true, "Semarang", "", true},
        {"Semarang", false, "Semarang", "", true},  // equals the origin while the destination is set
        {"Solo", true, "Semarang", "Solo", false},
        {"Solo", false, "Semarang", "Solo", false},
        {"Solo", false, "Semarang", "Solo", false},
        {"Semarang", true, "Semarang", "Solo", true},  // the same origin again is accepted
        {"Malang", true, "Semarang", "Malang", false},
        {"Solo", true, "Solo", "Malang", true},
    };
    PilihKota& p = pilih();
    frames(1);
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(i++) + " " + s.city);
        p.SelectCity(hit(s.city));
        EXPECT_EQ(Store::GetString(Keys::KotaAsal), s.asal);
        // The first two rows expect an empty destination although its label reads Bandung: a
        // label's starting text is not written to the store, an accepted tap is.
        EXPECT_EQ(Store::GetString(Keys::KotaTujuan), s.tujuan);
        EXPECT_EQ(p.clicIndikatorTujuandOnce, s.destinationNext);
        // Exactly one marker: the end that the next tap sets.
        EXPECT_EQ(p.IndikatorAsal->activeSelf(), !s.destinationNext);
        EXPECT_EQ(p.IndikatorTujuan->activeSelf(), s.destinationNext);
        if (s.accepted) {
            // The turn has already passed on after an accepted tap. When the destination comes
            // next, the origin was just set, so the origin label is the one to compare with the
            // tapped city, and the reverse.
            EXPECT_EQ(s.destinationNext ? p.KotaAsal->text : p.KotaTujuan->text, s.city);
        }
    }
    EXPECT_EQ(p.KotaAsal->text, "Solo");
    EXPECT_EQ(p.KotaTujuan->text, "Malang");
}

TEST_F(PilihKotaTest, ComparisonsAreCaseSensitive) {
    PilihKota& p = pilih();
    // With a lower-case label the tap on Bandung must count as a different city. A comparison that
    // ignored case would refuse it and leave the store without an origin.
    p.KotaTujuan->text = "bandung";
    frames(1);
    p.SelectCity(hit("Bandung"));
    EXPECT_EQ(Store::GetString(Keys::KotaAsal), "Bandung");
}

// ---------------------------------------------------------------- touch camera

class TouchCameraTest : public EngineTest {
protected:
    // Lays out a scene that can be worked out by hand: the camera hangs 60 units above the world
    // origin, so the middle of the 1280 by 720 screen, (640, 360), looks at Semarang, while
    // Surabaya stands 30 units away along +X.
    void SetUp() override {
        EngineTest::SetUp();
        UiSystem::instance().setScreenSize(1280, 720);
        GameObject& camGo = GameObject::Create("MapCamera");
        camGo.transform().setPosition({0.f, 60.f, 0.f});
        camGo.transform().setEulerAngles({90.f, 0.f, 0.f});  // straight down, north up
        cam = &camGo.AddComponent<Camera>();
        kit = &camGo.AddComponent<TouchCamera>();
        // Picks are kept by name and in order, so a test can check both what was hit and that
        // nothing more was.
        kit->onItemPicked.AddListener([this](const RaycastHit& h) { picked.push_back(h.gameObject()->name()); });
        GameObject& city = GameObject::Create("Semarang");
        city.AddComponent<SphereCollider>().radius = 4.f;
        GameObject& far = GameObject::Create("Surabaya");
        far.transform().setPosition({30.f, 0.f, 0.f});
        far.AddComponent<SphereCollider>().radius = 4.f;
        frames(2);
    }
    Camera* cam = nullptr;
    TouchCamera* kit = nullptr;
    std::vector<std::string> picked;
};

TEST_F(TouchCameraTest, ATapCastsARayAndReportsTheCityUnderIt) {
    ScriptedInput::tap({640.f, 360.f});
    frames(3);
    ASSERT_EQ(picked, std::vector<std::string>{"Semarang"});
    // The pixel is worked out from the world position by the camera itself, so the test does not
    // depend on the field of view.
    Vector3 s = cam->WorldToScreenPoint({30.f, 0.f, 0.f});
    ScriptedInput::tap({s.x, s.y});
    frames(3);
    EXPECT_EQ(picked.back(), "Surabaya");
    ScriptedInput::tap({40.f, 40.f});  // the sea: nothing
    frames(3);
    EXPECT_EQ(picked.size(), 2u);
}

TEST_F(TouchCameraTest, ADragPansWithoutPickingAndTheWheelZooms) {
    const Vector3 before = cam->transform().position();
    // A drag of 100 pixels to the right, starting on Semarang. The same press without movement
    // would pick the city, so the empty list shows that movement turns a tap into a pan.
    ScriptedInput::drag({640.f, 360.f}, {740.f, 360.f}, 10);
    frames(14);
    EXPECT_TRUE(picked.empty());
    const Vector3 after = cam->transform().position();
    EXPECT_LT(after.x, before.x - 1.f);  // the map follows the finger to the right
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    InputSystem::instance().mouseWheel(2.f);
    frames(1);
    // Zoom is the camera's height: a positive wheel turn brings it down, a negative one takes it
    // up.
    EXPECT_LT(cam->transform().position().y, after.y - 1.f);
    // Fifty turns outwards must leave the camera resting at maxHeight, so the limit has to hold on
    // repeated input and not just on the first step over it.
    for (int i = 0; i < 50; ++i) {
        InputSystem::instance().mouseWheel(-3.f);
        frames(1);
    }
    EXPECT_NEAR(cam->transform().position().y, kit->maxHeight, 1e-3f);
}

TEST_F(TouchCameraTest, TwoFingersPinchToZoom) {
    const float h = cam->transform().position().y;
    ScriptedInput::fingerDown(1, {540.f, 360.f});
    ScriptedInput::pointerDown({740.f, 360.f});
    frames(2);
    // Each step moves both fingers 20 pixels outwards, so the gap grows from 200 pixels (540 to
    // 740) to 400 (440 to 840) while its middle stays at 640.
    for (int i = 1; i <= 5; ++i) {
        ScriptedInput::fingerMove(1, {540.f - 20.f * static_cast<float>(i), 360.f});
        ScriptedInput::pointerMove({740.f + 20.f * static_cast<float>(i), 360.f});
        frames(1);
    }
    EXPECT_LT(cam->transform().position().y, h - 5.f);  // fingers apart: closer
    // Lifting both fingers must not be taken for a tap, even though each was pressed and released.
    ScriptedInput::fingerUp(1);
    ScriptedInput::pointerUp();
    frames(3);
    EXPECT_TRUE(picked.empty());
}

TEST_F(TouchCameraTest, ATapOnAWidgetIsLeftToTheWidget) {
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& w = CreateWidget("TombolKembali", &canvas.transform());
    // The button is placed over the middle of the screen, where Semarang lies beneath it. Without
    // the widget the same tap picks the city, as the first camera test shows.
    w.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {200.f, 200.f});
    w.AddComponent<Image>();
    int clicks = 0;
    w.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });
    GameObject::Create("EventSystem").AddComponent<EventSystem>();
    frames(1);
    ScriptedInput::tap({640.f, 360.f});
    frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(picked.empty());
}

}  // namespace
}  // namespace lj::test
