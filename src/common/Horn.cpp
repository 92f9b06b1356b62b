/*
 * Keeps one shared Call that Sound overwrites and last exposes by reference; an engine reset puts
 * it back to its defaults, serial included.
 */
#include "common/Horn.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace Horn {

namespace {
Call& state() {
    static Call c;
    return c;
}
const bool kReset = [] {
    lj::Engine::addResetHook([] { state() = Call{}; });
    return true;
}();
}  // namespace

const Call& last() { return state(); }

void Sound(const lj::Vector3& at, bool telolet) {
    Call& c = state();
    c.position = at;
    c.time = lj::Time::time();
    c.telolet = telolet;
    ++c.serial;
}

}  // namespace Horn
