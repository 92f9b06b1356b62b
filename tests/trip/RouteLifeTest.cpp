// Life on the route inside a real trip: boarding a stop, swapping cargo, riding a ferry
// and passing railway crossings, with the vehicle's sensors seeing real Bullet triggers.
#include "common/Keuangan.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "trip/KAManager.h"
#include "trip/KapalManager.h"
#include "trip/KapalWalk.h"
#include "trip/PenumpangManager.h"
#include "trip/PenumpangMover.h"
#include "trip/PenumpangTurun.h"
#include "trip/PickupManager.h"
#include "trip/Teleport.h"
#include "trip/TripFixture.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

namespace lj::test {
namespace {

// Builds the states shared by the walkers of one stop. With the flag set, "sit" plays once for
// half a second and hands over to "idle"; without it the clip loops and has no next state, so the
// walker stays in "sit".
std::shared_ptr<AnimatorController> walkerStates(bool sitReturnsToIdle) {
    auto c = std::make_shared<AnimatorController>("Walker");
    c->AddState("idle", AnimationClip::Hold("idle", "", AnimProperty::RotationX, 0.f));
    c->AddState("walk", AnimationClip::Swing("walk", "", AnimProperty::RotationX, -5.f, 5.f, 1.f));
    auto sit = AnimationClip::Move("sit", "", AnimProperty::PositionY, 0.f, -0.4f, 0.5f);
    sit->loop = !sitReturnsToIdle;
    auto& s = c->AddState("sit", sit);
    if (sitReturnsToIdle) s.next = "idle";
    c->AddState("run", AnimationClip::Swing("run", "", AnimProperty::RotationX, -9.f, 9.f, 0.5f));
    return c;
}

// Makes a tagged trigger box. The position is set after parenting and is a world position, so
// callers pass absolute points even for children.
GameObject& trigger(const char* name, const char* tag, Transform* parent, const Vector3& at, const Vector3& size) {
    auto& g = GameObject::Create(name, parent);
    g.setTag(tag);
    g.transform().setPosition(at);
    auto& box = g.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return g;
}

// Adds the route's props to the trip fixture. The helpers read the bus's current position and the
// game manager, so a test calls trip() and startUp() before them, and a stop or seat path is laid
// out around wherever the bus stands at that moment.
class RouteLifeTest : public TripTest {
protected:
    GameObject& bus() { return *player(); }
    // Buttons start hidden, so a shown one proves that a sensor turned it on.
    GameObject* button(const char* n) {
        auto& g = GameObject::Create(n);
        g.SetActive(false);
        return &g;
    }
    void buttons() {
        gm->ButtonBukaPintu = button("ButtonBukaPintu");
        gm->ButtonPickup = button("ButtonPickup");
        gm->ButtonPintuKapal = button("ButtonPintuKapal");
        gm->ButtonKapal = button("ButtonKapal");
    }

    // Ten seat paths on a child of the bus tagged "Waypoint": door, aisle, seat. The
    // aisle waypoint takes the fare, the seat one sits the passenger down.
    void seatPaths() {
        auto& w = GameObject::Create("SeatPaths", &bus().transform());
        w.setTag("Waypoint");
        auto& seats = w.AddComponent<WaypointManager>();
        Vector3 o = bus().transform().position();
        for (int s = 1; s <= WaypointManager::kSeats; ++s) {
            ConstructionBatch batch;
            auto& hg = GameObject::Create("Seat" + std::to_string(s), &w.transform());
            auto& h = hg.AddComponent<WaypointsHolder>();
            // Two seats share a row, each row 0.6 m behind the last. Seats 1 and 2 give (s - 1) /
            // 2 = 0, while seats 9 and 10 give 4, which is 2.4 m back. The integer division is
            // what pairs them.
            float row = 0.6f * static_cast<float>((s - 1) / 2);
            h.CreateWaypoint(o + Vector3(-1.2f, 0.f, 1.5f), "Door");
            h.CreateWaypoint(o + Vector3(0.f, 0.f, 1.0f), "Aisle").callFunction = "PlaySound";
            h.CreateWaypoint(o + Vector3(0.f, 0.f, 1.0f - row), "Row");
            // Odd seats lie left of the aisle and even ones right of it.
            h.CreateWaypoint(o + Vector3(s % 2 ? -0.5f : 0.5f, 0.f, 1.0f - row), "Seat").callFunction = "Sit";
            *seats.seat(s) = &h;
        }
    }

