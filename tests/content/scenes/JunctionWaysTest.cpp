// The ways traffic takes through a four-way junction: which there are, that they curve
// smoothly on the asphalt without cutting across lanes, and that real traffic cars on
// Bullet follow them round the corner at their own pace.
#include "content/scenes/Traffic.h"
#include "content/scenes/TrafficCars.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/CarAIController.h"
#include "world/JunctionBox.h"
#include "world/MovePath.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace lj;
using namespace lj::content;
namespace w = lj::content::world;

namespace {

using Turn = JunctionWay::Turn;

// A junction at the origin: arms to the south (0), east (1), north (2) and west (3), given
// in that order as the lights do. `through` makes one road run south to north across it
// (a town on the through road, side streets either way); otherwise four roads end at the
// centre. `lanes` per direction on the north-south arms (the coast's dual carriageway).
struct Fixture {
    w::Chunk chunk;
    w::Intersection x;
};

w::Road road(const std::string& id, Vector3 a, Vector3 b, int lanes) {
    w::Road r;
    r.id = id;
    r.kind = "city";
    r.lanes = lanes;
    r.width = 7.f * static_cast<float>(lanes);
    const int n = 20;
    for (int i = 0; i <= n; ++i) r.centre.points.push_back(Vector3::Lerp(a, b, static_cast<float>(i) / n));
    r.centre.rebuild();
    return r;
}

Fixture junction(bool through, int lanes) {
    Fixture f;
    const Vector3 out[4] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    const float len = 150.f;
    if (through) {
        f.chunk.roads.push_back(road("utama", out[0] * len, out[2] * len, lanes));
        f.chunk.roads.push_back(road("timur", {}, out[1] * len, 1));
        f.chunk.roads.push_back(road("barat", {}, out[3] * len, 1));
    } else {
        const char* names[4] = {"selatan", "timur", "utara", "barat"};
        for (int i = 0; i < 4; ++i) f.chunk.roads.push_back(road(names[i], {}, out[i] * len, i % 2 == 0 ? lanes : 1));
    }
    f.x.id = "Kota";
    f.x.kerbRadius = 4.f;
    for (int i = 0; i < 4; ++i) {
        w::Approach& a = f.x.approaches[static_cast<size_t>(i)];
        const bool ns = i % 2 == 0;
        a.lanes = ns ? lanes : 1;
        a.halfWidth = 3.5f * static_cast<float>(a.lanes);
        a.direction = w::yawOf(-out[i]);
        const float stop = 11.75f;
        if (through && ns) {
            a.road = "utama";
            a.incomingForward = i == 0;  // the road runs south to north
            a.s = i == 0 ? len - stop : len + stop;
        } else {
            a.road = through ? (i == 1 ? "timur" : "barat") : f.chunk.roads[static_cast<size_t>(i)].id;
            a.incomingForward = false;  // each of these roads starts at the centre
            a.s = stop;
        }
        a.stopInner = out[i] * stop;
        a.stopKerb = a.stopInner - w::rightOf(-out[i]) * a.halfWidth;
        a.pole = a.stopKerb;
    }
    return f;
}

Vector3 flat(Vector3 v) { return {v.x, 0.f, v.z}; }

// On the junction's asphalt, keeping `margin` from its edges: in an arm's strip, or in a
// corner's fill between two neighbouring arms outside the kerb's curve.
bool onAsphalt(const w::Intersection& x, Vector3 p, float margin) {
    p = flat(p - x.centre);
    Vector3 outs[4];
    for (size_t i = 0; i < 4; ++i) outs[i] = flat(-x.approaches[i].travel()).normalized();
    for (size_t i = 0; i < 4; ++i) {
        const float along = Vector3::Dot(p, outs[i]);
        const float across = std::fabs(Vector3::Dot(p, w::rightOf(outs[i])));
        if (along >= -1.f && across <= x.approaches[i].halfWidth - margin) return true;
    }
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        const float a = Vector3::Dot(p, outs[i]), b = Vector3::Dot(p, outs[j]);
        const float ha = x.approaches[j].halfWidth, hb = x.approaches[i].halfWidth;  // arm j's asphalt lies across arm i
        if (a < 0.f || b < 0.f || a > ha + x.kerbRadius || b > hb + x.kerbRadius) continue;
        const Vector3 kerbCentre = outs[i] * (ha + x.kerbRadius) + outs[j] * (hb + x.kerbRadius);
        if (Vector3::Distance(p, kerbCentre) >= x.kerbRadius + margin) return true;
    }
    return false;
}

