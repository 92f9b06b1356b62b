#include "app/Autopilot.h"

#include "app/AutopilotStops.h"
#include "common/Cities.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "content/world/WorldLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualInput.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Text.h"
#include "trip/MoneyFinish.h"
#include "vehicle/VehicleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace lj::app {

namespace {

float flatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Closest point of segment ab to p on the ground plane: parameter 0..1 and distance.
float projectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, float& dist) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    float t = len2 > 1e-9f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.f;
    t = Mathf::Clamp01(t);
    dist = std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
    return t;
}

// Evenly spaced points along a polyline (by ground distance), ends kept.
std::vector<Vector3> resample(const std::vector<Vector3>& in, float step) {
    std::vector<Vector3> out;
    if (in.empty()) return out;
    out.push_back(in.front());
    float carried = 0.f;
    for (size_t i = 1; i < in.size(); ++i) {
        const Vector3 a = in[i - 1], b = in[i];
        const float len = flatDistance(a, b);
        if (len < 1e-4f) continue;
        float d = step - carried;
        while (d <= len) {
            out.push_back(Vector3::LerpUnclamped(a, b, d / len));
            d += step;
        }
        carried = len - (d - step);
    }
    if (flatDistance(out.back(), in.back()) > 0.25f * step) out.push_back(in.back());
    else out.back() = in.back();
    return out;
}

// Moving averages with fixed ends.
void smooth(std::vector<Vector3>& p, int radius, int passes) {
    if (p.size() < 3) return;
    std::vector<Vector3> tmp(p.size());
    const int n = static_cast<int>(p.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < n; ++i) {
            const int r = std::min({radius, i, n - 1 - i});
            Vector3 sum;
            for (int k = -r; k <= r; ++k) sum = sum + p[static_cast<size_t>(i + k)];
            tmp[static_cast<size_t>(i)] = sum / static_cast<float>(2 * r + 1);
        }
        p.swap(tmp);
    }
}

// Where the lane jumps sideways (a junction joins two roads' kerb lanes, up to a lane
// width apart) it is eased into a gentle S-bend a bus can follow; elsewhere it is only
// lightly smoothed, so bends keep their true line. `step` is the points' spacing.
void easeJumps(std::vector<Vector3>& p, float step) {
    const size_t n = p.size();
    if (n < 5) return;
    std::vector<Vector3> light = p, heavy = p;
    smooth(light, 1, 1);
    smooth(heavy, 5, 3);
    // A kink: the heading turns by more than a tight town corner would over two steps.
    std::vector<float> weight(n, 0.f);
    const int reach = static_cast<int>(std::ceil(24.f / step));
    for (size_t i = 1; i + 1 < n; ++i) {
        Vector3 a = p[i] - p[i - 1], b = p[i + 1] - p[i];
        a.y = b.y = 0.f;
        if (Vector3::Angle(a, b) < 25.f) continue;
        for (int k = -reach; k <= reach; ++k) {
            const long j = static_cast<long>(i) + k;
            if (j < 0 || j >= static_cast<long>(n)) continue;
            const float w = 1.f - static_cast<float>(std::abs(k)) / static_cast<float>(reach + 1);
            weight[static_cast<size_t>(j)] = std::max(weight[static_cast<size_t>(j)], w);
        }
    }
    for (size_t i = 0; i < n; ++i) p[i] = Vector3::LerpUnclamped(light[i], heavy[i], Mathf::Clamp01(weight[i] * 1.5f));
}

}  // namespace

bool Autopilot::SetPath(const std::vector<Vector3>& lane) {
    path_.clear();
    s_.clear();
    plan_.clear();
    progress_ = 0.f;
    seg_ = 0;
    arrived_ = false;
    havePos_ = false;
    integral_ = 0.f;
    if (lane.size() < 2) return false;
    path_ = resample(lane, resampleStep);
    easeJumps(path_, resampleStep);
    if (path_.size() < 2) return false;
    s_.resize(path_.size());
    s_[0] = 0.f;
    for (size_t i = 1; i < path_.size(); ++i) s_[i] = s_[i - 1] + flatDistance(path_[i - 1], path_[i]);

    // The speed a bend allows, from the heading change over a few points either side.
    const size_t n = path_.size();
    plan_.assign(n, cruiseSpeed);
    const size_t k = 3;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= k ? i - k : 0, b = std::min(n - 1, i + k);
        if (a == i || b == i) continue;
        Vector3 d0 = path_[i] - path_[a], d1 = path_[b] - path_[i];
        d0.y = d1.y = 0.f;
        const float turn = Vector3::Angle(d0, d1) * Mathf::Deg2Rad;
        // The two chords' directions are the tangents at their middles, half the span apart.
        const float apart = 0.5f * (s_[b] - s_[a]);
        const float curvature = apart > 1e-3f ? turn / apart : 0.f;
        if (curvature > 1e-5f) plan_[i] = std::min(cruiseSpeed, std::sqrt(lateralAccel / curvature));
    }
    // Braking ahead of every slow point and to a stop at the end.
    plan_[n - 1] = 0.f;
    for (size_t i = n - 1; i-- > 0;) {
        const float ds = s_[i + 1] - s_[i];
        plan_[i] = std::min(plan_[i], std::sqrt(plan_[i + 1] * plan_[i + 1] + 2.f * planningDecel * ds));
    }
    return true;
}