    // A stop beside the bus: its trigger (child 0) and `n` waiting passengers (child 1).
    GameObject& stop(int n, bool sitReturnsToIdle = true) {
        ConstructionBatch batch;
        Vector3 o = bus().transform().position();
        auto& s = GameObject::Create("Halte");
        // The box is 6 m wide and centred 3 m to the left, so it reaches from 6 m out to the
        // middle of the bus and overlaps it where it stands. It has to be created before the
        // group, because the tests fetch the trigger as child 0.
        trigger("Tanda", "Penumpang", &s.transform(), o + Vector3(-3.f, 0.f, 0.f), {6.f, 4.f, 8.f});
        auto& group = GameObject::Create("Penumpang", &s.transform());
        auto states = walkerStates(sitReturnsToIdle);
        for (int i = 0; i < n; ++i) {
            auto& p = GameObject::Create("Orang" + std::to_string(i), &group.transform());
            // Passengers queue along the bus 0.8 m apart, from z = -3 for the first to z = 2.6 for
            // the eighth.
            p.transform().setPosition(o + Vector3(-4.f, 0.f, -3.f + 0.8f * i));
            p.AddComponent<Animator>().runtimeAnimatorController = states;
            auto& m = p.AddComponent<WaypointMover>();
            m.penumpang = true;
            // Each stop asks for seats from 1 upwards, so a second stop wants seats that may
            // already be taken. The seat tests rely on this clash.
            m.tempatDuduk = i + 1;
            m.movementSpeed = 1.5f;
            m.waypointActivationDistance = 0.2f;
            // Left disabled so that the passengers stand waiting and do not walk before boarding.
            m.setEnabled(false);
            p.AddComponent<PenumpangMover>();
        }
        return s;
    }
};

// Follows one boarding from start to end: the sensor shows the button and lists the passengers,
// the press moves the group onto the bus and sinks the trigger, and the walkers then pay in the
// aisle, sit down and ride along.
TEST_F(RouteLifeTest, EightPassengersBoardPayFiveEachAndSitInTheBus) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    seatPaths();
    auto& halte = stop(8);
    GameObject* trig = &halte.transform().GetChild(0)->gameObject();
    settle();
    ASSERT_TRUE(shown(gm->ButtonBukaPintu));
    ASSERT_EQ(gm->daftarPenumpang.size(), 8u);
    const int before = Keuangan::StoredBalance();
    const float trigY = trig->transform().position().y;
    // Fetched before boarding, which moves the group under pickupPoint. Afterwards the stop no
    // longer has a child 1.
    GameObject* group = &halte.transform().GetChild(1)->gameObject();

    gm->AngkutPenumpang();
    EXPECT_TRUE(gm->rotateKiri) << "the left door opens";
    // Sinking the 4 m high box by 10 m takes it clear of the bus, so the sensor sees an exit and
    // the button goes away by itself.
    EXPECT_FLOAT_EQ(trig->transform().position().y, trigY - 10.f);
    EXPECT_TRUE(group->transform().IsChildOf(pm.pickupPoint->transform()));
    settle();
    EXPECT_FALSE(shown(gm->ButtonBukaPintu)) << "the sunk stop is out of reach";

    // Walking: "walk" while moving; everyone seated within a few seconds.
    frames(20);
    auto* first = group->transform().GetChild(0)->gameObject().GetComponent<Animator>();
    EXPECT_EQ(first->currentStateName(), "walk");
    runUntil([&] {
        // A negative currentWaypoint marks a finished path, so the wait ends when the last walker
        // has reached its seat.
        for (Transform* t : group->transform().children())
            if (t->gameObject().GetComponent<WaypointMover>()->currentWaypoint >= 0) return false;
        return true;
    }, 20.f);
    // Eight passengers at 5 each add 40, taken from the store and not from the value in memory.
    EXPECT_EQ(Keuangan::StoredBalance(), before + 8 * PenumpangMover::kFare);
    advance(2.f);  // the sit clip ends and hands back to "idle"
    for (Transform* t : group->transform().children()) {
        EXPECT_EQ(t->gameObject().GetComponent<Animator>()->currentStateName(), "idle") << t->gameObject().name();
        EXPECT_LT(Vector3::Distance(t->position(), bus().transform().position()), 3.f) << "seated inside";
    }
    // Riding along: the passengers move with the bus.
    Vector3 was = group->transform().GetChild(3)->position();
    // The bus jumps 5 m along z, and a seated passenger must shift by the same 5 m through its
    // parent.
    moveTo(bus().transform().position() + Vector3(0.f, 0.f, 5.f));
    frames(1);
    EXPECT_NEAR(group->transform().GetChild(3)->position().z, was.z + 5.f, 1e-3f);
    EXPECT_EQ(Keuangan::StoredBalance(), before + 40);
}

// Passengers leave through the door once the vehicle is marked as finished. They pass the fare
// waypoint's path again on the way, so the balance is compared with what it was after boarding.
TEST_F(RouteLifeTest, AtTheFinishThePassengersWalkOutWithoutPayingAgain) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    bus().AddComponent<PenumpangTurun>();
    seatPaths();
    auto& halte = stop(5);
    GameObject* group = &halte.transform().GetChild(1)->gameObject();
    // Keeps its own handles, because those who get off leave the group and can no longer be
    // reached through it.
    std::vector<Ref<GameObject>> people;
    for (Transform* t : group->transform().children()) people.emplace_back(t->gameObject());
    settle();
    gm->AngkutPenumpang();
    advance(12.f);  // all seated
    const int paid = Keuangan::StoredBalance();
    bus().GetComponent<VehicleManager>()->Finish = true;  // as the finish volume does
    const float busX = bus().transform().position().x;
    float out = runUntil([&] {
        // Having no parent is the sign that a passenger has left the bus.
        for (const auto& p : people)
            if (p->transform().parent() != nullptr) return false;
        return true;
    }, 20.f);
    EXPECT_LT(out, 20.f) << "everyone is out of the door";
    // The door waypoint lies 1.2 m to the left of the bus, so anyone who went out through it ends
    // up more than 1 m left of its centre.
    for (const auto& p : people) EXPECT_LT(p->transform().position().x, busX - 1.f) << "on the kerb side";
    EXPECT_EQ(Keuangan::StoredBalance(), paid) << "no fare on the way out";
    advance(5.f);
    for (const auto& p : people) EXPECT_FALSE(p->activeSelf()) << "gone a little later";
}