float headingChangeDeg(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Vector3::Angle(flat(b - a), flat(c - b));
}

// Horizontal distance from p to the polyline.
float offLine(const std::vector<Vector3>& line, Vector3 p) {
    float best = 1e9f;
    p.y = 0.f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vector3 a = flat(line[i]), b = flat(line[i + 1]);
        const Vector3 ab = b - a;
        const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / std::max(1e-6f, ab.sqrMagnitude()));
        best = std::min(best, Vector3::Distance(p, a + ab * t));
    }
    return best;
}

TEST(JunctionWays, EveryTurnAndTheStraightWaysOfTwoRoads) {
    struct Case {
        const char* what;
        bool through;
        int lanes;
        int left, right, straight;
    };
    const Case cases[] = {
        {"a through road with side streets", true, 1, 4, 4, 2},  // straight on only between the side streets
        {"four roads meeting", false, 1, 4, 4, 4},
        {"the dual carriageway's ends meeting two streets", false, 2, 4, 4, 6},  // two lanes each way straight on
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Fixture f = junction(k.through, k.lanes);
        std::map<Turn, int> n;
        for (const JunctionWay& way : junctionWays(f.x, f.chunk)) {
            ++n[way.turn];
            // Leaves along its approach, toward the centre; ends along its exit, away from it.
            const Vector3 tin = f.x.approaches[static_cast<size_t>(way.from)].travel();
            const Vector3 tout = -f.x.approaches[static_cast<size_t>(way.to)].travel();
            ASSERT_GE(way.points.size(), 4u);
            EXPECT_GT(Vector3::Dot(flat(way.points[1] - way.points[0]).normalized(), tin), 0.999f);
            EXPECT_GT(Vector3::Dot(flat(way.points.back() - way.points[way.points.size() - 2]).normalized(), tout), 0.999f);
            // From a car length behind the stop line (11.75 m out), out to 40 m.
            EXPECT_NEAR(Vector3::Dot(flat(way.points.front()), -tin), 11.75f + 6.f, 0.01f);
            EXPECT_NEAR(Vector3::Dot(flat(way.points.back()), tout), 40.f, 0.01f);
            if (way.turn == Turn::Left) {
                EXPECT_EQ(way.lane, f.x.approaches[static_cast<size_t>(way.from)].lanes - 1);
            } else if (way.turn == Turn::Right) {
                EXPECT_EQ(way.lane, 0);
            }
        }
        EXPECT_EQ(n[Turn::Left], k.left);
        EXPECT_EQ(n[Turn::Right], k.right);
        EXPECT_EQ(n[Turn::Straight], k.straight);
    }
}

