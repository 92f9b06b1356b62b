/*
 * Checks calls made by operation name: once after a delay, repeatedly, or at once as a message to
 * an object's components. Each listener publishes a table that ties names to its member functions,
 * and its counters show which calls arrived. Delayed calls fall due only as the tests advance
 * engine time, so the step sizes matter to the counts.
 */
#include "support/Support.h"

using namespace lj;
using lj::test::EngineTest;

namespace {

class Flasher : public Behaviour {
public:
    int on = 0, off = 0;
    void LampOn() { ++on; }
    void LampOff() { ++off; }
    std::span<const Operation> operations() const override {
        // The table is static because the returned span only points at it and must stay valid
        // after the call.
        static const Operation ops[] = {operation<&Flasher::LampOn>("LampOn"), operation<&Flasher::LampOff>("LampOff")};
        return ops;
    }
};

class OtherListener : public Behaviour {
public:
    int on = 0;
    void LampOn() { ++on; }
    std::span<const Operation> operations() const override {
        static const Operation ops[] = {operation<&OtherListener::LampOn>("LampOn")};
        return ops;
    }
};

using InvokeTest = EngineTest;

TEST_F(InvokeTest, DelayedCallHappensOnceWhenDue) {
    auto& f = GameObject::Create("f").AddComponent<Flasher>();
    f.Invoke("LampOn", 0.3f);
    EXPECT_TRUE(f.IsInvoking("LampOn"));
    // Five steps of 0.05 reach 0.25, short of the 0.3 delay; the next two reach 0.35 and pass it.
    advance(0.25f, 0.05f);
    EXPECT_EQ(f.on, 0);
    advance(0.1f, 0.05f);
    EXPECT_EQ(f.on, 1);
    advance(1.f);
    EXPECT_EQ(f.on, 1);
    EXPECT_FALSE(f.IsInvoking());
}

TEST_F(InvokeTest, RepeatingCallsAndCancelByName) {
    auto& f = GameObject::Create("f").AddComponent<Flasher>();
    f.InvokeRepeating("LampOn", 0.f, 0.5f);
    f.InvokeRepeating("LampOff", 0.25f, 0.5f);
    // The extra 0.01 keeps the call due at 2.0 inside the run even if the summed float steps fall
    // slightly short.
    advance(2.01f, 0.01f);
    EXPECT_EQ(f.on, 5);   // 0, 0.5, 1.0, 1.5, 2.0
    EXPECT_EQ(f.off, 4);  // 0.25, 0.75, 1.25, 1.75
    f.CancelInvoke("LampOn");
    advance(1.f, 0.01f);
    EXPECT_EQ(f.on, 5);
    // Cancelling by name leaves the other repeat running: calls at 2.25 and 2.75 raise 4 to 6.
    EXPECT_EQ(f.off, 6);
    f.CancelInvoke();
    advance(1.f, 0.01f);
    EXPECT_EQ(f.off, 6);
}

TEST_F(InvokeTest, UnknownOperationIsIgnoredWithAWarning) {
    auto& f = GameObject::Create("f").AddComponent<Flasher>();
    LogCapture cap;
    f.Invoke("NoSuchThing", 0.1f);
    advance(0.5f);
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
    EXPECT_FALSE(f.IsInvoking());
}

TEST_F(InvokeTest, DestroyedTargetGetsNoCall) {
    auto& f = GameObject::Create("f").AddComponent<Flasher>();
    f.InvokeRepeating("LampOn", 0.1f, 0.1f);
    Destroy(&f.gameObject());
    advance(0.5f);  // must not touch the freed component
    SUCCEED();
}

TEST_F(InvokeTest, MessagesReachEveryComponentThatHasTheOperation) {
    auto& go = GameObject::Create("lamp");
    auto& a = go.AddComponent<Flasher>();
    auto& b = go.AddComponent<OtherListener>();
    auto& bare = GameObject::Create("bare");
    // The result counts the components that were called, here one of each listener type.
    EXPECT_EQ(go.SendMessage("LampOn"), 2);
    EXPECT_EQ(a.on, 1);
    EXPECT_EQ(b.on, 1);
    EXPECT_EQ(go.SendMessage("LampOff"), 1);
    EXPECT_EQ(bare.SendMessage("LampOn"), 0);  // nothing to call: ignored
}

}  // namespace