TEST_F(RouteLifeTest, ASecondStopsPassengersTakeTheSeatsStillFree) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    seatPaths();
    auto& first = stop(6);
    settle();
    gm->AngkutPenumpang();
    settle();
    // Built in the same place, as the bus has not moved. The settle before it let the first stop's
    // sunk trigger drop out, so the button shown next belongs to this stop.
    auto& second = stop(6);  // seats 1-6 again in the scene's data
    GameObject* group = &second.transform().GetChild(1)->gameObject();
    settle();
    ASSERT_TRUE(shown(gm->ButtonBukaPintu));
    // Seats are handed out within this call, so they can be read at once without waiting for
    // anyone to walk.
    gm->AngkutPenumpang();
    std::vector<int> seats;
    for (Transform* t : group->transform().children()) seats.push_back(t->gameObject().GetComponent<WaypointMover>()->tempatDuduk);
    // Seats 7-10 are free; the last two find none and keep their own.
    EXPECT_EQ(seats, (std::vector<int>{7, 8, 9, 10, 5, 6}));
    (void)first;
}

// Some ride only a stop or two: they get off where the door next opens for boarding (or
// the one after), on the kerb side, without paying again, and leave their seats to the
// people boarding there.
TEST_F(RouteLifeTest, PassengersRidingOnlySoFarGetOffAtTheirStop) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    seatPaths();
    const int before = Keuangan::StoredBalance();
    auto& first = stop(4);
    std::vector<Ref<GameObject>> rider;
    const int stops[] = {1, 2, 0, 0};  // seats 1-4: next stop, the one after, the finish twice
    for (int i = 0; i < 4; ++i) {
        rider.emplace_back(first.transform().GetChild(1)->GetChild(i)->gameObject());
        // Set before boarding: the number of later boardings after which the passenger gets off,
        // with 0 meaning a ride to the finish.
        rider.back()->GetComponent<PenumpangMover>()->halteLagi = stops[i];
    }
    settle();
    gm->AngkutPenumpang();
    advance(12.f);  // all seated
    ASSERT_EQ(Keuangan::StoredBalance(), before + 4 * PenumpangMover::kFare);
    const float busX = bus().transform().position().x;

    GameObject* boarding = &stop(3).transform().GetChild(1)->gameObject();
    settle();
    ASSERT_TRUE(shown(gm->ButtonBukaPintu));
    // The leaving passenger has to give up the seat before the new ones are assigned. Seat 1 is
    // then free for the first, while the second and third want 2 and 3, find them taken and get 5
    // and 6.
    gm->AngkutPenumpang();
    EXPECT_TRUE(rider[0]->GetComponent<PenumpangMover>()->alighting);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(rider[i]->GetComponent<PenumpangMover>()->alighting) << "seat " << i + 1;
    std::vector<int> seats;
    for (Transform* t : boarding->transform().children())
        seats.push_back(t->gameObject().GetComponent<WaypointMover>()->tempatDuduk);
    EXPECT_EQ(seats, (std::vector<int>{1, 5, 6})) << "the leaving passenger's seat is free again";
    float out = runUntil([&] { return rider[0]->transform().parent() == nullptr; }, 20.f);
    EXPECT_LT(out, 20.f) << "out of the door";
    EXPECT_LT(rider[0]->transform().position().x, busX - 1.f) << "on the kerb side";
    advance(6.f);
    EXPECT_FALSE(rider[0]->activeSelf()) << "gone a little later";
    // Four fares from the first stop and three from the second make seven, 35 in all; the
    // passenger who got off adds nothing.
    EXPECT_EQ(Keuangan::StoredBalance(), before + 7 * PenumpangMover::kFare) << "no fare on the way out";

    // This is the second boarding since rider[1] got on, so its count of 2 has run out. The two
    // riders with 0 stay seated.
    stop(1);
    settle();
    gm->AngkutPenumpang();
    EXPECT_TRUE(rider[1]->GetComponent<PenumpangMover>()->alighting) << "its second stop";
    for (int i = 2; i < 4; ++i) EXPECT_FALSE(rider[i]->GetComponent<PenumpangMover>()->alighting) << "to the finish";
}

TEST_F(RouteLifeTest, ASitThatNeverEndsKeepsThePassengerSitting) {
    trip();
    startUp();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    seatPaths();
    // Passing false gives a looping "sit" without a next state, the opposite of the other
    // boardings here.
    auto& halte = stop(1, false);
    settle();
    auto& p = halte.transform().GetChild(1)->GetChild(0)->gameObject();
    gm->AngkutPenumpang();
    advance(8.f);
    EXPECT_EQ(p.GetComponent<Animator>()->currentStateName(), "sit");
    // The special action lasts as long as the sit state does, so it is still set after 8 seconds.
    EXPECT_TRUE(p.GetComponent<PenumpangMover>()->inSpecialAction);
}