TEST(JunctionWays, CurveSmoothlyOnTheAsphaltWithoutCuttingAcrossLanes) {
    for (int lanes : {1, 2}) {
        const Fixture f = junction(false, lanes);
        for (const JunctionWay& way : junctionWays(f.x, f.chunk)) {
            SCOPED_TRACE("lanes " + std::to_string(lanes) + ", from " + std::to_string(way.from) + " to " +
                         std::to_string(way.to) + " lane " + std::to_string(way.lane));
            const auto& p = way.points;
            for (size_t i = 0; i + 1 < p.size(); ++i) {
                const float step = Vector3::Distance(flat(p[i]), flat(p[i + 1]));
                EXPECT_GT(step, 0.5f);   // a car reaches each point before the next
                EXPECT_LT(step, 8.5f);
                if (i + 2 < p.size()) {
                    EXPECT_LE(headingChangeDeg(p[i], p[i + 1], p[i + 2]), 10.5f);
                }
                // Every point and the middle of every step: on the asphalt with room for a
                // car's half width.
                EXPECT_TRUE(onAsphalt(f.x, p[i], 0.9f)) << "point " << i;
                EXPECT_TRUE(onAsphalt(f.x, (p[i] + p[i + 1]) * 0.5f, 0.9f)) << "after point " << i;
                EXPECT_NEAR(p[i].y, 0.35f, 1e-3f);
            }
            const Vector3 leftIn = -w::rightOf(f.x.approaches[static_cast<size_t>(way.from)].travel());
            const Vector3 leftOut = -w::rightOf(-f.x.approaches[static_cast<size_t>(way.to)].travel());
            const float laneIn = 3.5f * (static_cast<float>(way.lane) + 0.5f);
            const float laneOut =
                way.turn == Turn::Left ? 3.5f * (static_cast<float>(f.x.approaches[static_cast<size_t>(way.to)].lanes) - 0.5f)
                                       : laneIn;
            for (const Vector3& q : p) {
                if (way.turn == Turn::Left) {
                    // The tight turn stays on its own side of both centre lines, in its lanes'
                    // band round the kerb.
                    EXPECT_GE(Vector3::Dot(flat(q), leftIn), laneIn - 0.01f);
                    EXPECT_GE(Vector3::Dot(flat(q), leftOut), laneOut - 0.01f);
                } else if (way.turn == Turn::Straight) {
                    EXPECT_NEAR(Vector3::Dot(flat(q), leftIn), laneIn, 0.01f);
                }
            }
            // A right turn crosses the oncoming lanes only inside the box, where the lights
            // keep them standing: on the arms it keeps to its lanes' centres.
            if (way.turn == Turn::Right) {
                EXPECT_NEAR(Vector3::Dot(flat(p.front()), leftIn), laneIn, 0.01f);
                EXPECT_NEAR(Vector3::Dot(flat(p.back()), leftOut), 1.75f, 0.01f);
            }
        }
    }
}

TEST(JunctionWays, FollowTheRoadsHeightsOnTheArms) {
    Fixture f = junction(true, 1);
    for (w::Road& r : f.chunk.roads) {  // every road climbs 1 m in 20 away from the centre
        for (Vector3& q : r.centre.points) q.y = flat(q).magnitude() * 0.05f;
        r.centre.rebuild();
    }
    for (const JunctionWay& way : junctionWays(f.x, f.chunk)) {
        EXPECT_NEAR(way.points.front().y, flat(way.points.front()).magnitude() * 0.05f + 0.35f, 0.1f);
        EXPECT_NEAR(way.points.back().y, flat(way.points.back()).magnitude() * 0.05f + 0.35f, 0.1f);
    }
}

