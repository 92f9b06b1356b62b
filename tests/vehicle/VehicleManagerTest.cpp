// The vehicle's finish and sea flags, raised by the trigger volumes it drives into.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "support/Support.h"
#include "vehicle/VehicleManager.h"

namespace lj::test {
namespace {

// Moves a kinematic bus into and out of tagged trigger boxes and reads the flags that
// VehicleManager raises. Each test places its volumes first, then creates the vehicle and moves it
// with driveTo, which also runs the frames in which the overlap is noticed.
class VehicleManagerTest : public EngineTest {
protected:
    void volume(const char* tag, float z) {
        auto& g = GameObject::Create(tag);
        g.setTag(tag);
        g.transform().setPosition({0.f, 0.f, z});
        auto& b = g.AddComponent<BoxCollider>();
        b.size = {10.f, 10.f, 4.f};
        b.isTrigger = true;
    }
    VehicleManager& vehicle() {
        auto& g = GameObject::Create("Bus");
        g.setTag("Player");
        g.AddComponent<Rigidbody>().setIsKinematic(true);
        g.AddComponent<BoxCollider>().size = {2.f, 2.f, 4.f};
        return g.AddComponent<VehicleManager>();
    }
    // Puts the vehicle at z in one jump, so volumes lying between the old and new place are not
    // entered: going from 20 to 150 passes over both 50 and 100. Volume and bus each reach 2 to
    // either side of their centre.
    void driveTo(VehicleManager& v, float z) {
        v.transform().setPosition({0.f, 0.f, z});
        frames(2, 0.02f);
    }
};

TEST_F(VehicleManagerTest, DefaultsOfTheViewSettings) {
    auto& v = vehicle();
    EXPECT_FLOAT_EQ(v.viewDistance, 10.f);
    EXPECT_FLOAT_EQ(v.viewHeight, 3.5f);
}

TEST_F(VehicleManagerTest, FlagsGoUpOnEntryStayUpAndAreIndependent) {
    volume("Finish", 50.f);
    volume("Laut", 100.f);
    volume("Untagged", 150.f);
    auto& v = vehicle();
    // Driving about anywhere else raises nothing.
    for (float z : {0.f, 20.f, 150.f, 200.f}) driveTo(v, z);
    EXPECT_FALSE(v.Finish);
    EXPECT_FALSE(v.Laut);
    driveTo(v, 50.f);
    EXPECT_TRUE(v.Finish);
    EXPECT_FALSE(v.Laut);
    // Leaving the box first makes the next move a new entry.
    driveTo(v, 0.f);
    driveTo(v, 50.f);  // a second entry leaves it set
    driveTo(v, 0.f);
    EXPECT_TRUE(v.Finish);
    driveTo(v, 100.f);
    EXPECT_TRUE(v.Laut);
    driveTo(v, 0.f);
    EXPECT_TRUE(v.Finish);
    EXPECT_TRUE(v.Laut);
}

}  // namespace
}  // namespace lj::test
