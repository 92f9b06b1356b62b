// The ways traffic takes through a four-way junction: which there are, that they curve
// smoothly on the asphalt without cutting across lanes, and that real traffic cars on
// Bullet follow them round the corner at their own pace.
#include "content/scenes/Traffic.h"
#include "content/scenes/TrafficCars.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "world/CarAIController.h"
#include "world/TrafficManager.h"
#include "world/pool/RecyclerManager.h"

#include <gtest/gtest.h>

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
