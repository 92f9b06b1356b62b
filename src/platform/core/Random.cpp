/*
 * Draws its numbers from one shared Mersenne Twister with a fixed starting seed, so the same seed
 * and order of calls give the same results.
 */
#include "platform/core/Random.h"

#include <random>

namespace lj {
namespace {
std::mt19937& engine() {
    static std::mt19937 e(0x4c4a2026u);
    return e;
}
}  // namespace

void Random::InitState(uint32_t seed) { engine().seed(seed); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Distance in 64 bits: hi - lo can exceed INT_MAX.
    int64_t span = static_cast<int64_t>(hi) - lo;
    // Both ends are inclusive, hence span - 1: Range(-3, 4) draws 0 to 6 and returns -3 to 3.
    std::uniform_int_distribution<int64_t> d(0, span - 1);
    return static_cast<int>(lo + d(engine()));
}

float Random::Range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    std::uniform_real_distribution<float> d(0.f, 1.f);
    return lo + (hi - lo) * d(engine());
}

float Random::value() { return Range(0.f, 1.f); }

}  // namespace lj