// Cargo is taken on once with a load in the bay and once with an empty bay. In both cases the
// crate must end up as the bay's one child, lined up with it.
TEST_F(RouteLifeTest, CargoReplacesTheLoadInTheBay) {
    struct Case {
        bool bayHasLoad;
    };
    for (Case c : {Case{true}, Case{false}}) {
        // The test framework sets up once for the whole test, so each row rebuilds the engine and
        // the trip by hand.
        Engine::instance().reset();
        SetUp();
        trip();
        startUp();
        buttons();
        auto& pick = bus().AddComponent<PickupManager>();
        gm->pickupManager = &pick;
        auto& bay = GameObject::Create("Bagasi", &bus().transform());
        bay.transform().setLocalPosition({0.f, -0.5f, 0.f});
        pick.pickupPoint = &bay;
        // A handle that reads empty once its object is destroyed, which a plain pointer could not
        // show. In the row without a load it is empty from the start.
        Ref<GameObject> old;
        if (c.bayHasLoad) old = &GameObject::Create("Karung", &bay.transform());
        Vector3 o = bus().transform().position();
        auto& point = GameObject::Create("Pasar");
        auto& t = trigger("Tanda", "Pickup", &point.transform(), o + Vector3(3.f, 0.f, 0.f), {6.f, 4.f, 8.f});
        auto& crate = GameObject::Create("Peti", &point.transform());
        // Turned by 40 degrees and set off to the side, so the zero local position and rotation
        // expected later can come only from the pickup.
        crate.transform().SetPositionAndRotation(o + Vector3(5.f, 0.f, 0.f), Quaternion::Euler(0.f, 40.f, 0.f));
        settle();
        ASSERT_TRUE(shown(gm->ButtonPickup));
        gm->PickupBarang();
        EXPECT_EQ(bay.transform().GetChild(0), &crate.transform());
        EXPECT_EQ(crate.transform().localPosition(), Vector3(0.f, 0.f, 0.f));
        EXPECT_EQ(crate.transform().localRotation(), Quaternion::Euler(0.f, 0.f, 0.f));
        // The trigger stood at the bus's height, which is 0 here, and the pickup sinks it by 10 m.
        EXPECT_FLOAT_EQ(t.transform().position().y, -10.f);
        settle();
        EXPECT_FALSE(old) << "the old load is gone";
        EXPECT_FALSE(shown(gm->ButtonPickup));
        // Counted after settling, when the replaced load has been destroyed and no longer takes up
        // a place.
        EXPECT_EQ(bay.transform().childCount(), 1);
        TearDown();
    }
}

// A ferry lying along +z: door assembly, obstacle and departure triggers, a path across
// the water whose last waypoint lets the vehicle go.
struct Ferry {
    // Plain pointers to objects owned by the engine, so they hold for one trip and not across a
    // reset.
    GameObject* ferry;
    GameObject* doorTrigger;
    GameObject* door;
    GameObject* obstacle;
    GameObject* departure;
    WaypointMover* mover;
};

// Lays the ferry out along z around the given point: the door trigger from -13.5 to -10.5, the
// obstacle from -4.5 to -3.5 and the departure trigger from 0.5 to 3.5. A bus driving on from the
// south meets them in that order.
Ferry makeFerry(const Vector3& at) {
    ConstructionBatch batch;
    Ferry f{};
    auto& ferry = GameObject::Create("Kapal");
    ferry.transform().setPosition(at);
    f.ferry = &ferry;
    auto& assembly = GameObject::Create("Pintu", &ferry.transform());
    f.doorTrigger = &trigger("PintuTrigger", "PintuKapal", &assembly.transform(), at + Vector3(0, 0, -12), {6, 4, 3});
    f.door = &GameObject::Create("Daun", &assembly.transform());
    auto doorStates = std::make_shared<AnimatorController>("Pintu");
    doorStates->AddState("Tutup", AnimationClip::Hold("Tutup", "", AnimProperty::RotationX, 0.f));
    // Opening turns the leaf from 0 to 80 degrees in one second, while "Tutup" holds it at 0.
    doorStates->AddState("Buka", AnimationClip::Move("Buka", "", AnimProperty::RotationX, 0.f, 80.f, 1.f));
    f.door->AddComponent<Animator>().runtimeAnimatorController = doorStates;
    f.obstacle = &trigger("Hambatan", "Hambatan", &ferry.transform(), at + Vector3(0, 0, -4), {6, 4, 1});
    f.departure = &trigger("Berangkat", "Kapal", &ferry.transform(), at + Vector3(0, 0, 2), {6, 4, 3});
    // The path stands apart from the ferry. As a child it would move along with the ferry, which
    // would then never get nearer to its waypoints.
    auto& pathObj = GameObject::Create("Lintasan");
    auto& path = pathObj.AddComponent<WaypointsHolder>();
    path.CreateWaypoint(at + Vector3(0, 0, 30), "Tengah");
    path.CreateWaypoint(at + Vector3(0, 0, 60), "Dermaga").callFunction = "Hilang";
    f.mover = &ferry.AddComponent<WaypointMover>();
    f.mover->waypointsHolder = &path;
    f.mover->movementSpeed = 10.f;
    // The ferry waits at the quay until the departure button enables its mover.
    f.mover->setEnabled(false);
    ferry.AddComponent<KapalWalk>();
    return f;
}

