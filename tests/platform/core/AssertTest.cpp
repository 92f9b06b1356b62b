// Programmer errors stop an asserting build at the fault, with the place and a message.
#include "platform/core/Assert.h"
#include "support/Support.h"

#include <functional>
#include <string>
#include <vector>

using namespace lj;
using lj::test::EngineTest;

namespace {

class AssertDeathTest : public EngineTest {
protected:
    // The skip returns before the base SetUp, so with asserts off the engine is not set up here
    // and the test body does not run. The threadsafe style starts the test binary afresh for each
    // death check, running the test again from its beginning up to the dying statement.
    void SetUp() override {
        if (!LJ_ASSERTS) GTEST_SKIP() << "built with asserts off";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EngineTest::SetUp();
    }
};

struct Counter : Behaviour {
    int hits = 0;
    void Hit() { ++hits; }
};

TEST_F(AssertDeathTest, DereferencingAnEmptyHandleAbortsWithTheTypeAndPlace) {
    struct Case {
        const char* name;
        std::function<void()> deref;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"never set, ->", [] { Ref<GameObject> r; r->setName("x"); }, "lj::GameObject"},
        {"never set, *", [] { Ref<Component> r; static_cast<void>((*r).enabled()); }, "lj::Component"},
        {"object destroyed",
         [] {
             GameObject& go = GameObject::Create("gone");
             Ref<Counter> r = &go.AddComponent<Counter>();
             // Destroy only marks the object; the frame after it does the freeing. Without that
             // frame the handle would still be filled, and the arrow would not abort.
             Destroy(&go);
             Engine::instance().frame(1.f / 60.f);
             r->Hit();
         },
         "\\(anonymous namespace\\)::Counter"},
    };
    // Each death happens in a child process, so the loop survives it and reaches the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.deref(), std::string("platform/core/Object\\.h:[0-9]+: assertion failed .*empty Ref<") +
                                    c.type + "> dereferenced");
    }
}

TEST_F(AssertDeathTest, AFailedCheckAbortsWithItsConditionAndMessage) {
    std::vector<int> list = {1, 2, 3};
    auto at = [&](size_t i) {
        // For i = 3 the condition 3 < 3 is false and the check aborts, so the -1 is not returned
        // in this build.
        if (!LJ_CHECK(i < list.size(), "index {} past a list of {}", i, list.size())) return -1;
        return list[i];
    };
    EXPECT_EQ(at(2), 3);
    EXPECT_DEATH(at(3), "AssertTest\\.cpp:[0-9]+: assertion failed \\(i < list.size\\(\\)\\): index 3 past a list of 3");
    // The line is printed even when the log is silenced (benchmarks, quiet runs).
    EXPECT_DEATH(
        {
            Debug::setQuiet(true);
            LJ_ASSERT(list.empty(), "list holds {}", list.size());
        },
        "assertion failed \\(list.empty\\(\\)\\): list holds 3");
}

}  // namespace
