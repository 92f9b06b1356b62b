/*
 * Pins down the sign, order and range conventions of the vector, quaternion and scalar helpers.
 * Rotation cases turn a known direction and compare the result, so they hold whichever of its two
 * signs a quaternion has. The later tests cover interpolation and the inputs that could otherwise
 * yield NaN or an undefined integer conversion.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

using namespace lj;

namespace {
// Compares by component, so a failure names the axis that is off.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

// These conventions decide the sign of every door swing and needle later on.
TEST(Math, TurnsFollowTheAxisConventions) {
    struct Case {
        const char* what;
        Quaternion q;
        Vector3 in, out;
    };
    // The combined cases tell the orders apart. Euler(90, 90, 0) pitches forward to down, and the
    // turn about up leaves down alone; with the turn first, forward would go to right and stay
    // there.
    const Case cases[] = {
        {"+90 about up takes forward to right", Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {"Euler(0,90,0) * forward is right", Quaternion::Euler(0, 90, 0), Vector3::forward(), Vector3::right()},
        {"Euler(0,-90,0) * forward is left", Quaternion::Euler(0, -90, 0), Vector3::forward(), Vector3::left()},
        {"+90 about right pitches forward down", Quaternion::Euler(90, 0, 0), Vector3::forward(), Vector3::down()},
        {"+90 about forward rolls up to left", Quaternion::Euler(0, 0, 90), Vector3::up(), Vector3::left()},
        {"Z then X then Y", Quaternion::Euler(90, 90, 0), Vector3::forward(), Vector3::down()},
        {"Z then X then Y (2)", Quaternion::Euler(0, 90, 90), Vector3::up(), Vector3::forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.q * c.in, c.out);
    }
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 in, expected;
    };
    // Angles come back wrapped: -10 reads as 350 and 370 as 10. The pitch of 89 sits just short of
    // the pole, where yaw and roll would stop being separable.
    const Case cases[] = {
        {{-10, 370, 5}, {350, 10, 5}},
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{0, -90, 0}, {0, 270, 0}},
        {{10, 200, -30}, {10, 200, 330}},
        {{89, 10, 0}, {89, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        expectNear(e, c.expected, 1e-2f);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.f);
            // The range is half open, so a full turn has to read as 0 and not as 360.
            EXPECT_LT(v, 360.f);
        }
        // And the angles give back the same rotation.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(c.in)), 0.05f);
    }
}

TEST(Math, LookRotationAndAngles) {
    expectNear(Quaternion::LookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::LookRotation(Vector3(0, 0, -1)) * Vector3::up(), Vector3::up());
    // Looking straight up must not produce NaN.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::up()).isFinite());
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90.f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 30, 0)), 30.f, 1e-3f);
}

TEST(Math, InterpolationAndMoveTowards) {
    expectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The step of 3 is longer than the distance of 1, so the result stops at the target instead of
    // passing it.
    expectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, 0, 2), 3);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);  // clamped
    EXPECT_FLOAT_EQ(Mathf::Clamp(-1, 0, 1), 0);
    // The difference takes the short way across 360: from 350 to 10 is +20, not -340.
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20, 1e-4);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20, 1e-4);
    Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    expectNear(half.eulerAngles(), {0, 45, 0}, 1e-2f);
    Quaternion lerp = Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    // A plain halfway blend of these two quaternions has a length of about 0.92, so this holds
    // only if Lerp normalises its result.
    EXPECT_NEAR(glm::length(glm::quat(lerp)), 1.f, 1e-5f);
    expectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), {1, 0, 3});
    // Zero vectors normalise to zero, not NaN.
    EXPECT_TRUE(Vector3().normalized().isFinite());
    // Converting NaN or an out-of-range float to int is undefined in C++, so the helper has to
    // settle both first: NaN gives 0 and 1e20 the largest int.
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
}