// Real traffic cars driving each kind of way on a flat ground: they keep to it round the
// corner, never leaving the asphalt, and reach its end (where their brain sends them home).
class JunctionDrive : public test::EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(JunctionDrive, ACarFollowsEachTurnRoundTheCorner) {
    const std::string label = GetParam();
    const Fixture f = junction(false, 1);
    for (Turn kind : {Turn::Left, Turn::Right, Turn::Straight}) {
        Engine::instance().reset();
        SetUp();
        {
            auto mesh = std::make_shared<CollisionMesh>();
            const float h = 500.f;
            mesh->vertices = {{-h, 0.f, -h}, {-h, 0.f, h}, {h, 0.f, h}, {h, 0.f, -h}};
            mesh->indices = {0, 1, 2, 0, 2, 3};
            GameObject::Create("Ground").AddComponent<MeshCollider>().mesh = mesh;
            GameObject& bus = GameObject::Create("Bus");
            bus.setTag("Player");
            bus.transform().setPosition({150.f, 0.f, 150.f});  // watching from afar
        }
        JunctionWay way;
        for (JunctionWay& wy : junctionWays(f.x, f.chunk))
            if (wy.turn == kind && wy.from == 0) way = wy;
        ASSERT_FALSE(way.points.empty());
        SCOPED_TRACE(label + (kind == Turn::Left ? " turning left" : kind == Turn::Right ? " turning right" : " straight on"));

        TrafficManager* tmp = nullptr;
        {
            ConstructionBatch batch;  // the pools and the lane are set up once their fields are
            GameObject& poolsGo = GameObject::Create("Pools");
            auto& pools = poolsGo.AddComponent<Kalvor::RecyclerManager>();
            for (TrafficCarTemplate& t : trafficCarTemplates())
                if (t.label == label) {
                    Kalvor::RecycleBin b;
                    b.label = t.label;
                    b.MaxItems = 2;
                    b.Template = std::move(t.prefab);
                    pools.Pools.push_back(std::move(b));
                }
            GameObject& go = GameObject::Create("Way");
            auto& tm = go.AddComponent<TrafficManager>();
            tm.numberOfWays = 1;
            tm.direction = WalkPath::EnumDir::Maju;
            tm.pathPoint = way.points;
            tm.PoolLabels = {label};
            tm.setEnabled(false);  // only the car placed here drives
            tmp = &tm;
        }
        TrafficManager& tm = *tmp;
        GameObject* car = tm.SpawnCarAt(0, 1);
        ASSERT_NE(car, nullptr);
        car->GetComponent<CarAIController>()->moveSpeed = way.speed;  // as the chunk's spawner gives it

        float worstOff = 0.f, fastest = 0.f;
        bool offRoad = false, ended = false;
        for (int i = 0; i < 50 * 40 && !ended; ++i) {
            Engine::instance().frame(0.02f);
            if (!car->activeSelf()) {
                ended = true;
                break;
            }
            const Vector3 p = car->transform().position();
            worstOff = std::max(worstOff, offLine(way.points, p));
            if (!onAsphalt(f.x, p, 0.5f)) offRoad = true;
            if (const auto* rb = car->GetComponent<Rigidbody>()) fastest = std::max(fastest, rb->velocity().magnitude());
        }
        EXPECT_TRUE(ended) << "still on its way after 40 s";
        EXPECT_FALSE(offRoad);
        // Within a metre of its way: a saloon keeps to it closely; the travel minibus, at full
        // lock round the 4 m kerb, leans out to the lane's line.
        EXPECT_LT(worstOff, 1.f);
        EXPECT_GT(fastest, 6.f);   // at its pace, not crawling
        RecordProperty("worst_off_lane_cm", static_cast<int>(worstOff * 100.f));
    }
}

// A saloon, a travel minibus (5.4 m: longer ones swing out of the lane round a 4 m kerb)
// and a motorbike.
INSTANTIATE_TEST_SUITE_P(Vehicles, JunctionDrive, ::testing::Values("Car1", "Car8", "Car19"));

}  // namespace

namespace {

// The junction with its box, its ways (cars turn onto them) and the four roads' lanes,
// none of them placing cars of their own; pools of the given templates.
class JunctionTraffic : public test::EngineTest {
protected:
    Fixture f = junction(false, 1);
    std::vector<TrafficManager*> ways;  // parallel to wayInfo
    std::vector<JunctionWay> wayInfo;
    std::vector<TrafficManager*> roads;
    GameObject* bus = nullptr;