// Takes the bus through the whole ride in order: open the door, drive over the obstacle, reach the
// departure trigger, sail, and be released at the landing.
TEST_F(RouteLifeTest, AFerryRideOpensBoardsSailsAndLetsTheBusGo) {
    trip({.dynamicVehicle = true});
    startUp();
    buttons();
    gm->kapalManager = &bus().AddComponent<KapalManager>();
    Vector3 o = bus().transform().position();
    // With the ferry 14 m ahead, its door trigger is centred 2 m in front of the bus and touches
    // it without a move.
    Ferry f = makeFerry(o + Vector3(0, 0, 14));
    auto* doorAnim = f.door->GetComponent<Animator>();
    auto* body = bus().GetComponent<Rigidbody>();
    // Being kinematic, the bus stays exactly where it is put. The check after landing that it is
    // dynamic again therefore shows that the release switched it back.
    body->setIsKinematic(true);  // placed by hand along the approach
    settle();
    ASSERT_TRUE(shown(gm->ButtonPintuKapal)) << "at the door trigger";
    gm->TombolPintuKapal();
    EXPECT_EQ(doorAnim->currentStateName(), "Buka");
    settle();
    EXPECT_FALSE(shown(gm->ButtonPintuKapal)) << "the sunk door trigger lets go";

    moveTo(o + Vector3(0, 0, 10));  // onto the obstacle: the door closes behind
    settle();
    EXPECT_EQ(doorAnim->currentStateName(), "Tutup");
    moveTo(o + Vector3(0, 0, 16));  // the departure trigger
    settle();
    ASSERT_TRUE(shown(gm->ButtonKapal));
    // The departure trigger also has to hand over which ferry sails, since the button press acts
    // on this mover.
    ASSERT_EQ(gm->waypointMover.get(), f.mover);
    gm->TombolKapalMaju();
    EXPECT_EQ(bus().transform().parent(), &f.ferry->transform());
    EXPECT_TRUE(f.mover->enabled());

    float took = runUntil([&] { return bus().transform().parent() == nullptr; }, 20.f);
    EXPECT_LT(took, 20.f) << "the landing waypoint lets the bus go";
    EXPECT_FALSE(body->isKinematic());
    // The bus boards at 16 m, 2 m ahead of the ferry's origin at 14 m. The ferry moves 60 m to 74
    // m, which puts the bus near 76 m; the tolerance of 2 m leaves room for the exact point of
    // release.
    EXPECT_NEAR(bus().transform().position().z, o.z + 16.f + 60.f - 14.f + 14.f, 2.f);
    EXPECT_EQ(bus().scene(), gm->gameObject().scene()) << "back in the trip's scene";
}

// Checks which button shows and what the door does for each place the bus can stand in, above all
// where two triggers overlap and the departure one must win.
TEST_F(RouteLifeTest, FerryButtonsFollowTheTriggersTheBusStandsIn) {
    struct Case {
        const char* name;
        Vector3 at;   // relative to the ferry
        bool goShown;
        bool doorShown;
        const char* doorState;  // after one frame, from "Buka"
    };
    const Case cases[] = {
        {"door", {0, 0, -12}, false, true, "Buka"},
        {"obstacle", {0, 0, -4}, false, false, "Tutup"},
        // Departure and obstacle at once: the go button, and no second "Tutup".
        {"departure+obstacle", {0, 0, -1.8f}, true, false, "Buka"},
        {"nowhere", {10, 0, -30}, false, false, "Buka"},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        SetUp();
        trip();
        startUp();
        buttons();
        gm->kapalManager = &bus().AddComponent<KapalManager>();
        // The ferry is 30 m to the side, so the bus starts outside its triggers and each row
        // enters just the ones it names.
        Vector3 o = bus().transform().position() + Vector3(30, 0, 0);
        Ferry f = makeFerry(o);
        // Shifted and shortened to reach from -0.5 to 1.5. The 4 m bus at -1.8 covers -3.8 to 0.2,
        // so it touches both this trigger and the obstacle, which ends at -3.5.
        f.departure->transform().setPosition(o + Vector3(0, 0, 0.5f));
        f.departure->GetComponent<BoxCollider>()->size = {6, 4, 2};
        auto* doorAnim = f.door->GetComponent<Animator>();
        // Handed over directly, because no door button is pressed in this test before the obstacle
        // is met.
        gm->animPintu = doorAnim;
        frames(1);
        // Starting from the open state means that a "Tutup" read later was caused by the obstacle.
        doorAnim->Play("Buka");
        moveTo(o + c.at);
        settle();
        EXPECT_EQ(shown(gm->ButtonKapal), c.goShown) << c.name;
        EXPECT_EQ(shown(gm->ButtonPintuKapal), c.doorShown) << c.name;
        EXPECT_EQ(doorAnim->currentStateName(), c.doorState) << c.name;
        TearDown();
    }
}

// A bus parented to a ferry belongs to the ferry's scene and would be destroyed with it. Releasing
// it beforehand must detach it and bring it back to the trip's scene.
TEST_F(RouteLifeTest, AChunkUnloadingUnderAFerryRideKeepsTheBus) {
    trip();
    startUp();
    SceneManager::RegisterScene("Selat", [](Scene&) { GameObject::Create("Kapal"); });
    auto op = SceneManager::LoadSceneAsync("Selat", LoadSceneMode::Additive);
    runUntil([&] { return op->isDone(); }, 5.f);
    GameObject* ferry = GameObject::Find("Kapal");
    ASSERT_NE(ferry, nullptr);
    // Keeps the world position. The next check shows that parenting alone has moved the bus into
    // the other scene.
    bus().transform().SetParent(&ferry->transform(), true);
    ASSERT_EQ(bus().scene()->name(), "Selat");
    Ref<GameObject> kept = &bus();
    // Has to run before the unload starts, while the bus can still be taken out of the scene.
    gm->ReleaseVehicleFrom("Selat");
    SceneManager::UnloadSceneAsync("Selat");
    frames(5);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->transform().parent(), nullptr);
    EXPECT_EQ(kept->scene(), gm->gameObject().scene());
}