bool Autopilot::SetRoute(const content::world::RoadGraph& graph, const std::string& from, const std::string& to) {
    const content::world::Route r = graph.planRoute(from, to);
    if (!r.found) return false;
    return SetPath(r.lane);
}

float Autopilot::plannedSpeed(float s) const {
    if (plan_.empty()) return 0.f;
    if (s <= 0.f) return plan_.front();
    if (s >= s_.back()) return 0.f;
    const auto it = std::upper_bound(s_.begin(), s_.end(), s);
    const size_t i = static_cast<size_t>(it - s_.begin());
    const float t = (s - s_[i - 1]) / std::max(1e-4f, s_[i] - s_[i - 1]);
    return Mathf::LerpUnclamped(plan_[i - 1], plan_[i], t);
}

Vector3 Autopilot::pointAt(float s) const {
    if (path_.empty()) return {};
    if (s <= 0.f) return path_.front();
    if (s >= s_.back()) {
        // Past the end: straight on along the last direction, so the aim never collapses.
        const Vector3 dir = (path_.back() - path_[path_.size() - 2]).normalized();
        return path_.back() + dir * (s - s_.back());
    }
    const auto it = std::upper_bound(s_.begin(), s_.end(), s);
    const size_t i = static_cast<size_t>(it - s_.begin());
    const float t = (s - s_[i - 1]) / std::max(1e-4f, s_[i] - s_[i - 1]);
    return Vector3::LerpUnclamped(path_[i - 1], path_[i], t);
}

void Autopilot::locate(const Vector3& pos, bool anywhere) {
    const size_t segs = path_.size() - 1;
    size_t lo, hi;
    if (anywhere) {
        // The whole route: a relocation may go ahead (a chunk change) or back (a
        // teleport); a route never drives the same road twice, so the nearest is right.
        lo = 0;
        hi = segs;
    } else {
        lo = seg_ >= 3 ? seg_ - 3 : 0;
        hi = std::min(segs, seg_ + 60);
    }
    float best = std::numeric_limits<float>::infinity();
    size_t bestSeg = seg_;
    float bestT = 0.f;
    for (size_t i = lo; i < hi; ++i) {
        float d;
        const float t = projectOnSegment(path_[i], path_[i + 1], pos, d);
        if (d < best) {
            best = d;
            bestSeg = i;
            bestT = t;
        }
    }
    if (!std::isfinite(best)) return;
    seg_ = bestSeg;
    crossTrack_ = best;
    const float s = s_[seg_] + (s_[seg_ + 1] - s_[seg_]) * bestT;
    progress_ = anywhere ? s : std::max(progress_, s);
}

VehiclePhysics* Autopilot::vehicle() {
    if (!vehicle_) {
        vehicle_ = GetComponent<VehiclePhysics>();
        if (!vehicle_)
            if (GameObject* p = GameObject::FindWithTag("Player")) vehicle_ = p->GetComponent<VehiclePhysics>();
    }
    return vehicle_.get();
}

void Autopilot::write(float steer, float vertical, float handbrake) {
    TouchControlRig::SetAxis("Horizontal", steer);
    VirtualInput::SetAxis("Vertical", vertical);
    VirtualInput::SetAxis("Jump", handbrake);
    // On-screen controls write their resting value every frame (the wheel's feed does);
    // held on the device axes too, the pilot's values win, as a keyboard's would.
    InputSystem& in = InputSystem::instance();
    in.setScriptedAxis("Horizontal", steer);
    in.setScriptedAxis("Vertical", vertical);
    in.setScriptedAxis("Jump", handbrake);
    // A player in tilt mode steers by holding the device at an angle: so does the pilot.
    if (PersistentStore::GetString(Keys::Setir) == "Tilt") {
        const float a = ((Mathf::Clamp(steer, -1.f, 1.f) + 1.f) * 90.f - 90.f) * Mathf::Deg2Rad;
        in.setAcceleration(Vector3(std::sin(a), -std::cos(a), 0.f));
    }
}

