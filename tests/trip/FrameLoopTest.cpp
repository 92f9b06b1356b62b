// The frame loop and the heads-up display: balance, buttons, finish and sea, sensors, rewarded teleport.
#include "TripFixture.h"

#include "common/Keuangan.h"
#include "platform/core/NumberFormat.h"
#include "trip/KapalManager.h"
#include "trip/PenumpangManager.h"
#include "trip/PickupManager.h"

#include <algorithm>

namespace lj::test {
namespace {

using FrameLoopTest = TripTest;

// Runs the GameManager through whole frames and checks what the player sees: the balance, panels,
// buttons and the way back to the menu. Inputs come as method calls, as sensor flags set by hand
// or by moving the vehicle into a trigger, and most take effect only when a later frame or settle
// has run. Advertisement counts and menuLoads show how often something was asked for, which
// matters because the frame loop sees the same flags again every frame.
TEST_F(FrameLoopTest, TheBalanceIsReloadedEveryFrameAndShownWithGroupedThousands) {
    // Fixes the thousands separator, which would otherwise depend on the culture in force.
    NumberFormat::setCulture("en");
    GameManager& m = trip();
    frames(1);
    EXPECT_EQ(m.Uang->text, "1,000");  // a fresh store starts at 1000
    // Written straight to the store, past Keuangan, so only a reload in the next frame can show
    // it.
    PersistentStore::SetInt(Keys::Currency, 1234567);
    frames(1);
    EXPECT_EQ(m.Uang->text, "1,234,567");
    // 1234567 - 1234867 = -300: a balance below zero is shown with its sign and not held at 0.
    Keuangan::AddCurrency(-1234867);
    frames(1);
    EXPECT_EQ(m.Uang->text, "-300");
}

TEST_F(FrameLoopTest, ParkingBrakeTogglesItsPictureLampAndState) {
    GameManager& m = trip();
    frames(1);
    m.ToggleParking();
    EXPECT_TRUE(m.ReverseGear);
    EXPECT_TRUE(m.RemStatus);
    EXPECT_EQ(m.ParkingTarget->sprite, m.Parking_On);
    EXPECT_EQ(m.IndParkir->color, m.redColor);
    m.ToggleParking();
    EXPECT_FALSE(m.RemStatus);
    EXPECT_EQ(m.ParkingTarget->sprite, m.Parking_Off);
    EXPECT_EQ(m.IndParkir->color, m.originalColor);
    // Pins the idle grey itself; the check above would pass with any value of originalColor.
    EXPECT_EQ(m.originalColor, Color(0.4f, 0.4f, 0.4f, 1.f));
}

TEST_F(FrameLoopTest, TheHideButtonAlternatesTheAlphaAndTheFadedControlsStillTakeTouches) {
    GameManager& m = trip();
    startUp();
    ASSERT_FLOAT_EQ(hideGroup->alpha(), 1.f);
    // The first press hides. isKontrol runs the other way round: it is true while the controls are
    // hidden.
    const bool alpha[] = {false, true, false, true};
    for (bool visible : alpha) {
        m.SembunyiKontrol();
        EXPECT_FLOAT_EQ(hideGroup->alpha(), visible ? 1.f : 0.f);
        EXPECT_EQ(shown(m.Minimap), visible);
        EXPECT_EQ(m.isKontrol, !visible);
        int before = gasClicks;
        // Press and release at the same point make one click, which must be counted at alpha 0
        // just as at 1.
        UiSystem::instance().pointerDown(0, {640.f, 360.f});
        UiSystem::instance().pointerUp(0, {640.f, 360.f});
        EXPECT_EQ(gasClicks, before + 1);
    }
}

TEST_F(FrameLoopTest, TheMapHidesTheControlsAndClosingItBringsThemBack) {
    GameManager& m = trip();
    frames(1);
    m.TampilMap();
    EXPECT_TRUE(shown(m.PanelMap));
    EXPECT_FALSE(shown(m.PanelKontrol));
    EXPECT_FALSE(shown(m.PanelTopMenu));
    m.TutupMap();
    EXPECT_FALSE(shown(m.PanelMap));
    EXPECT_TRUE(shown(m.PanelKontrol));
    EXPECT_TRUE(shown(m.PanelTopMenu));
}

TEST_F(FrameLoopTest, ReachingTheFinishShowsItsPanelOnEveryLaterFrame) {
    GameManager& m = trip();
    startUp();
    EXPECT_FALSE(m.Finish);
    EXPECT_FALSE(shown(m.PanelFinish));
    moveTo(markers["Bandung"]->transform().position());
    settle();
    EXPECT_TRUE(m.vehicleManager->Finish);
    EXPECT_TRUE(m.Finish);
    EXPECT_TRUE(shown(m.PanelFinish));
    EXPECT_FALSE(shown(m.PanelKontrol));
    EXPECT_FALSE(shown(m.PanelTopMenu));
    // Leaving the volume changes nothing, and showing the controls again lasts one frame at most.
    moveTo(markers["Jakarta"]->transform().position());
    // Closing the map normally shows the controls again; with Finish set, the next frame has to
    // hide them once more.
    m.TutupMap();
    settle();
    EXPECT_TRUE(m.Finish);
    EXPECT_FALSE(shown(m.PanelKontrol));
    EXPECT_FALSE(shown(m.PanelTopMenu));
    EXPECT_TRUE(shown(m.PanelFinish));
    EXPECT_FALSE(m.Laut);
    advance(5.f);
    EXPECT_EQ(menuLoads, 0);  // the finish waits for the player
}

TEST_F(FrameLoopTest, FallingIntoTheSeaShowsTheFailurePanelAndReturnsToTheMenuOnceAbout3sLater) {
    GameManager& m = trip();
    auto& sea = GameObject::Create("Laut");
    sea.setTag("Laut");
    // Far from the route, with the box centred on the very point the vehicle is moved to, so it
    // lands inside the trigger.
    sea.transform().setPosition({-5000.f, -5.f, 0.f});
    auto& box = sea.AddComponent<BoxCollider>();
    box.size = {200.f, 10.f, 200.f};
    box.isTrigger = true;
    startUp();
    // Taken after start-up, so only interstitials from the fall itself are counted.
    const int interstitials = ads->count("interstitial");
    moveTo({-5000.f, -5.f, 0.f});
    settle();
    EXPECT_TRUE(m.Laut);
    EXPECT_TRUE(shown(m.PanelFailed));
    EXPECT_FALSE(shown(m.PanelKontrol));
    advance(2.8f);
    EXPECT_EQ(menuLoads, 0);
    EXPECT_GT(fade(), 0.9f);  // the screen has gone dark
    advance(0.4f);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(ads->count("interstitial") - interstitials, 1);
    // The failure state lasts, so a return started afresh on each frame would show up here as a
    // second load.
    advance(4.f);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(FrameLoopTest, TheMenuButtonAsksForOneInterstitialHoweverOftenItIsPressed) {
    GameManager& m = trip();
    startUp();
    m.KembaliKemenu();
    advance(1.f);
    m.KembaliKemenu();
    EXPECT_EQ(ads->count("interstitial"), 1);
    // That makes 2.9 s since the first press and 1.9 since the second. The load by 3.2 s shows
    // that the second press neither restarted the wait nor added another.
    advance(1.9f);
    EXPECT_EQ(menuLoads, 0);
    advance(0.3f);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(ads->count("interstitial"), 1);
}

TEST_F(FrameLoopTest, LeavingForTheMenuDuringAChunkChangeKeepsTheScreenDark) {
    GameManager& m = trip();
    startUp();
    moveTo(exitOf(2));
    // Long enough to be inside the chunk change, whose own fade is still to finish when the menu
    // is asked for.
    advance(2.5f);
    m.KembaliKemenu();
    // The way back fades in from clear; once black, nothing (the chunk's end) clears it again.
    bool black = false;
    float darkest = 1.f;
    runUntil([&] {
        if (menuLoads > 0) return true;
        // Stays true once the screen has been fully black, so darkest then records the lowest fade
        // from that moment on. Any clearing by the chunk's end would pull it below 1.
        black = black || fade() >= 1.f;
        if (black) darkest = std::min(darkest, fade());
        return false;
    }, 4.f);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_TRUE(black);
    EXPECT_FLOAT_EQ(darkest, 1.f);
    EXPECT_EQ(ads->count("interstitial"), 2);  // the chunk's and the way back's
}

TEST_F(FrameLoopTest, SensorFlagsShowTheirButtonsAndCopyWhatTheySaw) {
    GameManager& m = trip();
    auto& bus = *player();
    auto& pickup = bus.AddComponent<PickupManager>();
    auto& penumpang = bus.AddComponent<PenumpangManager>();
    auto& kapal = bus.AddComponent<KapalManager>();
    auto button = [](const char* n) {
        auto& g = GameObject::Create(n);
        g.SetActive(false);
        return &g;
    };
    m.ButtonPickup = button("ButtonPickup");
    m.ButtonBukaPintu = button("ButtonBukaPintu");
    m.ButtonPintuKapal = button("ButtonPintuKapal");
    m.ButtonKapal = button("ButtonKapal");
    auto& cargo = GameObject::Create("Cargo");
    auto& cargoTrigger = GameObject::Create("CargoTrigger");
    auto& group = GameObject::Create("Passengers");
    auto& stopTrigger = GameObject::Create("StopTrigger");
    auto& door = GameObject::Create("FerryDoor");
    frames(1);
    // The manager must have found all three sensors, or the flags set below would reach nobody.
    ASSERT_TRUE(m.pickupManager && m.penumpangManager && m.kapalManager);

    // Cargo alone.
    pickup.Pickup = true;
    pickup.Barang = &cargo;
    pickup.Tanda = &cargoTrigger;
    frames(1);
    EXPECT_TRUE(shown(m.ButtonPickup));
    EXPECT_EQ(m.Barang.get(), &cargo);
    // A stop at the same time: its objects win (the passenger step runs after the cargo step).
    penumpang.Penumpang = true;
    penumpang.Barang = &group;
    penumpang.Tanda = &stopTrigger;
    penumpang.daftarPenumpang = {&cargo, &group};
    frames(1);
    EXPECT_TRUE(shown(m.ButtonPickup));
    EXPECT_TRUE(shown(m.ButtonBukaPintu));
    EXPECT_EQ(m.Barang.get(), &group);
    EXPECT_EQ(m.Tanda.get(), &stopTrigger);
    // The list is copied along with the objects, both entries of it.
    EXPECT_EQ(m.daftarPenumpang.size(), 2u);
    pickup.Pickup = false;
    penumpang.Penumpang = false;
    frames(1);
    EXPECT_FALSE(shown(m.ButtonPickup));
    EXPECT_FALSE(shown(m.ButtonBukaPintu));

    // Ferry: the door button and the door's animator, then the go button.
    kapal.KapalBuka = true;
    // The ferry sensor hands its door over through the same Barang field that cargo and passengers
    // used before.
    kapal.Barang = &door;
    frames(1);
    EXPECT_TRUE(shown(m.ButtonPintuKapal));
    EXPECT_EQ(m.Barang.get(), &door);
    kapal.KapalBuka = false;
    kapal.KapalTutup = true;
    frames(1);  // no animator on the door: nothing to close, nothing breaks
    EXPECT_TRUE(shown(m.ButtonPintuKapal));
    kapal.KapalTutup = false;
    kapal.KapalMaju = true;
    frames(1);
    EXPECT_TRUE(shown(m.ButtonKapal));
    EXPECT_TRUE(shown(m.ButtonPintuKapal));  // the other button keeps its state
    kapal.KapalMaju = false;
    frames(1);
    // With none of the three ferry flags set, both buttons go away together.
    EXPECT_FALSE(shown(m.ButtonKapal));
    EXPECT_FALSE(shown(m.ButtonPintuKapal));
}

TEST_F(FrameLoopTest, APendingRewardedTeleportAsksOnceAtATimeAndMovesToTheNearestPointWhenWatched) {
    GameManager& m = trip();
    startUp();
    // Keeps the video open until finishPending, so the frames in between can show whether it is
    // asked for again.
    ads->completeAtOnce = false;
    // The point at (0, 40) is then only about 2.2 away, the root of 1 + 4.
    moveTo(baseOf(2) + Vector3(1.f, 0.f, 38.f));  // nearest: Terrain2/T1 at z = 40
    m.rewarded = true;
    frames(5);
    EXPECT_EQ(ads->count("rewarded"), 1);  // not one per frame while the video plays
    // The first video is broken off, so there must be no teleport and the request has to stay
    // pending.
    ads->watchToEnd = false;
    // Set up before the video ends, so the message is caught.
    LogCapture log;
    ads->finishPending();
    frames(1);
    EXPECT_TRUE(log.contains("Reward ads not complete!!."));
    EXPECT_TRUE(m.rewarded);  // still pending: asked again
    EXPECT_EQ(ads->count("rewarded"), 2);
    ads->watchToEnd = true;
    ads->finishPending();
    frames(1);
    EXPECT_FALSE(m.rewarded);
    // The vehicle stands exactly on the point, with the sideways offset of 1 gone as well.
    EXPECT_EQ(player()->transform().position(), baseOf(2) + Vector3(0.f, 0.f, 40.f));
    frames(3);
    // With the request cleared, further frames must not ask for a third video.
    EXPECT_EQ(ads->count("rewarded"), 2);
}

}  // namespace
}  // namespace lj::test