// Stops live in their chunk: once it unloads, every handle the sensors and the controller
// took from it reads as empty, a late press of the board button does nothing, and the
// passengers already aboard ride on, sit and pay.
TEST_F(RouteLifeTest, AStopsChunkUnloadingLeavesNoHandlesAndKeepsThoseAboard) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    seatPaths();
    // The stop is built while its scene loads, so it belongs to that scene. It is placed beside
    // the bus as it stands at load time.
    SceneManager::RegisterScene("Desa", [this](Scene&) { stop(4); });
    SceneManager::RegisterScene("Desa2", [this](Scene&) { stop(3); });
    auto op = SceneManager::LoadSceneAsync("Desa", LoadSceneMode::Additive);
    runUntil([&] { return op->isDone(); }, 5.f);
    settle();
    ASSERT_TRUE(shown(gm->ButtonBukaPintu));
    const int before = Keuangan::StoredBalance();
    // Taken before boarding and before the next stop replaces what the controller holds.
    GameObject* group = gm->Barang.get();
    ASSERT_NE(group, nullptr);
    std::vector<Ref<GameObject>> aboard;
    for (Transform* t : group->transform().children()) aboard.emplace_back(t->gameObject());
    gm->AngkutPenumpang();
    // Ten frames leave the passengers in the middle of their walk, so the unloads below happen
    // while their paths are still running.
    frames(10);  // walking in

    op = SceneManager::LoadSceneAsync("Desa2", LoadSceneMode::Additive);
    runUntil([&] { return op->isDone(); }, 5.f);
    settle();
    ASSERT_TRUE(shown(gm->ButtonBukaPintu)) << "the next stop, not yet used";
    // Three entries instead of four show that the controller now refers to the second stop, whose
    // chunk is about to go.
    ASSERT_EQ(gm->daftarPenumpang.size(), 3u);
    SceneManager::UnloadSceneAsync("Desa2");
    SceneManager::UnloadSceneAsync("Desa");
    frames(5);
    EXPECT_EQ(gm->Tanda.get(), nullptr);
    EXPECT_EQ(gm->Barang.get(), nullptr);
    EXPECT_EQ(pm.Tanda.get(), nullptr);
    EXPECT_EQ(pm.Barang.get(), nullptr);
    // The list may keep its entries, but each must read as empty instead of pointing at a
    // destroyed passenger.
    for (const auto& p : gm->daftarPenumpang) EXPECT_EQ(p.get(), nullptr);
    EXPECT_FALSE(shown(gm->ButtonBukaPintu)) << "no stop left to board";
    gm->AngkutPenumpang();  // a press in the same frame as the unload
    for (const auto& p : aboard) ASSERT_TRUE(p) << "aboard, so no longer the chunk's";
    runUntil([&] {
        for (const auto& p : aboard)
            if (p->GetComponent<WaypointMover>()->currentWaypoint >= 0) return false;
        return true;
    }, 20.f);
    // Four fares, 20 in all: the late press boarded nobody, and the walkers still paid after their
    // chunk had gone.
    EXPECT_EQ(Keuangan::StoredBalance(), before + 4 * PenumpangMover::kFare);
    for (const auto& p : aboard) EXPECT_TRUE(p->transform().IsChildOf(pm.pickupPoint->transform()));
}

// Leaves the trip at its busiest moment, with eight passengers still walking and the bus parented
// to a moving ferry.
TEST_F(RouteLifeTest, TheWayBackToTheMenuWorksWithPassengersWalkingAndTheBusOnAFerry) {
    trip();
    startUp();
    buttons();
    auto& pm = bus().AddComponent<PenumpangManager>();
    gm->penumpangManager = &pm;
    pm.pickupPoint = &GameObject::Create("PickupPoint", &bus().transform());
    gm->kapalManager = &bus().AddComponent<KapalManager>();
    seatPaths();
    stop(8);
    settle();
    gm->AngkutPenumpang();
    frames(10);  // walking to their seats
    Ferry f = makeFerry(bus().transform().position() + Vector3(0, 0, -14));
    moveTo(f.departure->transform().position());
    settle();
    ASSERT_TRUE(shown(gm->ButtonKapal));
    gm->TombolKapalMaju();
    frames(10);  // sailing, the bus on board
    ASSERT_EQ(bus().transform().parent(), &f.ferry->transform());
    gm->KembaliKemenu();
    // Gives the darkening and the scene change time to finish before the menu load is counted.
    advance(3.5f);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr) << "the trip and everything it held are gone";
    // Runs on after the trip is gone, so leftover work on destroyed objects would come to light
    // here.
    frames(5);
}

// A crossing across x = 0 of a road along z: the "KAclose" marker on the south side
// (child 0), barriers (1, 2) with the bell on the first, the sensor (3) and the "KAopen"
// marker on the north side.
GameObject& crossing(const std::string& name, float z) {
    ConstructionBatch batch;
    auto& c = GameObject::Create(name);
    trigger("KAclose", "KAclose", &c.transform(), {0, 0, z - 8}, {8, 4, 2});
    auto states = std::make_shared<AnimatorController>("Palang");
    states->AddState("KAopen", AnimationClip::Hold("KAopen", "", AnimProperty::RotationZ, 0.f));
    states->AddState("KAclose", AnimationClip::Move("KAclose", "", AnimProperty::RotationZ, 0.f, 90.f, 1.f));
    for (int i = 1; i <= 2; ++i) {
        auto& b = GameObject::Create("Palang" + std::to_string(i), &c.transform());
        b.AddComponent<Animator>().runtimeAnimatorController = states;
        if (i == 1) {
            auto& bell = b.AddComponent<AudioSource>();
            // 8000 samples at 8000 per second make one second of sound, looped so that it goes on
            // ringing until stopped.
            bell.clip = AudioClip::Create("Bell", std::vector<float>(8000, 0.1f), 1, 8000);
            bell.loop = true;
            bell.playOnAwake = false;
        }
    }
    // The sensor starts inactive. Its active state is what tells a closed crossing from an open
    // one.
    GameObject::Create("Sensor", &c.transform()).SetActive(false);
    trigger("KAopen", "KAopen", &c.transform(), {0, 0, z + 8}, {8, 4, 2});
    return c;
}

