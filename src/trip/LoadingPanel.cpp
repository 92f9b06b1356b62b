/*
 * Draws the trip on a map and runs a timed bar. Begin fixes the route's end points and text,
 * SetProgress places the bus between them through Draw, and Aim sets a target that Update
 * approaches frame by frame. The bar's fill and the trip's progress are separate values.
 */
#include "trip/LoadingPanel.h"

#include "common/Cities.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWest = 105.2f, kEast = 114.7f, kNorth = -5.9f, kSouth = -8.8f;

// The fallback must be in the table, because its pointer is used without a test.
const Cities::City& cityOr(std::string_view name, std::string_view fallback) {
    const Cities::City* c = Cities::find(name);
    if (!c) c = Cities::find(fallback);
    return *c;
}

// clamp alone would let NaN through, so non-finite values become 0 first.
float clean01(float f) { return std::isfinite(f) ? std::clamp(f, 0.f, 1.f) : 0.f; }

}  // namespace

// The smaller scale fits both axes: for 900 by 300 it is min(900 / 9.5, 300 / 2.9), about 94.7, so
// the east edge lands at x = 450.
lj::Vector2 LoadingPanel::MapPoint(float lon, float lat, lj::Vector2 size) {
    const float scale = std::min(size.x / (kEast - kWest), size.y / (kNorth - kSouth));
    return {(lon - 0.5f * (kWest + kEast)) * scale, (lat - 0.5f * (kNorth + kSouth)) * scale};
}

// A bus 30 from the origin with 90 left gives 30 / 120 = 0.25. When all three points coincide the
// trip counts as complete, which also avoids dividing by zero.
float LoadingPanel::Progress(const lj::Vector3& origin, const lj::Vector3& destination, const lj::Vector3& bus) {
    const float done = (bus - origin).magnitude();
    const float left = (destination - bus).magnitude();
    if (!std::isfinite(done) || !std::isfinite(left)) return 0.f;
    if (done + left < 1e-3f) return 1.f;
    return std::clamp(done / (done + left), 0.f, 1.f);
}

std::string_view LoadingPanel::PlaceName(std::string_view chunk) const {
    for (const auto& [scene, place] : placeNames)
        if (scene == chunk) return place;
    return {};
}

void LoadingPanel::Begin(std::string_view origin, std::string_view destination, std::string_view nextChunk,
                         float progress) {
    const Cities::City& a = cityOr(origin, Cities::defaultOrigin());
    const Cities::City& b = cityOr(destination, Cities::defaultDestination());
    from_ = MapPoint(a.longitude, a.latitude, mapSize);
    to_ = MapPoint(b.longitude, b.latitude, mapSize);
    if (lj::GameObject* line = routeLine.get()) {
        // A thin bar from the origin to the destination, turned about its middle.
        auto* rt = line->GetComponent<lj::RectTransform>();
        const lj::Vector2 d = to_ - from_;
        rt->anchoredPosition = (from_ + to_) * 0.5f;
        rt->sizeDelta = lj::Vector2{d.magnitude(), rt->sizeDelta.get().y};
        line->transform().setLocalEulerAngles({0.f, 0.f, std::atan2(d.y, d.x) * 57.2957795f});
    }
    if (lj::Text* n = next.get()) {
        const std::string_view place = PlaceName(nextChunk);
        n->text = place.empty() ? std::string("Memuat jalan berikutnya...") : "Berikutnya: " + std::string(place);
    }
    route_ = std::string(a.name) + "  -  " + std::string(b.name);
    fill_ = target_ = rate_ = 0.f;
    // Draw reads from_, to_ and route_, so this comes after all three are set.
    SetProgress(progress);
    if (lj::Image* i = bar.get()) i->fillAmount = 0.f;
}

void LoadingPanel::SetProgress(float progress) {
    progress_ = clean01(progress);
    Draw();
}

void LoadingPanel::Draw() {
    if (lj::GameObject* b = bus.get())
        b->GetComponent<lj::RectTransform>()->anchoredPosition = from_ + (to_ - from_) * progress_;
    if (lj::Text* r = route.get())
        r->text = route_ + "   " + std::to_string(static_cast<int>(std::lround(progress_ * 100.f))) + "% perjalanan";
}

void LoadingPanel::Aim(float fill, float seconds) {
    target_ = clean01(fill);
    if (!(seconds > 0.f) || !std::isfinite(seconds)) {
        fill_ = target_;
        rate_ = 0.f;
    } else {
        // The rate starts from where the bar stands now: from 0.35 to 1 in 2 s is 0.325 per
        // second.
        rate_ = std::fabs(target_ - fill_) / seconds;
    }
    if (lj::Image* i = bar.get()) i->fillAmount = fill_;
}

void LoadingPanel::Update() {
    if (fill_ != target_) {
        const float step = rate_ * lj::Time::deltaTime();
        // min and max stop the step at the target exactly, so the inequality test above ends the
        // movement without swinging past it.
        fill_ = fill_ < target_ ? std::min(target_, fill_ + step) : std::max(target_, fill_ - step);
    }
    if (lj::Image* i = bar.get()) i->fillAmount = fill_;
}