    void build(const std::vector<std::string>& labels) {
        ways.clear();
        wayInfo.clear();
        roads.clear();
        Random::InitState(11);
        ConstructionBatch batch;
        auto mesh = std::make_shared<CollisionMesh>();
        const float h = 500.f;
        mesh->vertices = {{-h, 0.f, -h}, {-h, 0.f, h}, {h, 0.f, h}, {h, 0.f, -h}};
        mesh->indices = {0, 1, 2, 0, 2, 3};
        GameObject::Create("Ground").AddComponent<MeshCollider>().mesh = mesh;
        bus = &GameObject::Create("Bus");
        bus->setTag("Player");
        bus->transform().setPosition({150.f, 0.f, 150.f});  // watching from afar
        auto& pools = GameObject::Create("Pools").AddComponent<Kalvor::RecyclerManager>();
        for (TrafficCarTemplate& t : trafficCarTemplates())
            if (std::find(labels.begin(), labels.end(), t.label) != labels.end()) {
                Kalvor::RecycleBin b;
                b.label = t.label;
                b.MaxItems = 4;
                b.Template = std::move(t.prefab);
                pools.Pools.push_back(std::move(b));
            }
        shapeJunctionBox(GameObject::Create("Kotak").AddComponent<JunctionBox>(), f.x, f.chunk);
        for (JunctionWay& way : junctionWays(f.x, f.chunk)) {
            auto& tm = GameObject::Create("Way").AddComponent<TrafficManager>();
            tm.numberOfWays = 1;
            tm.direction = WalkPath::EnumDir::Maju;
            tm.pathPoint = way.points;
            tm.moveSpeed = way.speed;
            tm.turnWay = true;
            tm.PoolLabels = labels;
            tm.setEnabled(false);  // only the cars placed here drive
            ways.push_back(&tm);
            wayInfo.push_back(way);
        }
        for (const w::Road& r : f.chunk.roads) {
            auto& tm = GameObject::Create(r.id).AddComponent<TrafficManager>();
            tm.numberOfWays = 2;
            tm.direction = WalkPath::EnumDir::JalurKiri;
            tm.lineSpacing = r.laneWidth();
            tm.pathPoint = trafficControlLine(r, 0);
            tm.moveSpeed = 11.f;
            tm.PoolLabels = labels;
            tm.setEnabled(false);
            roads.push_back(&tm);
        }
    }

