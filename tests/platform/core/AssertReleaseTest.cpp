// The release game's side of a failed check: it logs the fault once and hands control
// back, so the caller's safe path runs and the game goes on. This file is compiled as
// a release build is, whatever the build's own setting.
#include "platform/core/Assert.h"
#undef LJ_ASSERTS
#define LJ_ASSERTS 0

#include "platform/core/Log.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lj;

namespace {

// Defined only here, so its handle's checks are compiled only in this mode.
struct Probe : Object {
    int value = 7;
};

int messageBuilds = 0;
int counted(int v) {
    ++messageBuilds;
    return v;
}

int at(const std::vector<int>& list, int i) {
    if (!LJ_CHECK(i >= 0 && i < static_cast<int>(list.size()), "index {} past a list of {}", counted(i),
                  list.size()))
        return -1;
    return list[static_cast<size_t>(i)];
}

TEST(AssertRelease, AFailedCheckLogsOnceAndTheCallerTakesItsSafePath) {
    const std::vector<int> list = {4, 5, 6};
    LogCapture log;
    messageBuilds = 0;
    struct Case {
        int index;
        int expected;
    };
    for (Case c : {Case{0, 4}, Case{2, 6}, Case{3, -1}, Case{-1, -1}, Case{99, -1}, Case{1, 5}})
        EXPECT_EQ(at(list, c.index), c.expected) << "index " << c.index;
    // One line for the one failing check, though it failed three times; the message is
    // built only for that line, never on the passing path nor for the repeats.
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("AssertReleaseTest.cpp:"), std::string::npos) << log.lines()[0].text;
    EXPECT_TRUE(log.contains("index 3 past a list of 3")) << log.lines()[0].text;
    EXPECT_EQ(messageBuilds, 1);
}

TEST(AssertRelease, AnEmptyHandleIsLoggedOnceAndReadsAsNull) {
    LogCapture log;
    auto live = std::make_unique<Probe>();
    Ref<Probe> ref = live.get();
    EXPECT_EQ(ref->value, 7);
    live.reset();  // the handle outlives its object
    EXPECT_EQ(ref.operator->(), nullptr);
    EXPECT_EQ(ref.operator->(), nullptr);
    EXPECT_EQ(log.count("empty Ref<(anonymous namespace)::Probe> dereferenced"), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

}  // namespace