// Closed means that both barriers are in "KAclose", the sensor is active and the bell is ringing.
// A crossing that is partly shut counts as not closed.
bool isClosed(GameObject& c) {
    bool bars = c.transform().GetChild(1)->gameObject().GetComponent<Animator>()->currentStateName() == "KAclose" &&
                c.transform().GetChild(2)->gameObject().GetComponent<Animator>()->currentStateName() == "KAclose";
    return bars && c.transform().GetChild(3)->gameObject().activeSelf() &&
           c.transform().GetChild(1)->gameObject().GetComponent<AudioSource>()->isPlaying();
}

TEST_F(RouteLifeTest, EachCrossingClosesAsTheBusComesFromEitherSideAndOpensBehindIt) {
    // In the first row the bus is clear at 80, meets the near marker at 92, crosses at 100, is
    // still in the far marker at 108 and has left it at 120, which reads "-AAA-". Southbound it
    // enters by the marker tagged "KAopen", and that one has to close the crossing as well.
    struct Case {
        const char* name;
        std::vector<float> zs;  // the bus's stops along the road
        // crossing A's and B's state at each stop: '-' open, 'A'/'B' closed, '2' both
        const char* closed;
    };
    // A at z=100, B at z=140 (markers at ±8, 2 m deep; the bus is 4 m long).
    const Case cases[] = {
        {"northbound over A", {80, 92, 100, 108, 120}, "-AAA-"},
        {"southbound over A", {120, 108, 100, 92, 80}, "-AAA-"},
        {"two in a row northbound", {80, 92, 100, 108, 120, 132, 140, 148, 160}, "-AAA-BBB-"},
        {"two in a row southbound", {160, 148, 140, 132, 120, 108, 100, 92, 80}, "-BBB-AAA-"},
        {"turning back before the track", {80, 92, 80}, "-A-"},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        SetUp();
        trip();
        startUp();
        bus().AddComponent<KAManager>();
        Vector3 base = bus().transform().position();
        // With z at 0, the stops and crossings can be given as plain distances along the road.
        base.z = 0.f;
        auto& a = crossing("A", 100.f);
        auto& b = crossing("B", 140.f);
        // The markers were built around x = 0. Moving the root carries them along to the bus's own
        // x and height.
        a.transform().setPosition(base);
        b.transform().setPosition(base);
        std::string seen;
        for (float z : c.zs) {
            // Drive there in 1 m steps so every trigger on the way is entered and left.
            float from = bus().transform().position().z;
            // The first stop is jumped to. Driving there from the start could pass a crossing
            // before anything is recorded.
            if (seen.empty()) from = z;
            // Steps of 1 m are shorter than the 2 m deep markers, so none is skipped. The 0.01
            // margin ends the loop despite rounding, and the exact stop is set afterwards.
            for (float s = from; std::fabs(s - z) > 0.01f; s += (z > s ? 1.f : -1.f)) {
                moveTo({base.x, base.y, s});
                frames(2);
            }
            moveTo({base.x, base.y, z});
            settle();
            bool ca = isClosed(a), cb = isClosed(b);
            seen += ca && cb ? '2' : ca ? 'A' : cb ? 'B' : '-';
        }
        EXPECT_EQ(seen, c.closed) << c.name;
        TearDown();
    }
}

// A bus that stops before the track for the train is not kept there: the barriers rise
// once the train has gone by, and the far marker does not shut them again as it drives on.
TEST_F(RouteLifeTest, ACrossingOpensOnceItsTrainHasGoneByAndStaysOpenAsTheBusPasses) {
    trip();
    startUp();
    bus().AddComponent<KAManager>();
    Vector3 base = bus().transform().position();
    base.z = 0.f;
    auto& a = crossing("A", 100.f);
    a.transform().setPosition(base);
    // The path and the train hang below the sensor, which is inactive until the crossing closes,
    // so the train does not run before that.
    Transform& sensor = *a.transform().GetChild(3);
    {
        ConstructionBatch batch;
        auto& path = GameObject::Create("Jalur kereta", &sensor).AddComponent<WaypointsHolder>();
        // The crossing has already been moved and waypoints take world positions, so the offset
        // has to be added here.
        path.CreateWaypoint(base + Vector3(-60.f, 0.f, 100.f), "Barat");
        path.CreateWaypoint(base + Vector3(60.f, 0.f, 100.f), "Timur");
        auto& m = GameObject::Create("Kereta", &sensor).AddComponent<WaypointMover>();
        m.waypointsHolder = &path;
        // A single run gives the train an end to reach, which is what lets the barriers rise
        // again.
        m.loopingType = LoopType::Once;
        m.MoveOnWayImmediately = true;
        m.movementSpeed = 25.f;
        m.waypointActivationDistance = 2.f;
    }
    // Drives in 1 m steps with two frames each, so that the markers on the way are entered and
    // left as on a real approach.
    auto driveTo = [&](float z) {
        for (float s = bus().transform().position().z; std::fabs(s - z) > 0.01f; s += (z > s ? 1.f : -1.f)) {
            moveTo({base.x, base.y, s});
            frames(2);
        }
        moveTo({base.x, base.y, z});
        settle();
    };
    // Jumps to a point short of the near marker, so the drive starts with the crossing still open.
    moveTo({base.x, base.y, 80.f});
    settle();
    driveTo(92.f);  // into the near marker: shut, the train on its way
    EXPECT_TRUE(isClosed(a));
    // One second at 25 m/s covers 25 m, far less than the 120 m between the two waypoints.
    advance(1.f);
    EXPECT_TRUE(isClosed(a)) << "the train is still coming";
    advance(8.f);   // 120 m at 25 m/s and then some
    EXPECT_FALSE(isClosed(a)) << "the train has gone by";
    // Goes over the track, into the far marker and out of it. That marker would close the crossing
    // for a southbound bus, but must not do so here.
    for (float z : {100.f, 108.f, 120.f}) {
        driveTo(z);
        EXPECT_FALSE(isClosed(a)) << "at z=" << z;
    }
}

