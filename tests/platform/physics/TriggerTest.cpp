// Trigger volumes: enter, stay and leave, one participant per body, deactivation.
#include "PhysicsFixture.h"

#include <string>
#include <vector>

namespace lj::test {
namespace {

struct Recorder : Component {
    std::vector<std::string> log;
    void OnTriggerEnter(Collider& c) override { log.push_back("enter " + c.gameObject().name()); }
    void OnTriggerStay(Collider& c) override { log.push_back("stay " + c.gameObject().name()); }
    void OnTriggerExit(Collider& c) override { log.push_back("exit " + c.gameObject().name()); }
    int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
};

class TriggerTest : public PhysicsTest {
protected:
    // A static trigger box at z = 10, 4 m deep.
    GameObject& volume(const char* name = "Finish", float z = 10.f) {
        auto& g = box({0.f, 1.f, z}, {6.f, 2.f, 4.f}, name);
        g.setTag(name);
        g.GetComponent<BoxCollider>()->isTrigger = true;
        rec = &g.AddComponent<Recorder>();
        return g;
    }
    // A kinematic body with a box on a child object, moved by its transform.
    GameObject& mover(float z, bool twoBoxes = false) {
        auto& g = GameObject::Create("Car");
        g.setTag("Player");
        g.transform().setPosition({0.f, 1.f, z});
        g.AddComponent<Rigidbody>().setIsKinematic(true);
        auto& a = GameObject::Create("Front", &g.transform());
        a.transform().setLocalPosition({0.f, 0.f, 0.5f});
        a.AddComponent<BoxCollider>().size = {1.f, 1.f, 1.f};
        if (twoBoxes) {
            auto& b = GameObject::Create("Rear", &g.transform());
            b.transform().setLocalPosition({0.f, 0.f, -0.5f});
            b.AddComponent<BoxCollider>().size = {1.f, 1.f, 1.f};
        }
        carRec = &g.AddComponent<Recorder>();
        return g;
    }
    void moveTo(GameObject& g, float z) {
        g.transform().setPosition({0.f, 1.f, z});
        steps(1);
    }
    Recorder* rec = nullptr;
    Recorder* carRec = nullptr;
};

TEST_F(TriggerTest, EnterStayLeaveAndReEnter) {
    volume();
    auto& car = mover(0.f);
    steps(2);
    EXPECT_TRUE(rec->log.empty());
    moveTo(car, 10.f);  // found in the step that follows the move
    ASSERT_EQ(rec->count("enter Front"), 1);
    EXPECT_EQ(carRec->count("enter Finish"), 1);
    steps(5);
    EXPECT_EQ(rec->count("enter Front"), 1);
    EXPECT_GE(rec->count("stay Front"), 5);
    EXPECT_GE(carRec->count("stay Finish"), 5);
    moveTo(car, 30.f);
    steps(1);
    EXPECT_EQ(rec->count("exit Front"), 1);
    EXPECT_EQ(carRec->count("exit Finish"), 1);
    size_t stays = rec->log.size();
    steps(5);
    EXPECT_EQ(rec->log.size(), stays);  // nothing while outside
    moveTo(car, 10.f);
    steps(1);
    EXPECT_EQ(rec->count("enter Front"), 2);
    // Order: enter before the first stay, exit last.
    EXPECT_EQ(rec->log.front(), "enter Front");
}

TEST_F(TriggerTest, TwoCollidersOfOneBodyCountAsOneObject) {
    volume();
    auto& car = mover(0.f, true);
    moveTo(car, 10.f);
    steps(3);
    EXPECT_EQ(rec->count("enter Front") + rec->count("enter Rear"), 1);
    EXPECT_EQ(carRec->count("enter Finish"), 1);
    int staysPerStep = rec->count("stay Front") + rec->count("stay Rear");
    EXPECT_EQ(staysPerStep, 3);  // one stay per step after the enter, not one per collider
    moveTo(car, 40.f);
    steps(1);
    EXPECT_EQ(rec->count("exit Front") + rec->count("exit Rear"), 1);
}

TEST_F(TriggerTest, DeactivatingAnObjectInsideEndsItsOverlapWithALeave) {
    volume();
    auto& car = mover(10.f);
    steps(3);
    ASSERT_EQ(rec->count("enter Front"), 1);
    car.SetActive(false);
    EXPECT_EQ(rec->count("exit Front"), 1);
    EXPECT_EQ(carRec->count("exit Finish"), 0);  // a deactivated object hears nothing
    size_t n = rec->log.size();
    steps(3);
    EXPECT_EQ(rec->log.size(), n);
    car.SetActive(true);
    steps(2);
    EXPECT_EQ(rec->count("enter Front"), 2);
}

TEST_F(TriggerTest, DestroyingAnObjectInsideLeavesWithoutTouchingIt) {
    auto& vol = volume();
    auto& car = mover(10.f);
    steps(3);
    Destroy(&car);
    steps(2);
    EXPECT_EQ(rec->count("exit Front"), 1);
    // Destroying the volume instead: the body hears the leave, the volume nothing more.
    auto& car2 = mover(10.f);
    steps(3);
    Recorder* r2 = carRec;
    ASSERT_EQ(r2->count("enter Finish"), 1);
    Destroy(&vol);
    steps(2);
    EXPECT_EQ(r2->count("exit Finish"), 1);
    (void)car2;
}

TEST_F(TriggerTest, VehicleTriggerVolumeSeesStaticCollidersWithTagAndParent) {
    // A stop: parent object with a trigger child tagged "Penumpang"; a kerb, plain static.
    auto& stop = GameObject::Create("Halte");
    auto& t = box({0.f, 1.f, 10.f}, {4.f, 2.f, 4.f}, "Zone");
    t.transform().SetParent(&stop.transform());
    t.setTag("Penumpang");
    t.GetComponent<BoxCollider>()->isTrigger = true;
    box({0.f, 0.2f, 11.5f}, {4.f, 0.4f, 1.f}, "Kerb");
    // The vehicle: a body whose own trigger volume is a child.
    auto& car = mover(0.f);
    auto& sensor = GameObject::Create("Sensor", &car.transform());
    sensor.transform().setLocalPosition({0.f, -0.2f, 0.f});
    auto& sc = sensor.AddComponent<BoxCollider>();
    sc.size = {2.f, 2.f, 4.f};
    sc.isTrigger = true;
    struct Sensor : Component {
        std::vector<std::string> tags;
        std::string parent;
        void OnTriggerStay(Collider& c) override {
            tags.push_back(c.gameObject().tag());
            if (c.CompareTag("Penumpang")) parent = c.transform().parent()->gameObject().name();
        }
    };
    auto& s = car.AddComponent<Sensor>();
    moveTo(car, 10.f);
    steps(3);
    EXPECT_EQ(s.parent, "Halte");
    EXPECT_NE(std::find(s.tags.begin(), s.tags.end(), "Penumpang"), s.tags.end());
    EXPECT_NE(std::find(s.tags.begin(), s.tags.end(), "Untagged"), s.tags.end());  // the kerb
    // The body's own trigger never reports the body itself.
    EXPECT_EQ(carRec->count("enter Front"), 0);
    EXPECT_EQ(carRec->count("enter Sensor"), 0);
}

TEST_F(TriggerTest, DynamicBodyFallingThroughAVolume) {
    volume("Laut", 0.f);
    auto& g = GameObject::Create("Ball");
    g.transform().setPosition({0.f, 6.f, 0.f});
    g.AddComponent<Rigidbody>().setMass(10.f);
    g.AddComponent<SphereCollider>().radius = 0.3f;
    int guard = 0;
    while (rec->count("exit Ball") == 0 && ++guard < 300) steps(1);
    EXPECT_EQ(rec->count("enter Ball"), 1);
    EXPECT_EQ(rec->count("exit Ball"), 1);
    EXPECT_GE(rec->count("stay Ball"), 1);
}

}  // namespace
}  // namespace lj::test
