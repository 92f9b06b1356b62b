// The menu's navigation, balance, ads, leaving for the trip, the first-run grant and the
// garage, and the settings buttons.
#include "MenuFixture.h"
#include "common/Keuangan.h"
#include "menu/ButtonClick.h"
#include "platform/core/NumberFormat.h"
#include "platform/render/RenderSettings.h"

#include <array>
#include <functional>
#include <vector>

namespace lj::test {
namespace {

using Store = PersistentStore;

// Nothing is stored before menu(), so the missing balance marks a first launch. The first frame
// then writes 1000, grants vehicle 0 by storing 3 under its key, and sets the first-run mark to 3.
TEST_F(MenuTest, FirstLaunchGrantsVehicle0AndLeavesNoSelectionAndNoCities) {
    LogCapture log;
    MenuManager& m = menu();
    // Creation writes the default route...
    EXPECT_EQ(Store::GetString(Keys::KotaAsal), "Jakarta");
    frames(1);
    // ...and the first frame's reset of a store without a balance erases it again.
    EXPECT_EQ(Store::GetInt(Keys::Currency), 1000);
    EXPECT_EQ(Store::GetInt(Keys::Car(0)), 3);
    EXPECT_EQ(Store::GetInt(Keys::FirstRun), 3);
    EXPECT_FALSE(Store::HasKey(Keys::CarID));
    EXPECT_FALSE(Store::HasKey(Keys::KotaAsal));
    EXPECT_FALSE(Store::HasKey(Keys::KotaTujuan));
    EXPECT_TRUE(log.contains("Uang Di reset"));
    EXPECT_EQ(m.Uang->text, NumberFormat::N0(1000));
    // Vehicle 0 on the stand, owned: the select button.
    ASSERT_NE(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Bus 0");
    EXPECT_TRUE(active(m.Play));
    EXPECT_FALSE(active(m.Buy));
    EXPECT_EQ(m.vehicleNameText->text, "Elf");
    // App-open ad, then the banner after the balance and again at the end.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"appopen", "banner:top", "banner:top"}));
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // The about panel's texts come from the application.
    EXPECT_EQ(m.DataJudul->text, Application::productName());
    EXPECT_EQ(m.DataVersi->text, Application::version());
    EXPECT_EQ(m.Developer->text, Application::companyName());
    EXPECT_EQ(m.Publisher->text, Application::companyName());
    EXPECT_FALSE(m.Judul->text.empty());
    // The title must hold no lowercase ASCII letter; digits, spaces and other characters pass.
    for (char c : m.Judul->text) EXPECT_FALSE(c >= 'a' && c <= 'z') << m.Judul->text;
}

// A stored balance is enough to avoid the reset, so the route written at creation survives the
// first frame. Vehicle 2 is selected but has no ownership key, so the stand offers it for 250000
// with the buy button: being selected does not imply being owned.
TEST_F(MenuTest, SecondLaunchCreatesTheCityKeysAndKeepsThem) {
    Store::SetInt(Keys::Currency, 2500);
    Store::SetInt(Keys::FirstRun, 3);
    Store::SetInt(Keys::CarID, 2);
    MenuManager& m = menu();
    frames(3);
    EXPECT_EQ(Store::GetString(Keys::KotaAsal), "Jakarta");
    EXPECT_EQ(Store::GetString(Keys::KotaTujuan), "Bandung");
    EXPECT_EQ(Store::GetInt(Keys::Currency), 2500);
    EXPECT_EQ(m.ID, 2);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Bus 2");
    EXPECT_FALSE(active(m.Play));
    EXPECT_TRUE(active(m.Buy));
    EXPECT_EQ(m.vehiclePriceText->text, NumberFormat::N0(250000));
}

// Only the origin is stored beforehand. It must stay Solo while the missing destination is filled
// with Bandung, so each default is applied to its own key and not to the pair.
TEST_F(MenuTest, ChosenCitiesSurviveANewMenu) {
    Store::SetInt(Keys::Currency, 10);
    Store::SetString(Keys::KotaAsal, "Solo");
    menu();
    frames(1);
    EXPECT_EQ(Store::GetString(Keys::KotaAsal), "Solo");
    EXPECT_EQ(Store::GetString(Keys::KotaTujuan), "Bandung");
}

// With three vehicles the valid indexes are 0 to 2, so 99 falls back to 0. Exactly one warning is
// expected, which also catches a message repeated by a second lookup.
TEST_F(MenuTest, AStoredSelectionOutsideTheGarageShowsVehicle0) {
    Store::SetInt(Keys::Currency, 10);
    Store::SetInt(Keys::CarID, 99);
    LogCapture log;
    MenuManager& m = menu();
    frames(1);
    EXPECT_EQ(m.ID, 0);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Bus 0");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

// Runs each button twice, once with the ten objects off and once with them on. One start state
// alone could not tell an object the button sets from one that already had the wanted state.
TEST_F(MenuTest, EachPanelButtonSetsItsRow) {
    // MapCamera, Home, Settings, Garage, Map, About, Gallery, MP3, Video, Loading; -1 unchanged.
    struct Row {
        const char* name;
        void (MenuManager::*op)();
        // The order must match objs below, since both are read with the same index.
        std::array<int, 10> want;
    };
    const Row rows[] = {
        {"TombolHome", &MenuManager::TombolHome, {0, 1, 0, 0, 0, 0, 0, 0, 0, -1}},
        {"TombolSettings", &MenuManager::TombolSettings, {0, 1, 1, 0, 0, 0, 0, 0, 0, -1}},
        {"TombolGarage", &MenuManager::TombolGarage, {0, 1, 0, 1, 0, 0, 0, 0, 0, -1}},
        {"TombolMap", &MenuManager::TombolMap, {1, 0, 0, 0, 1, 0, 0, 0, 0, -1}},
        {"TombolAbout", &MenuManager::TombolAbout, {0, 1, 0, 0, 0, 1, 0, 0, 0, -1}},
        {"TombolGallery", &MenuManager::TombolGallery, {0, 1, 0, 0, 0, 0, 1, 0, 0, -1}},
        {"TombolMP3", &MenuManager::TombolMP3, {0, 1, 0, 0, 0, 0, 0, 1, 0, -1}},
        {"TombolVideo", &MenuManager::TombolVideo, {0, 1, 0, 0, 0, 0, 0, 0, 1, -1}},
        {"TombolLoading", &MenuManager::TombolLoading, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        for (bool start : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (start ? " from all on" : " from all off"));
            MenuManager& m = menu();
            frames(1);
            const std::array<Ref<GameObject>, 10> objs = {m.MapCamera, m.CanvasHome, m.CanvasSettings, m.CanvasGarage,
                                                          m.CanvasMap, m.CanvasAbout, m.CanvasGallery, m.CanvasMP3,
                                                          m.CanvasVideo, m.CanvasLoading};
            for (auto& o : objs) o->SetActive(start);
            (m.*r.op)();
            for (size_t i = 0; i < objs.size(); ++i) {
                // For -1 the expected state is the one forced before the press. TombolLoading
                // therefore leaves the map camera on when it started on and off when it started
                // off.
                const int expect = r.want[i] < 0 ? (start ? 1 : 0) : r.want[i];
                EXPECT_EQ(active(objs[i]) ? 1 : 0, expect) << objs[i]->name();
            }
            // Clears the scene so the next pass builds its menu alone. The ads backend is
            // installed again before that menu is created, because the menu asks for ads as early
            // as its launch.
            Engine::instance().reset();
            Ads::setBackend(ads);
        }
    }
}

TEST_F(MenuTest, MapHidesHomeAndHomeBringsItBackWithTheMapCameraOff) {
    MenuManager& m = menu();
    frames(1);
    m.TombolMap();
    EXPECT_FALSE(active(m.CanvasHome));
    EXPECT_TRUE(active(m.MapCamera));
    m.TombolHome();
    EXPECT_TRUE(active(m.CanvasHome));
    EXPECT_FALSE(active(m.MapCamera));
    EXPECT_FALSE(active(m.CanvasMap));
}

// The fade shows the timing: at 0.65 s the alpha is about 0.5 * 0.65 = 0.325 and nothing has
// loaded. Another 0.1 s brings the total to 0.75 s, past the 0.7 s delay, and the scene loads
// once.
TEST_F(MenuTest, PlayAsksForTheInterstitialAndLoadsPlay0_7sLaterWithoutWaitingForTheAd) {
    MenuManager& m = menu();
    frames(1);
    m.TombolPlay();
    EXPECT_EQ(ads->count("interstitial"), 1);
    advance(0.65f);
    EXPECT_EQ(playLoads, 0);
    const float alpha = m.screenFade->color.a;
    EXPECT_NEAR(alpha, 0.33f, 0.04f);  // fading at 0.5 a second, from 0
    advance(0.1f);
    EXPECT_EQ(playLoads, 1);
    EXPECT_TRUE(SceneManager::IsLoaded("Play"));
}

// At speed 2 the alpha gains 2 a second: about 1 after 0.5 s and past 3 after 1.6 s. The fade out
// starts from 3, so 0.9 s leaves about 1.2, still opaque, and 1.6 s brings it to 0 or below.
// Anything timed against a fade has to count 3/speed seconds, not 1/speed.
TEST_F(MenuTest, FadesRunTheirAlphaOver0To3) {
    MenuManager& m = menu();
    frames(1);
    m.startRoutine(m.ScreenFadeIn(2.f));
    advance(0.5f);
    EXPECT_GE(m.screenFade->color.a, 0.95f);  // looks opaque after 1/speed
    EXPECT_LT(m.screenFade->color.a, 3.f);    // but keeps going
    advance(1.1f);
    EXPECT_GE(m.screenFade->color.a, 3.f);
    m.startRoutine(m.ScreenFadeOut(2.f));
    advance(0.9f);
    EXPECT_GE(m.screenFade->color.a, 1.f);  // still fully opaque two thirds of the way
    advance(0.7f);
    EXPECT_LE(m.screenFade->color.a, 0.f);
}

TEST_F(MenuTest, ALoadThroughTheLoadingPanelFillsTheBarToAThirdAtMost) {
    int built = 0;
    // The scene is built in eight steps, each reporting its progress from 1/8 to 8/8. This spreads
    // the load over time, so the bar can be sampled while it is still running.
    SceneManager::RegisterSceneSteps("Jauh", [&built](Scene&) -> BuildTask {
        for (int i = 0; i < 8; ++i) {
            GameObject::Create("potong");
            co_yield (i + 1) / 8.f;
        }
        ++built;
    });
    MenuManager& m = menu();
    frames(1);
    // Copied before the load starts, because the menu goes away with its scene once "Jauh"
    // replaces it. The loop below goes through this reference and no longer touches m.
    Ref<Image> bar = m.loadingBar;
    m.GantiScenePlay("Jauh");
    EXPECT_TRUE(active(m.CanvasLoading));
    EXPECT_FALSE(active(m.CanvasHome));
    EXPECT_EQ(ads->count("interstitial"), 1);
    float most = 0.f;
    // The bar is read before each frame and the highest value kept, as it can vanish in the frame
    // that finishes the load. The limit of 40 frames ends the loop if the scene never arrives; the
    // checks after it then fail.
    for (int i = 0; i < 40 && !SceneManager::IsLoaded("Jauh"); ++i) {
        if (bar) most = std::max(most, bar->fillAmount);
        frames(1);
    }
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(SceneManager::IsLoaded("Jauh"));
    EXPECT_GT(most, 0.1f);
    // The small margin absorbs float rounding around one third. The lower bound above proves the
    // bar moved at all, since a bar stuck at 0 would also stay under the limit.
    EXPECT_LE(most, 1.f / 3.f + 1e-5f);
}

TEST_F(MenuTest, EveryResumeAsksForAnAppOpenAdAndPausingAsksForNothing) {
    LogCapture log;
    menu();
    frames(1);
    // The launch has already asked for an app-open ad, so the test compares with this count
    // instead of with zero. Two resumes must add exactly two.
    const int before = ads->count("appopen");
    Engine::instance().applicationPause(true);
    EXPECT_EQ(ads->count("appopen"), before);
    Engine::instance().applicationPause(false);
    Engine::instance().applicationPause(true);
    Engine::instance().applicationPause(false);
    EXPECT_EQ(ads->count("appopen"), before + 2);
    EXPECT_EQ(log.count("Iklan Open App selesai ditampilkan setelah kembali dari latar belakang."), 2);
}

// The unset links open nothing, and neither do the promo indexes outside the list. Promo 0 does
// open something without being set: the handler receives its default text KOSONG as it stands.
TEST_F(MenuTest, LinksOpenOnlyWhenSetAndRateOpensTheStorePageOfThisApplication) {
    std::vector<std::string> opened;
    Application::setUrlHandler([&opened](const std::string& u) { opened.push_back(u); });
    MenuManager& m = menu();
    frames(1);
    m.TombolInstagram();
    m.TombolYoutube();
    m.TombolMore();
    m.TombolPromo(7);
    m.TombolPromo(8);   // past the last: nothing
    m.TombolPromo(-1);
    EXPECT_TRUE(opened.empty());
    m.linkYoutube = "https://example.org/kanal";
    m.TombolYoutube();
    m.TombolPromo(0);
    m.TombolRate();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://example.org/kanal");
    EXPECT_EQ(opened[1], "KOSONG");
    // The path is 23 characters long, so this position means it stands directly before the
    // application identifier, and the identifier ends the address. A missing path gives npos and
    // fails the comparison.
    EXPECT_EQ(opened[2].find("/store/apps/details?id="), opened[2].size() - Application::identifier().size() - 23);
    EXPECT_EQ(opened[2].substr(opened[2].size() - Application::identifier().size()), Application::identifier());
    // The handler holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    Application::setUrlHandler(nullptr);
}

TEST_F(MenuTest, TheBalanceTextFollowsTheStoreEveryFrame) {
    MenuManager& m = menu();
    frames(1);
    Store::SetInt(Keys::Currency, 123456);
    frames(1);
    EXPECT_EQ(m.Uang->text, NumberFormat::N0(123456));
    // The text is optional: with the reference empty, the frame step must skip it and still leave
    // the stored balance in Keuangan::currency.
    m.Uang = Ref<Text>();  // no balance text: everything else goes on
    frames(2);
    EXPECT_EQ(Keuangan::currency, 123456);
}

// ---------------------------------------------------------------- garage

// The garage pays with the balance the money account reads, not with a raw stored int: a
// stored balance that cannot be read counts as the starting 1000 there too.
TEST_F(MenuTest, BuyingReadsTheBalanceAsTheMoneyAccountDoes) {
    Store::SetString(Keys::Currency, "lima ribu");
    Store::SetInt(Keys::FirstRun, 3);
    MenuManager& m = menu();
    // Lowered from 1500 so that the fallback balance of 1000 can pay for it: 1000 - 800 leaves the
    // 200 expected below. A raw integer read of the text would not give that result.
    m.Values[1] = 800;
    frames(1);
    m.TombolGarage();
    m.NextCar();
    ASSERT_EQ(m.ID, 1);
    m.BuyCar();
    EXPECT_EQ(Store::GetInt(Keys::Car(1)), 3);
    EXPECT_EQ(Store::GetInt(Keys::Currency), 200);
    EXPECT_FALSE(active(m.Shop));
}

// The price check must accept equality. With 1500 the purchase leaves 0 and turns the select
// button on; with 1499 nothing is written, the garage panel closes and the shop opens, while the
// buy button stays for a later try.
TEST_F(MenuTest, BuyingAtExactlyThePriceSucceedsAndOneBelowShowsTheShop) {
    for (int below : {0, 1}) {
        SCOPED_TRACE(below ? "one below" : "exactly");
        Store::SetInt(Keys::Currency, 1500 - below);
        Store::SetInt(Keys::FirstRun, 3);
        MenuManager& m = menu();
        frames(1);
        m.TombolGarage();
        m.NextCar();
        ASSERT_EQ(m.ID, 1);
        EXPECT_TRUE(active(m.Buy));
        m.BuyCar();
        if (!below) {
            EXPECT_EQ(Store::GetInt(Keys::Currency), 0);
            EXPECT_EQ(Store::GetInt(Keys::Car(1)), 3);
            EXPECT_TRUE(active(m.Play));
            EXPECT_FALSE(active(m.Buy));
            EXPECT_FALSE(active(m.Shop));
        } else {
            EXPECT_EQ(Store::GetInt(Keys::Currency), 1499);
            EXPECT_FALSE(Store::HasKey(Keys::Car(1)));
            EXPECT_TRUE(active(m.Shop));
            EXPECT_FALSE(active(m.CanvasGarage));
            EXPECT_TRUE(active(m.Buy));
        }
        // The second pass expects no ownership key for vehicle 1, although the first pass has just
        // bought it, so it depends on this reset emptying the store as well as the scene.
        Engine::instance().reset();
        Ads::setBackend(ads);
    }
}

TEST_F(MenuTest, BrowsingStopsAtTheEndsButStillRecreatesTheVehicleAndClicks) {
    Store::SetInt(Keys::Currency, 10);
    MenuManager& m = menu();
    frames(1);
    // A Ref tests false once its object is destroyed, which is how the test tells a recreated Bus
    // 0 from the same object left in place. A raw pointer could not be checked that way.
    Ref<GameObject> first = *GameObject::FindWithTag("Player");
    m.PrevCar();
    EXPECT_EQ(m.ID, 0);
    // The old vehicle is checked only after a frame has passed. Exactly one tagged object must
    // then remain, or lookups by tag could return the wrong bus.
    frames(1);
    EXPECT_FALSE(first);  // destroyed and made again
    ASSERT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Bus 0");
    m.NextCar();
    m.NextCar();
    // Three steps from 0 would reach 3, but the index stops at the last vehicle, 2.
    m.NextCar();
    frames(1);
    EXPECT_EQ(m.ID, 2);
    ASSERT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(GameObject::FindWithTag("Player")->name(), "Bus 2");
    EXPECT_EQ(m.vehicleNameText->text, "Patas");
    // Browsing alone never changes the selection.
    EXPECT_FALSE(Store::HasKey(Keys::CarID));
}

// The first frame grants vehicle 0, so only index 0 has the select button. The buttons and price
// are checked straight after each NextCar, without a frame between, so browsing has to update them
// itself. The last NextCar of the loop runs at the end of the list and changes no index.
TEST_F(MenuTest, OnAFirstLaunchOnlyVehicle0ShowsTheSelectButton) {
    MenuManager& m = menu();
    frames(1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.ID, i);
        EXPECT_EQ(active(m.Play), i == 0);
        EXPECT_EQ(active(m.Buy), i != 0);
        EXPECT_EQ(m.vehiclePriceText->text, NumberFormat::N0(m.Values[static_cast<size_t>(i)]));
        m.NextCar();
    }
}

TEST_F(MenuTest, SelectWritesTheVehicleAndOpensTheMap) {
    Store::SetInt(Keys::Currency, 10);
    // Ownership is stored as the value 3 under the vehicle's own key. Selecting vehicle 2 relies
    // on it being owned.
    Store::SetInt(Keys::Car(2), 3);
    MenuManager& m = menu();
    frames(1);
    m.NextCar();
    m.NextCar();
    m.SelectCar();
    // The default of -1 keeps a missing key from passing for a stored vehicle index.
    EXPECT_EQ(Store::GetInt(Keys::CarID, -1), 2);
    EXPECT_TRUE(active(m.CanvasMap));
    EXPECT_TRUE(active(m.MapCamera));
    EXPECT_FALSE(active(m.CanvasHome));
}

// Hapus empties the store and puts the balance back to 1000 at once, in the text as well as in the
// store. The grant of vehicle 0 belongs to a menu's first frame, which this menu has already had,
// so its later frames must not repeat it.
TEST_F(MenuTest, ResetClearsEverythingShowsA1000BalanceAndGrantsVehicle0OnlyAtTheNextMenu) {
    Store::SetInt(Keys::Currency, 777);
    Store::SetInt(Keys::FirstRun, 3);
    Store::SetInt(Keys::Car(0), 3);
    Store::SetInt(Keys::Car(1), 3);
    Store::SetString(Keys::Graphic, "High");
    MenuManager& m = menu();
    frames(1);
    m.konfirmasi();
    EXPECT_TRUE(active(m.Konfirmasi));
    m.Hapus();
    EXPECT_EQ(m.Uang->text, NumberFormat::N0(1000));
    EXPECT_EQ(Store::GetInt(Keys::Currency), 1000);
    for (auto k : {Keys::FirstRun, Keys::Graphic, Keys::KotaAsal}) EXPECT_FALSE(Store::HasKey(k)) << k;
    EXPECT_FALSE(Store::HasKey(Keys::Car(0)));
    EXPECT_FALSE(Store::HasKey(Keys::Car(1)));
    // Stepping away and back makes the garage work out the buttons for vehicle 0 again, now
    // against the emptied store.
    m.NextCar();
    m.PrevCar();
    EXPECT_FALSE(active(m.Play));  // vehicle 0 waits for the next first frame
    EXPECT_TRUE(active(m.Buy));
    frames(2);
    EXPECT_FALSE(Store::HasKey(Keys::Car(0)));
}

// The reward is handled in two stages. The ad callback adds the money, 1200 + 500 = 1700, and the
// next frame step closes the shop, opens the garage and leaves the rewarded flag cleared. The
// checks before and after that frame fix this order.
TEST_F(MenuTest, AWatchedFreeMoneyAdAddsExactly500AndReturnsToTheGarageOnTheNextFrame) {
    LogCapture log;
    Store::SetInt(Keys::Currency, 1200);
    MenuManager& m = menu();
    frames(1);
    m.TombolGarage();
    m.NextCar();
    m.BuyCar();  // 1500 > 1200: the shop
    ASSERT_TRUE(active(m.Shop));
    // Holds the result back until finishPending(), so the test can look at the menu while the ad
    // is still running.
    ads->completeAtOnce = false;
    m.FreeMoney();
    EXPECT_EQ(ads->count("rewarded"), 1);
    frames(2);
    EXPECT_TRUE(active(m.Shop));  // still watching
    ads->finishPending();
    EXPECT_EQ(Store::GetInt(Keys::Currency), 1700);
    EXPECT_TRUE(log.contains("Pemain mendapatkan reward."));
    EXPECT_TRUE(active(m.Shop));  // the panels change in the frame step, not in the callback
    frames(1);
    EXPECT_FALSE(active(m.Shop));
    EXPECT_TRUE(active(m.CanvasGarage));
    EXPECT_FALSE(m.rewarded);
    EXPECT_EQ(m.Uang->text, NumberFormat::N0(1700));
}

// FreeMoney sends its request even when the backend reports no rewarded ad, hence the count of 1.
// An ad that is not watched to the end pays nothing and leaves the shop open, so the player can
// try again.
TEST_F(MenuTest, AnUnfinishedFreeMoneyAdChangesNothing) {
    LogCapture log;
    Store::SetInt(Keys::Currency, 1200);
    MenuManager& m = menu();
    frames(1);
    m.Shop->SetActive(true);
    ads->watchToEnd = false;
    ads->rewardedAvailable = false;  // not asked: the service decides
    m.FreeMoney();
    frames(1);
    EXPECT_EQ(ads->count("rewarded"), 1);
    EXPECT_EQ(Store::GetInt(Keys::Currency), 1200);
    EXPECT_TRUE(log.contains("Iklan tidak ditonton sampai selesai."));
    EXPECT_TRUE(active(m.Shop));
}

// Unlike FreeMoney, Freemobil looks at availability first: without an ad it sends no request at
// all. Only the third case, available and watched, stores 3 for vehicle 1, and the balance stays
// at 50 each time because the vehicle is not paid for.
TEST_F(MenuTest, AFreeVehicleAdGivesTheVehicleOnTheStandOnlyWhenWatchedAndAvailable) {
    struct Case {
        bool available, watched, owned;
    };
    for (Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.available) + std::to_string(c.watched));
        Store::SetInt(Keys::Currency, 50);
        MenuManager& m = menu();
        frames(1);
        m.NextCar();
        ads->rewardedAvailable = c.available;
        ads->watchToEnd = c.watched;
        m.Freemobil();
        EXPECT_EQ(ads->count("rewarded"), c.available ? 1 : 0);
        EXPECT_EQ(Store::GetInt(Keys::Car(1)) == 3, c.owned);
        EXPECT_EQ(active(m.Play), c.owned);
        EXPECT_EQ(Store::GetInt(Keys::Currency), 50);
        Engine::instance().reset();
        // The same ads object serves all three cases, so its recorded calls are cleared here;
        // otherwise the rewarded count would run on from one case to the next.
        ads->calls.clear();
        Ads::setBackend(ads);
    }
}

// Browsing on while the video plays does not move the reward to the bus now on the stand.
TEST_F(MenuTest, TheFreeVehicleIsTheOneOnTheStandWhenTheVideoWasAskedFor) {
    Store::SetInt(Keys::Currency, 50);
    MenuManager& m = menu();
    frames(1);
    ads->completeAtOnce = false;
    m.NextCar();
    m.Freemobil();
    m.NextCar();
    frames(1);
    ads->finishPending();
    frames(1);
    EXPECT_EQ(Store::GetInt(Keys::Car(1)), 3);
    EXPECT_FALSE(Store::HasKey(Keys::Car(2)));
    EXPECT_FALSE(active(m.Play));  // the stand shows bus 2, still not owned
    m.PrevCar();
    frames(1);
    EXPECT_TRUE(active(m.Play));
}

// Two rewards are pending when the menu is destroyed, and they end differently. The money goes to
// the store, 50 + 500 = 550, while the free vehicle is dropped. Neither callback may count on the
// menu still existing.
TEST_F(MenuTest, ARewardArrivingAfterTheMenuIsGoneIsSafe) {
    Store::SetInt(Keys::Currency, 50);
    MenuManager& m = menu();
    frames(1);
    ads->completeAtOnce = false;
    m.FreeMoney();
    m.NextCar();
    m.Freemobil();
    // The reference m must not be used after the next frame, so the checks below read only the
    // store.
    Destroy(&m.gameObject());
    frames(1);
    ads->finishPending();
    EXPECT_EQ(Store::GetInt(Keys::Currency), 550);  // the money still arrives
    EXPECT_FALSE(Store::HasKey(Keys::Car(1)));      // the stand is gone with its vehicle
}

// ---------------------------------------------------------------- settings

TEST_F(MenuTest, EachSettingsButtonWritesOneKey) {
    struct Row {
        void (MenuManager::*op)();
        std::string_view key;
        const char* value;
    };
    // Several buttons share one key, with three rows each for steering, graphics and traffic, so a
    // later press has to replace the earlier value.
    const Row rows[] = {
        {&MenuManager::SetirTombol, Keys::Setir, "Tombol"},   {&MenuManager::SetirTilt, Keys::Setir, "Tilt"},
        {&MenuManager::SetirKiri, Keys::Setir, "Kiri"},       {&MenuManager::GraphicLow, Keys::Graphic, "Low"},
        {&MenuManager::GraphicMedium, Keys::Graphic, "Medium"}, {&MenuManager::GraphicHigh, Keys::Graphic, "High"},
        {&MenuManager::TrafficLow, Keys::Traffic, "Low"},     {&MenuManager::TrafficMedium, Keys::Traffic, "Medium"},
        {&MenuManager::TrafficHigh, Keys::Traffic, "High"},
    };
    Store::SetInt(Keys::Currency, 50);
    MenuManager& m = menu();
    frames(1);
    for (const Row& r : rows) {
        const auto before = Store::keys();
        (m.*r.op)();
        EXPECT_EQ(Store::GetString(r.key), r.value) << r.value;
        EXPECT_EQ(Store::kindOf(r.key), StoreKind::Text);
        auto after = Store::keys();
        // A press may add one key at most: its own, the first time. The second and third buttons
        // of a group find that key present and add none, so a stray write of another new key would
        // show up here.
        EXPECT_LE(after.size(), before.size() + 1);
    }
    // Day and night is stored as an integer, unlike the text settings above, so whoever reads it
    // has to use the integer call.
    m.daynight(2);
    EXPECT_EQ(Store::GetInt(Keys::DayNight), 2);
    EXPECT_EQ(Store::kindOf(Keys::DayNight), StoreKind::Int);
}

// The graphics buttons only record a choice. The menu stays at quality level 2, the level it sets
// at launch, even after High has been pressed.
TEST_F(MenuTest, GraphicsHighThenLowLeavesLowAndTheMenuKeepsItsOwnQuality) {
    Store::SetInt(Keys::Currency, 50);
    MenuManager& m = menu();
    frames(1);
    m.GraphicHigh();
    m.GraphicLow();
    EXPECT_EQ(Store::GetString(Keys::Graphic), "Low");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
}

// ---------------------------------------------------------------- press animation

TEST_F(MenuTest, AClickedButtonShrinksForThreePhysicsStepsThenReturns) {
    ButtonClick* bc = nullptr;
    Button* b = nullptr;
    {
        ConstructionBatch batch;
        GameObject& g = CreateWidget("Tombol", nullptr);
        b = &g.AddComponent<Button>();
        bc = &g.AddComponent<ButtonClick>();
    }
    frames(1);
    EXPECT_EQ(bc->transform().localScale(), bc->from);
    b->onClick.Invoke();
    // Small frames of 0.01 s let the test look inside the short animation: the button is still
    // small 0.05 s after the click and back at its full scale by 0.08 s.
    frames(1, 0.01f);
    EXPECT_EQ(bc->transform().localScale(), bc->to);
    advance(0.04f, 0.01f);
    EXPECT_EQ(bc->transform().localScale(), bc->to);
    advance(0.03f, 0.01f);
    EXPECT_EQ(bc->transform().localScale(), bc->from);
}

}  // namespace
}  // namespace lj::test

