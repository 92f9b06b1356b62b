/*
 * Keeps map widgets in step with the tagged player object: a companion object switched along with
 * its widget, a marker laid over the player, and a label with the remaining route length. The
 * marker and the label search for the player again whenever their reference is empty, and skip the
 * frame if none is found.
 */
#include "camera/MapScreens.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace lj;

namespace {
GameObject* follow(Ref<GameObject>& target) {
    if (!target) target = GameObject::FindWithTag("Player");
    return target.get();
}
}  // namespace

void ShownWith::OnEnable() {
    if (GameObject* g = companion.get()) g->SetActive(true);
}

void ShownWith::OnDisable() {
    if (GameObject* g = companion.get()) g->SetActive(false);
}

void MapMarker::Start() { target = GameObject::FindWithTag("Player"); }

void MapMarker::Update() {
    GameObject* t = follow(target);
    if (!t) return;
    const Vector3 p = t->transform().position();
    // Only the yaw is copied, so slopes do not tip the mark.
    transform().SetPositionAndRotation(Vector3(p.x, transform().position().y, p.z),
                                       Quaternion::Euler(0.f, t->transform().eulerAngles().y, 0.f));
}

float GpsDistance::Remaining(const std::vector<Vector3>& route, const Vector3& at) {
    if (route.size() < 2) return 0.f;
    // The nearest point of the line, and the length after it.
    float best = std::numeric_limits<float>::max(), left = 0.f;
    size_t bestSeg = 0;
    float bestT = 0.f;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        const Vector2 a(route[i].x, route[i].z), b(route[i + 1].x, route[i + 1].z), p(at.x, at.z);
        const Vector2 ab = b - a;
        const float len2 = Vector2::Dot(ab, ab);
        // The clamp keeps the nearest point within the segment. Repeated route points have no
        // length to divide by, so their start is used.
        const float t = len2 > 1e-9f ? std::clamp(Vector2::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        const Vector2 q = a + ab * t;
        const float d = Vector2::Dot(p - q, p - q);
        // Strictly nearer wins, so where a route passes one place twice the earlier pass counts
        // and the longer remainder is shown.
        if (d < best) best = d, bestSeg = i, bestT = t;
    }
    auto flat = [](const Vector3& a, const Vector3& b) { return std::hypot(b.x - a.x, b.z - a.z); };
    // On a route (0,0), (100,0), (100,50), a player at (30,5) projects to 0.3 of the first
    // segment, leaving 70 + 50 = 120.
    left = flat(route[bestSeg], route[bestSeg + 1]) * (1.f - bestT);
    for (size_t i = bestSeg + 1; i + 1 < route.size(); ++i) left += flat(route[i], route[i + 1]);
    return left;
}

namespace {
// Into a buffer, so the label's text can take it without a new allocation each time.
void describeInto(char (&buf)[96], float metres, const std::string& destination) {
    if (!std::isfinite(metres) || metres < 0.f) metres = 0.f;
    const char* to = destination.empty() ? "" : " ke ";
    if (metres >= 1000.f) {
        std::snprintf(buf, sizeof buf, "%.1f km%s%s", static_cast<double>(metres) / 1000.0, to, destination.c_str());
        if (char* dot = std::strchr(buf, '.')) *dot = ',';  // the Indonesian decimal comma
    } else {
        // 847 m is shown as 850. A destination too long for the buffer is cut off by snprintf.
        std::snprintf(buf, sizeof buf, "%d m%s%s", static_cast<int>(std::lround(metres / 10.f)) * 10, to, destination.c_str());
    }
}
}  // namespace

std::string GpsDistance::Describe(float metres, const std::string& destination) {
    char buf[96] = {};
    describeInto(buf, metres, destination);
    return buf;
}

void GpsDistance::Start() { target = GameObject::FindWithTag("Player"); }

void GpsDistance::Update() {
    GameObject* t = follow(target);
    Text* l = label.get();
    if (!t || !l) return;
    const float left = Remaining(route, t->transform().position());
    // Ten-metre steps: the text (and its layout) changes only when the figure does.
    const float step = std::round(left / 10.f) * 10.f;
    // The initial -1 matches no step, so the first pass fills the label.
    if (step == shown_) return;
    shown_ = step;
    char buf[96] = {};
    describeInto(buf, left, destination);
    l->text.assign(buf);
}