// The price is 200. A balance of 199 opens the shop and moves nothing, exactly 200 is enough and
// leaves 0, and without a listed point nothing is charged even with 1000.
TEST_F(RouteLifeTest, ThePaidTeleportChargesTwoHundredOnlyWhenItMoves) {
    struct Case {
        const char* name;
        int balance;
        bool points;     // the chunk's points are listed
        bool moves;
        int charged;
        bool shop;
    };
    const Case cases[] = {
        {"plenty", 1000, true, true, 200, false},
        {"exactly the price", 200, true, true, 200, false},
        {"one short", 199, true, false, 0, true},
        {"no point to go to", 1000, false, false, 0, false},
    };
    for (const Case& c : cases) {
        Engine::instance().reset();
        SetUp();
        trip();
        startUp();
        gm->Shop = button("Shop");
        PersistentStore::SetInt(Keys::Currency, c.balance);
        // Deducting starts from the value in memory, so it has to be loaded after the store is
        // written or the charge would be taken from an old balance.
        Keuangan::LoadCurrency();
        if (!c.points) gm->teleportPositions.clear();
        // The point at x = 0 and z = 40 is about 2.2 m away, while its neighbour at x = 5 is about
        // 4.5 m away, so the choice is clear.
        moveTo(baseOf(2) + Vector3(1.f, 0.f, 38.f));  // nearest listed point: Terrain2/T1 at z = 40
        auto* body = player()->GetComponent<Rigidbody>();
        gm->teleportPlayerPay();
        frames(1);
        // Compared with the expected outcome, so the rows that should not move fail if the bus
        // lands on the point.
        EXPECT_EQ(player()->transform().position() == baseOf(2) + Vector3(0.f, 0.f, 40.f), c.moves) << c.name;
        EXPECT_EQ(PersistentStore::GetInt(Keys::Currency), c.balance - c.charged) << c.name;
        EXPECT_EQ(shown(gm->Shop), c.shop) << c.name;
        EXPECT_EQ(body->velocity(), Vector3(0.f, 0.f, 0.f));
        TearDown();
    }
}

TEST_F(RouteLifeTest, TheNearestTeleportPointKeepsTheFirstOfATieAndAWatchedVideoMovesThere) {
    trip();
    startUp();
    // Holds each video open until finishPending, so the reward arrives after the request, as it
    // would with a real video.
    ads->completeAtOnce = false;
    auto& a = GameObject::Create("A");
    auto& b = GameObject::Create("B");
    Vector3 at = player()->transform().position();
    a.transform().setPosition(at + Vector3(3.f, 0.f, 0.f));
    b.transform().setPosition(at + Vector3(-3.f, 0.f, 0.f));
    // Both points are 3 m away. Swapping the list and getting the other one shows that order
    // decides a tie and not the object.
    gm->teleportPositions = {&a, &b};
    EXPECT_EQ(gm->GetClosestTeleportPosition(), &a);
    gm->teleportPositions = {&b, &a};
    EXPECT_EQ(gm->GetClosestTeleportPosition(), &b);
    // Standing on a point: onto that same point, and stopped.
    moveTo(b.transform().position());
    gm->teleportPlayer();
    ads->finishPending();
    EXPECT_EQ(player()->transform().position(), b.transform().position());
    // A skipped video moves nothing; the list emptied by a chunk change keeps the last find.
    ads->watchToEnd = false;
    LogCapture log;
    // Back at the middle, where b is first in the list and wins the tie, so a wrongly granted
    // reward would show as a move of 3 m.
    moveTo(at);
    gm->teleportPlayer();
    ads->finishPending();
    EXPECT_TRUE(log.contains("Reward ads not complete!!."));
    EXPECT_EQ(player()->transform().position(), at);
    gm->teleportPositions.clear();
    EXPECT_EQ(gm->GetClosestTeleportPosition(), &b);
    // The last find is remembered as a handle, so once b is destroyed the query returns null and
    // not a stale point.
    Destroy(&b);
    frames(1);
    EXPECT_EQ(gm->GetClosestTeleportPosition(), nullptr) << "gone with its chunk";
}

// This component finds its target and points by itself in its first frame, then waits for the
// rewarded flag.
TEST_F(RouteLifeTest, TheStandaloneTeleportTakesThePointsOnceAndMovesWhenRewarded) {
    trip();
    startUp();
    auto& t = GameObject::Create("Teleporter").AddComponent<Teleport>();
    frames(1);
    EXPECT_EQ(t.target.get(), player());
    ASSERT_FALSE(t.teleportPositions.empty());
    // The point at x = 5 and z = 40 is about 1.4 m away and the one at x = 0 about 4.1 m, so the
    // bus must go to the first.
    moveTo(baseOf(2) + Vector3(4.f, 0.f, 41.f));  // nearest: Terrain2/T1a at x = 5, z = 40
    // The flag works once: the next frame performs the move and clears it, so one reward gives one
    // teleport.
    t.rewarded = true;
    frames(1);
    EXPECT_FALSE(t.rewarded);
    EXPECT_EQ(player()->transform().position(), baseOf(2) + Vector3(5.f, 0.f, 40.f));
}

}  // namespace
}  // namespace lj::test