namespace lj::test {
namespace {

// The choice is stored as 0 for off and 1 for on, and reading it with -1 proves that the key was
// written. Checking the last ads call shows that each press also acts on the banner at once.
TEST_F(MenuTest, TheAdsButtonTurnsBannersOffAndOnAgain) {
    Store::SetInt(Keys::Currency, 50);
    MenuManager& m = menu();
    frames(1);
    EXPECT_TRUE(m.IklanOn());
    m.TombolIklan();
    EXPECT_EQ(Store::GetInt(Keys::Iklan, -1), 0);
    EXPECT_EQ(ads->calls.back(), "banner:hide");
    m.TombolIklan();
    EXPECT_EQ(Store::GetInt(Keys::Iklan, -1), 1);
    EXPECT_EQ(ads->calls.back(), "banner:top");
}

// Browsing the garage and leaving it without choosing puts the selected bus back on the
// stand, with its own name and price: the home panel never shows one bus and drives another.
TEST_F(MenuTest, LeavingTheGarageWithoutChoosingPutsTheSelectedBusBackOnTheStand) {
    struct Case {
        const char* leave;
        void (MenuManager::*fn)();
    };
    // Three different exits are tried because each button has its own method, and each of them has
    // to restore the selected vehicle.
    for (Case c : {Case{"home", &MenuManager::TombolHome}, Case{"map", &MenuManager::TombolMap},
                   Case{"settings", &MenuManager::TombolSettings}}) {
        SCOPED_TRACE(c.leave);
        Store::SetInt(Keys::Currency, 10);  // a balance: not a reset store
        Store::SetInt(Keys::FirstRun, 3);
        Store::SetInt(Keys::Car(1), 3);
        Store::SetInt(Keys::CarID, 1);
        MenuManager& m = menu();
        frames(1);
        ASSERT_EQ(m.ID, 1);
        m.TombolGarage();
        // Moves the stand to vehicle 2 without selecting it, so ID and the stored CarID now
        // differ. Leaving must settle this in favour of the stored 1.
        m.NextCar();
        frames(1);
        ASSERT_EQ(m.ID, 2);
        (m.*c.fn)();
        frames(1);
        EXPECT_EQ(m.ID, 1);
        GameObject* shown = GameObject::FindWithTag("Player");
        ASSERT_NE(shown, nullptr);
        EXPECT_NE(shown->name().find("Bus 1"), std::string::npos) << shown->name();
        EXPECT_EQ(m.vehicleNameText->text, "Kota");
        EXPECT_TRUE(active(m.Play));
        EXPECT_FALSE(active(m.Buy));
        EXPECT_EQ(Store::GetInt(Keys::CarID), 1);
        // The engine is not reset here, so the menu and the vehicle are destroyed by hand. A
        // leftover bus would keep the Player tag and could be found in place of the next pass's
        // vehicle.
        Destroy(&m.gameObject());
        Destroy(shown);
        frames(1);
    }
}

// Under an owned bus the stand says "Dimiliki" in place of "Harga Rp 0"; a bus for sale
// shows its price, and buying it turns the caption over at once.
TEST_F(MenuTest, AnOwnedBusSaysDimilikiAndABusForSaleShowsItsPrice) {
    Store::SetInt(Keys::Currency, 2000);
    MenuManager& m = menu();
    // These two texts are not part of the fixture's menu, so the other tests run with them empty
    // and the garage has to cope with that. Here they are set before the first frame, which then
    // picks the caption for vehicle 0.
    m.vehiclePriceLabel = text("HargaLabel");
    m.vehiclePriceLabel->text = "Harga  Rp";
    m.vehicleOwnedText = text("Dimiliki");
    m.vehicleOwnedText->text = "Dimiliki";
    // An empty reference counts as not shown, so a text that was never wired cannot pass as
    // visible.
    auto shows = [](const Ref<Text>& t) { return t && t->gameObject().activeSelf(); };
    frames(1);
    EXPECT_TRUE(shows(m.vehicleOwnedText));  // bus 0, owned from the first launch
    EXPECT_FALSE(shows(m.vehiclePriceText));
    EXPECT_FALSE(shows(m.vehiclePriceLabel));
    m.NextCar();
    EXPECT_FALSE(shows(m.vehicleOwnedText));
    EXPECT_TRUE(shows(m.vehiclePriceText));
    EXPECT_TRUE(shows(m.vehiclePriceLabel));
    EXPECT_EQ(m.vehiclePriceText->text, NumberFormat::N0(1500));
    // The balance of 2000 covers the price of 1500. No frame runs before the next checks, so
    // BuyCar itself has to switch the caption.
    m.BuyCar();
    EXPECT_TRUE(shows(m.vehicleOwnedText));
    EXPECT_FALSE(shows(m.vehiclePriceText));
}

}  // namespace
}  // namespace lj::test