void Autopilot::OnDisable() {
    write(0.f, 0.f, 0.f);
    const float clear = std::numeric_limits<float>::quiet_NaN();
    for (const char* axis : {"Horizontal", "Vertical", "Jump"}) InputSystem::instance().setScriptedAxis(axis, clear);
}

void Autopilot::FixedUpdate() {
    VehiclePhysics* vp = vehicle();
    if (!vp || path_.size() < 2) return;
    const float dt = Time::fixedDeltaTime();
    Transform& t = vp->transform();
    const Vector3 pos = t.position();
    const bool jumped = havePos_ && flatDistance(pos, lastPos_) > jumpDistance;
    if (jumped) ++relocations_;
    else if (havePos_) driven_ += flatDistance(pos, lastPos_);
    locate(pos, !havePos_ || jumped);
    if (jumped) integral_ = 0.f;
    lastPos_ = pos;
    havePos_ = true;

    const float v = vp->speed();
    const float speed = std::fabs(v);
    bool grounded = false;
    for (int i = 0; i < vp->wheelCount() && !grounded; ++i) grounded = vp->wheelGrounded(i);

    // Steering: pure pursuit from the rear axle toward a point ahead on the path.
    const VehicleTuning& tu = vp->tuning;
    const float wheelbase = std::max(1.f, tu.frontAxleZ - tu.rearAxleZ);
    const float lookahead = Mathf::Clamp(lookaheadBase + lookaheadTime * speed, lookaheadMin, 30.f);
    const Vector3 rear = t.TransformPoint(Vector3(0.f, 0.f, tu.rearAxleZ));
    Vector3 local = t.InverseTransformDirection(pointAt(progress_ + lookahead) - rear);
    local.y = 0.f;
    const float ld = std::max(1.f, local.magnitude());
    const float alpha = std::atan2(local.x, local.z);
    const float curvature = 2.f * std::sin(alpha) / ld;
    const float wheelAngle = std::atan(wheelbase * curvature) * Mathf::Rad2Deg;
    const float fade = tu.steerFadeSpeed > 0.f ? Mathf::Clamp01(speed / tu.steerFadeSpeed) : 0.f;
    const float lock = std::max(1.f, tu.maxSteerAngle + (tu.highSpeedSteerAngle - tu.maxSteerAngle) * fade);
    const float steer = Mathf::Clamp(wheelAngle / lock, -1.f, 1.f);

    // Speed: follow the plan a little ahead of where the bus is.
    const float left = remaining();
    if (arrived_ || (left <= stopTolerance && speed < 0.5f)) {
        arrived_ = true;
        write(0.f, 0.f, 1.f);
        return;
    }
    float wanted = plannedSpeed(progress_ + speed * 0.5f);
    if (left > stopTolerance) wanted = std::max(wanted, std::min(creepSpeed, cruiseSpeed));
    else wanted = 0.f;
    const float e = wanted - v;
    float vertical = 0.f;
    if (e > -0.3f) {
        integral_ = Mathf::Clamp(integral_ + e * dt, -3.f, 6.f);
        vertical = Mathf::Clamp(0.3f * e + 0.12f * integral_ + 0.15f, 0.f, 1.f);
    } else {
        integral_ = std::min(integral_, 0.f);
        // A negative pedal brakes only while rolling forwards; standing it would reverse.
        vertical = v > 0.3f ? -Mathf::Clamp(0.25f * -e, 0.05f, 1.f) : 0.f;
    }
    // No pedal while the wheels are off the ground (the chunk under it still loading).
    write(steer, grounded ? vertical : 0.f, 0.f);
}

// ---------------------------------------------------------------- the command-line run

