/*
 * Routes ad requests to one replaceable backend and provides a scripted one that logs each request
 * and answers with a preset outcome, at once or when told to. Analytics here is just a flag set
 * once.
 */
#include "platform/services/Ads.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace lj {
namespace {
std::shared_ptr<AdsBackend>& current() {
    static std::shared_ptr<AdsBackend> b = std::make_shared<AdsBackend>();
    return b;
}
bool& analyticsReady() {
    static bool ready = false;
    return ready;
}
}  // namespace

// Null installs a plain AdsBackend, so backend() has an object to return. A reference taken from
// backend() may dangle after this call.
void Ads::setBackend(std::shared_ptr<AdsBackend> b) { current() = b ? std::move(b) : std::make_shared<AdsBackend>(); }

AdsBackend& Ads::backend() { return *current(); }

void ScriptedAds::showAppOpen(std::function<void()> onClosed) {
    calls.push_back("appopen");
    if (onClosed) onClosed();
}

void ScriptedAds::showRewardedVideo(std::function<void(bool)> onDone) {
    calls.push_back("rewarded");
    if (!onDone) return;
    if (completeAtOnce)
        onDone(watchToEnd);
    else
        pending_.push_back(std::move(onDone));
}

void ScriptedAds::finishPending() {
    // The list is moved out first, so a callback that asks for another video queues it for the
    // next call instead of changing the list being walked.
    auto p = std::move(pending_);
    pending_.clear();
    for (auto& f : p) f(watchToEnd);
}

int ScriptedAds::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void Analytics::Initialize() {
    if (analyticsReady()) return;
    analyticsReady() = true;
    Debug::Log("Analytics initialised (no events are sent)");
}

bool Analytics::initialized() { return analyticsReady(); }

}  // namespace lj