    TrafficManager& way(int from, Turn turn) {
        for (size_t i = 0; i < ways.size(); ++i)
            if (wayInfo[i].from == from && wayInfo[i].turn == turn) return *ways[i];
        ADD_FAILURE() << "no way from " << from;
        return *ways.front();
    }
    // The way's first point inside the box (`inside`) or the last before it.
    int pointAtBox(TrafficManager& tm, bool inside) {
        const JunctionBox& box = *JunctionBox::all().front();
        if (tm.points.empty()) tm.DrawCurved(false);  // a switched-off spawner draws its points on its first car
        const auto& p = tm.points[0];
        for (size_t j = 1; j + 1 < p.size(); ++j)
            if (box.contains(p[j])) return inside ? static_cast<int>(j) : static_cast<int>(j) - 1;
        return 1;
    }
    CarAIController* place(TrafficManager& tm, int index, const std::string& label, float speed) {
        tm.PoolLabels = {label};
        GameObject* car = tm.SpawnCarAt(0, index);
        EXPECT_NE(car, nullptr);
        if (!car) return nullptr;
        auto* brain = car->GetComponent<CarAIController>();
        brain->moveSpeed = speed;
        return brain;
    }
};

// Crossing traffic never meets in the box: the car at the box's edge waits for the one
// inside whose way crosses its own, whatever the second is, and then goes through.
TEST_F(JunctionTraffic, ACarWaitsForTheCrossingCarStillInTheBoxThenGoes) {
    struct Case {
        const char* what;
        const char* first;   // in the box
        int firstFrom;
        Turn firstTurn;
        const char* second;  // at the box's edge, from the east
        int secondFrom;
        Turn secondTurn;
        bool redUntilFirstIsIn;  // the second waits at a red that turns green with the first inside
    };
    const Case cases[] = {
        {"a saloon straight across", "Car1", 0, Turn::Straight, "Car1", 1, Turn::Straight, false},
        {"a saloon turning right across", "Car1", 0, Turn::Straight, "Car1", 1, Turn::Right, false},
        {"the light changes with the first inside", "Car1", 0, Turn::Straight, "Car1", 1, Turn::Straight, true},
        {"a motorbike", "Car1", 0, Turn::Straight, "Car19", 1, Turn::Straight, false},
        {"a motorbike crossing first", "Car19", 0, Turn::Straight, "Car1", 1, Turn::Straight, false},
        // Its rays sweep over the car waiting on the approach it turns across: that one
        // waits for it, not it for that one.
        {"the first turning right toward the waiting one", "Car1", 1, Turn::Right, "Car1", 3, Turn::Straight, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine::instance().reset();
        SetUp();
        build({k.first, k.second});
        TrafficManager& a = way(k.firstFrom, k.firstTurn);
        TrafficManager& b = way(k.secondFrom, k.secondTurn);
        CarAIController* first = place(a, pointAtBox(a, false), k.first, 4.f);  // slow through the box
        CarAIController* second = place(b, 1, k.second, 11.f);
        ASSERT_TRUE(first && second);
        GameObject* red = nullptr;
        if (k.redUntilFirstIsIn) {
            // The east approach's stop marker, across its lane, facing its traffic.
            red = &GameObject::Create("Merah");
            red->setTag("LampuMerah");
            const Vector3 travel = f.x.approaches[static_cast<size_t>(k.secondFrom)].travel();
            red->transform().setPosition(f.x.approaches[static_cast<size_t>(k.secondFrom)].stopCentre() + Vector3(0.f, 1.f, 0.f));
            red->transform().setRotation(Quaternion::LookRotation(travel));
            auto& box = red->AddComponent<BoxCollider>();
            box.size = {3.5f, 2.f, 0.5f};
            box.isTrigger = true;
        }
        float nearest = 1e9f;
        bool secondWaited = false, secondIn = false, firstIn = false;
        float t = 0.f;
        for (int i = 0; i < 50 * 40; ++i, t += 0.02f) {
            Engine::instance().frame(0.02f);
            const bool fIn = first->gameObject().activeSelf() && first->inBox();
            const bool sIn = second->gameObject().activeSelf() && second->inBox();
            firstIn = firstIn || fIn;
            if (red && red->activeSelf() && fIn) red->SetActive(false);  // green, the first still inside
            if (first->gameObject().activeSelf())
                nearest = std::min(nearest, Vector3::Distance(flat(first->transform().position()), flat(second->transform().position())));
            secondWaited = secondWaited || (second->boxHold() && fIn);
            secondIn = secondIn || sIn;
            if (secondIn && !sIn) break;  // through
        }
        EXPECT_TRUE(firstIn);
        EXPECT_TRUE(secondWaited);
        EXPECT_GT(nearest, 4.f) << "the two came this close";
        EXPECT_TRUE(secondIn) << "the second never went through";
    }
}

// Whatever holds a car standing inside the box, after a while it gives the road up rather
// than hold every way across the junction for good.
TEST_F(JunctionTraffic, ACarStandingInTheBoxGivesTheRoadUp) {
    build({"Car1"});
    TrafficManager& a = way(0, Turn::Straight);
    CarAIController* car = place(a, pointAtBox(a, true), "Car1", 0.f);  // in the middle, never moving
    ASSERT_NE(car, nullptr);
    float gone = -1.f;
    for (int i = 0; i < 50 * 20 && gone < 0.f; ++i) {
        Engine::instance().frame(0.02f);
        if (!car->gameObject().activeSelf()) gone = static_cast<float>(i) * 0.02f;
    }
    EXPECT_GT(gone, CarAIController::kBoxStandSeconds - 1.f);
    EXPECT_LT(gone, CarAIController::kBoxStandSeconds + 3.f);
}

// A car does not go into the box while a standing car holds its way out: it waits before
// the box (never in it) and goes once the way is clear.
TEST_F(JunctionTraffic, ACarStaysOutOfTheBoxUntilItsWayOutIsClear) {
    for (const char* label : {"Car1", "Car19"}) {
        SCOPED_TRACE(label);
        Engine::instance().reset();
        SetUp();
        build({label, "Car1"});
        TrafficManager& a = way(0, Turn::Straight);
        // The standing car on the exit, just past the box.
        const auto& pts = a.points[0];
        int past = pointAtBox(a, true);
        while (static_cast<size_t>(past + 3) < pts.size() && JunctionBox::all().front()->contains(pts[static_cast<size_t>(past)])) ++past;
        ++past;  // its tail clear of the box too
        CarAIController* standing = place(a, past, "Car1", 0.f);
        CarAIController* car = place(a, 2, label, 11.f);
        ASSERT_TRUE(standing && car);
        bool waited = false, enteredWhileBlocked = false, through = false;
        for (int i = 0; i < 50 * 40; ++i) {
            Engine::instance().frame(0.02f);
            if (standing->gameObject().activeSelf()) {
                enteredWhileBlocked = enteredWhileBlocked || car->inBox();
                if (car->boxHold()) waited = true;
                if (i == 50 * 12) standing->Recycle();  // the queue moves on
            } else if (car->inBox()) {
                through = true;
            }
        }
        EXPECT_TRUE(waited);
        EXPECT_FALSE(enteredWhileBlocked);
        EXPECT_TRUE(through);
    }
}

// Live traffic turns: a car whose street ends at the junction takes one of its ways, and
// at the way's end drives on along the exit road's lane instead of leaving.
TEST_F(JunctionTraffic, ACarTurnsOffItsStreetAndDrivesOnAlongTheExitRoad) {
    build({"Car1"});
    std::map<const TrafficManager*, int> taken;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The south street's lane toward the centre, a little before its end.
        TrafficManager& south = *roads[0];
        const int lane = WalkPath::LaneForward(south.direction, 0) ? 1 : 0;  // the one toward the centre (s falls)
        const int last = south.getPointsTotal(lane) - 2;
        south.PoolLabels = {"Car1"};
        GameObject* car = south.SpawnCarAt(lane, lane == 1 ? std::min(4, last) : std::max(1, last - 4));
        ASSERT_NE(car, nullptr);
        auto* brain = car->GetComponent<CarAIController>();
        const TrafficManager* onWay = nullptr;
        const TrafficManager* after = nullptr;
        for (int i = 0; i < 50 * 30 && car->activeSelf(); ++i) {
            Engine::instance().frame(0.02f);
            const auto* owner = dynamic_cast<const TrafficManager*>(brain->movePath->walkPath.get());
            if (owner && owner->turnWay) {
                onWay = owner;
            } else if (owner && onWay) {
                after = owner;
                // It drives on from where it is, to the lane's next point.
                EXPECT_LT(Vector3::Distance(flat(brain->movePath->finishPos), flat(car->transform().position())), 20.f);
            }
            if (after) break;
        }
        ASSERT_NE(onWay, nullptr) << "never took a way";
        ASSERT_NE(after, nullptr) << "left at the way's end";
        EXPECT_NE(after, &south);
        ++taken[onWay];
        // Along the exit road, away from the junction.
        EXPECT_GT(flat(car->transform().position()).magnitude(), 30.f);
        brain->Recycle();
        for (int i = 0; i < 5; ++i) Engine::instance().frame(0.02f);
    }
    EXPECT_GE(taken.size(), 2u) << "every car took the same way";
}

}  // namespace