AutopilotTrip::AutopilotTrip(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

bool AutopilotTrip::prepare(std::string& error, bool tripFirst) {
    // As the menu does on its first frame, a fresh store (or one just moved aside) first
    // gets its starting balance, so the trip's own first balance read does not wipe the
    // route written here or the defaults the trip writes. When the menu comes first it
    // does that itself, and a first launch through the menu stays a first launch.
    if (tripFirst || !from_.empty() || !to_.empty()) Keuangan::LoadCurrency();
    for (const std::string* c : {&from_, &to_}) {
        if (c->empty()) continue;
        if (!Cities::find(*c)) {
            error = "'" + *c + "' is not a city on the map";
            return false;
        }
    }
    if (!from_.empty()) PersistentStore::SetString(Keys::KotaAsal, from_);
    if (!to_.empty()) PersistentStore::SetString(Keys::KotaTujuan, to_);
    // The trip fills in missing keys the same way.
    from_ = PersistentStore::GetString(Keys::KotaAsal, Cities::defaultOrigin());
    to_ = PersistentStore::GetString(Keys::KotaTujuan, Cities::defaultDestination());
    if (from_.empty()) from_ = Cities::defaultOrigin();
    if (to_.empty()) to_ = Cities::defaultDestination();
    return true;
}

std::optional<int> AutopilotTrip::afterFrame(std::ostream& out, std::ostream& err) {
    const double now = Time::timeAsDouble();
    if (started_ < 0.0) {
        started_ = now;
        lastProgressTime_ = now;
    }
    GameObject* player = GameObject::FindWithTag("Player");
    if (player && !pilot_ && player->GetComponent<VehiclePhysics>()) {
        static const content::world::RoadGraph graph(content::world::sharedWorld());
        Autopilot& a = player->AddComponent<Autopilot>();
        if (!a.SetRoute(graph, from_, to_)) {
            err << "autopilot: no route from " << from_ << " to " << to_ << "\n";
            return 1;
        }
        pilot_ = &a;
        if (serveStops) player->AddComponent<StopService>();  // after the pilot: the last word at stops
        routeLength_ = a.pathLength();
        if (timeLimit <= 0.0) timeLimit = 300.0 + routeLength_ / 6.0;  // an average of 22 km/h, and a start
    }
    const double elapsed = now - started_;
    if (Autopilot* a = pilot_.get()) {
        if (a->progress() > bestProgress_ + 5.f) {
            bestProgress_ = a->progress();
            lastProgressTime_ = now;
        }
        if (auto* vm = player ? player->GetComponent<VehicleManager>() : nullptr) {
            char line[256];
            // A few frames past the finish, so the finish panel is up and has paid.
            if (vm->Finish && ++framesPastFinish_ > 3) {
                std::string fare = "none";
                if (GameObject* panel = GameObject::Find("PanelFinish"))
                    if (auto* mf = panel->GetComponent<MoneyFinish>())
                        if (Text* t = mf->Money.get()) fare = t->text;
                // The fare counts only once it is on the disk: a full disk, a file-size
                // limit or another copy on the same folder turn the finish into a failure.
                PersistentStore::Save();
                const std::string lost = PersistentStore::saveProblem();
                const StopService* stops = player->GetComponent<StopService>();
                std::snprintf(line, sizeof line,
                              "autopilot: %s -> %s finished in %.1f s, %.2f km driven (route %.2f km), %d passengers, "
                              "%d cargo, fare %s",
                              from_.c_str(), to_.c_str(), elapsed, a->distanceDriven() / 1000.0,
                              routeLength_ / 1000.0, stops ? stops->passengersBoarded() : 0, stops ? stops->cargoTaken() : 0,
                              fare.c_str());
                out << line;
                if (!lost.empty()) out << ", not saved: " << lost;
                out << "\n" << std::flush;
                return lost.empty() ? 0 : kNotSaved;
            }
            if (vm->Laut) {
                err << "autopilot: " << from_ << " -> " << to_ << ": the bus went into the sea after " << elapsed
                    << " s\n";
                return 1;
            }
        }
        if (now - lastProgressTime_ > 120.0) {
            const Vector3 p = a->transform().position();
            err << "autopilot: " << from_ << " -> " << to_ << ": stuck at (" << p.x << ", " << p.y << ", " << p.z
                << "), " << a->remaining() << " m before the end\n";
            return 1;
        }
    } else if (elapsed > 120.0) {
        err << "autopilot: no drivable vehicle tagged \"Player\" appeared\n";
        return 1;
    }
    if (timeLimit > 0.0 && elapsed > timeLimit) {
        err << "autopilot: " << from_ << " -> " << to_ << ": not at the finish after " << elapsed << " s\n";
        return 1;
    }
    return std::nullopt;
}

}  // namespace lj::app
