/*
 * Fills and reads waypoint lists, and maps seat numbers to their paths. An entry can outlast its
 * object, so at() may give nullptr for an index below count() until Clean runs. Clean moves later
 * entries down, so indices held elsewhere may then mean another waypoint.
 */
#include "world/Waypoint.h"

namespace lj {

void WaypointsHolder::AddWaypoint(Waypoint& w) {
    if (colorizeWaypoints) w.color = color;
    waypoints.emplace_back(w);
}

void WaypointsHolder::Clean() {
    std::erase_if(waypoints, [](const Ref<Waypoint>& w) { return !w; });
}

Waypoint& WaypointsHolder::CreateWaypoint(const Vector3& position, std::string name) {
    auto& go = GameObject::Create(std::move(name), &transform());
    go.transform().setPosition(position);
    auto& w = go.AddComponent<Waypoint>();
    AddWaypoint(w);
    return w;
}

Waypoint* WaypointsHolder::at(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return waypoints[static_cast<size_t>(i)].get();
}

void WaypointsHolder::Awake() {
    // A list filled beforehand wins over the children, so its own order stands.
    if (waypoints.empty())
        for (Waypoint* w : gameObject().GetComponentsInChildren<Waypoint>()) AddWaypoint(*w);
    Clean();
}

namespace {
using SeatField = Ref<WaypointsHolder> WaypointManager::*;
// Kept in seat order, because seat n reads entry n - 1: seat 3 uses index 2, waypoint3.
constexpr SeatField kSeatFields[WaypointManager::kSeats] = {
    &WaypointManager::waypoint1, &WaypointManager::waypoint2, &WaypointManager::waypoint3,
    &WaypointManager::waypoint4, &WaypointManager::waypoint5, &WaypointManager::waypoint6,
    &WaypointManager::waypoint7, &WaypointManager::waypoint8, &WaypointManager::waypoint9,
    &WaypointManager::waypoint10};
}  // namespace

Ref<WaypointsHolder>* WaypointManager::seat(int tempatDuduk) {
    if (tempatDuduk < 1 || tempatDuduk > kSeats) return nullptr;
    return &(this->*kSeatFields[tempatDuduk - 1]);
}

WaypointsHolder* WaypointManager::seatPath(int tempatDuduk) const {
    if (tempatDuduk < 1 || tempatDuduk > kSeats) return nullptr;
    return (this->*kSeatFields[tempatDuduk - 1]).get();
}

}  // namespace lj
