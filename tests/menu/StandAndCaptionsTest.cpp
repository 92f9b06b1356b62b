// The menu's small behaviours: the showcase that turns each new bus on the stand as a
// silent, still showpiece; the home panel's captions that follow the store; and the route
// pins that sit over the cities the selection names.
#include "common/Keys.h"
#include "menu/HomeTexts.h"
#include "menu/RouteMarkers.h"
#include "menu/Showcase.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lj::test {
namespace {

// Shares one helper, bus(), among tests of three separate components. Each test builds its own
// small scene, runs frames and reads the result from the objects.
class StandAndCaptions : public EngineTest {
protected:
    // A bus as the garage makes one: a body, and an engine voice already playing.
    static GameObject& bus(const char* name) {
        GameObject& g = GameObject::Create(name);
        g.setTag("Player");
        // Well away from the stand, so a bus later found on the stand must have been moved there.
        g.transform().setPosition({40.f, 3.f, -7.f});
        g.AddComponent<BoxCollider>();
        g.AddComponent<Rigidbody>();
        // The voice sits on a child object, so the showcase has to look below the bus itself to
        // silence it.
        GameObject& engine = GameObject::Create("Mesin", &g.transform());
        AudioSource& a = engine.AddComponent<AudioSource>();
        a.clip = AudioClip::Create("hum", std::vector<float>(44100, 0.2f), 1, 44100);
        // Looped, so the one-second clip cannot simply run out: a voice found stopped was stopped
        // by something.
        a.loop = true;
        a.Play();
        return g;
    }
};

TEST_F(StandAndCaptions, EachNewBusOnTheStandIsQuietenedOnceAndTurnsInPlace) {
    GameObject& stand = GameObject::Create("RespawnPoint");
    stand.transform().setPosition({1.f, 0.5f, 2.f});
    Showcase& show = GameObject::Create("Showcase").AddComponent<Showcase>();
    show.stand = stand;
    std::map<std::string, int> quietened;
    // Counts the calls per bus name, which lets the last check tell once from once a frame.
    show.quiet = [&quietened](GameObject& b) { ++quietened[b.name()]; };

    GameObject& first = bus("Bus 0");
    // Makes sure there is a sound to silence; otherwise the checks after the frame would prove
    // nothing.
    ASSERT_TRUE(first.GetComponentInChildren<AudioSource>()->isPlaying());
    frames(1);
    // Looked up with true this time, because the voice is expected to be switched off by now.
    auto* voice = first.GetComponentInChildren<AudioSource>(true);
    EXPECT_TRUE(first.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FALSE(voice->enabled());
    EXPECT_LT((first.transform().position() - stand.transform().position()).magnitude(), 1e-4f);
    const float yaw0 = first.transform().eulerAngles().y;
    advance(1.f);
    // Keeps the difference between 0 and 360 when the yaw wraps. From 350 to 20 degrees, 20 - 350
    // + 360 gives 30, the real turn.
    const float turned = std::fmod(first.transform().eulerAngles().y - yaw0 + 360.f, 360.f);
    EXPECT_NEAR(turned, show.degreesPerSecond, 1.f);
    EXPECT_LT((first.transform().position() - stand.transform().position()).magnitude(), 1e-4f);

    // Browsing replaces the bus: the new one is quietened too, each only once.
    Destroy(&first);
    // A frame passes between the removal and the next bus, so the showcase sees the stand change
    // hands.
    frames(1);
    GameObject& second = bus("Bus 1");
    frames(3);
    EXPECT_TRUE(second.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(second.GetComponentInChildren<AudioSource>(true)->isPlaying());
    // Comparing the whole map checks the names as well as the counts. The first bus stood there
    // for more than a second of frames and the second for three, yet each count must be 1.
    EXPECT_EQ(quietened, (std::map<std::string, int>{{"Bus 0", 1}, {"Bus 1", 1}}));
}

TEST_F(StandAndCaptions, TheHomeCaptionsFollowTheStore) {
    // The store is opened in a temporary folder, so the rows below work on their own data.
    TempDir dir;
    ASSERT_TRUE(PersistentStore::Open(dir.str()));
    auto text = [](const char* name) -> Text& { return GameObject::Create(name).AddComponent<Text>(); };
    HomeTexts& h = GameObject::Create("Canvas").AddComponent<HomeTexts>();
    Text& rute = text("TeksRute");
    Text& busName = text("TeksBus");
    Text& iklan = text("Label");
    h.rute = rute;
    h.bus = busName;
    h.iklan = iklan;
    h.names = {"Elf", "Kota", "Patas"};

    struct Case {
        const char* what;
        std::map<std::string_view, std::string> strings;
        std::map<std::string_view, int> ints;
        const char *rute, *bus, *iklan;
    };
    // The catalogue has three names, so ids 0 to 2 are valid: 2 gives Patas, while 3 and -1 give
    // an empty caption. A missing id counts as 0, Elf. For the advertisements a stored 0 means
    // off; a missing value and 7 both mean on.
    const Case cases[] = {
        {"a first launch", {}, {}, "Jakarta  >  Bandung", "Elf", "IKLAN: TAMPIL"},
        {"a chosen route and bus, ads off",
         {{Keys::KotaAsal, "Solo"}, {Keys::KotaTujuan, "Malang"}},
         {{Keys::CarID, 2}, {Keys::Iklan, 0}},
         "Solo  >  Malang", "Patas", "IKLAN: MATI"},
        {"a bus id past the catalogue", {}, {{Keys::CarID, 3}}, "Jakarta  >  Bandung", "", "IKLAN: TAMPIL"},
        {"a negative bus id", {}, {{Keys::CarID, -1}, {Keys::Iklan, 7}}, "Jakarta  >  Bandung", "", "IKLAN: TAMPIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before stored. Without it the route of Solo and Malang would still
        // show in the rows that expect the default cities.
        PersistentStore::DeleteAll();
        for (const auto& [k, v] : c.strings) PersistentStore::SetString(k, v);
        for (const auto& [k, v] : c.ints) PersistentStore::SetInt(k, v);
        // The same component serves all the rows, so one frame must be enough for it to notice a
        // changed store.
        frames(1);
        EXPECT_EQ(rute.text, c.rute);
        EXPECT_EQ(busName.text, c.bus);
        EXPECT_EQ(iklan.text, c.iklan);
    }
}

TEST_F(StandAndCaptions, ARoutePinSitsOverItsCityAndHidesForANameThatIsNoCity) {
    GameObject& cities = GameObject::Create("Kota");
    // The two cities differ in x alone, so the x under a pin tells which city it marks.
    for (const auto& [name, x] : {std::pair{"Solo", 10.f}, std::pair{"Malang", 60.f}}) {
        GameObject& c = GameObject::Create(name, &cities.transform());
        c.transform().setPosition({x, 1.f, 5.f});
    }
    Text& asal = GameObject::Create("KotaAsal").AddComponent<Text>();
    Text& tujuan = GameObject::Create("KotaTujuan").AddComponent<Text>();
    asal.text = "Solo";
    tujuan.text = "Malang";
    RouteMarkers& m = GameObject::Create("PilihKota").AddComponent<RouteMarkers>();
    m.asal = asal;
    m.tujuan = tujuan;
    GameObject& pinAsal = GameObject::Create("PinAsal");
    GameObject& pinTujuan = GameObject::Create("PinTujuan");
    m.pinAsal = pinAsal;
    m.pinTujuan = pinTujuan;
    m.cities = cities;

    // A pin counts as over its city when it is shown, matches x and z closely, and is higher than
    // the city's own height of 1. How much higher is left open.
    auto over = [](GameObject& pin, float x) {
        const Vector3 p = pin.transform().position();
        return pin.activeSelf() && std::abs(p.x - x) < 1e-4f && std::abs(p.z - 5.f) < 1e-4f && p.y > 1.f;
    };
    frames(1);
    EXPECT_TRUE(over(pinAsal, 10.f));
    EXPECT_TRUE(over(pinTujuan, 60.f));
    tujuan.text = "Atlantis";
    frames(1);
    EXPECT_FALSE(pinTujuan.activeSelf());
    // The unknown name hides its own pin and leaves the other where it was.
    EXPECT_TRUE(over(pinAsal, 10.f));
    // This also shows that a hidden pin comes back once its name is a city again.
    tujuan.text = "Solo";  // both on one city: both pins there
    frames(1);
    EXPECT_TRUE(over(pinTujuan, 10.f));
}

}  // namespace
}  // namespace lj::test
