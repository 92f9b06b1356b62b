#pragma once
// The twenty traffic car templates, "Car1" .. "Car20": a mix of the cars, angkot, pickups,
// trucks, buses and motorbikes of Java's roads, each with its own size and handling.
//
// A template is a car tagged "Car": a rigid body, a box collider round the body (its z
// size is the car's length), wheel colliders front first then rear with tyres that follow
// them (CarWheels), the wheel drive CarMove tuned for its class, lamps (CarLamps), a paint
// chosen from a palette each time the car enters the traffic (CarLivery) and an engine
// voice (CarEngineSound). Two-wheelers have two wheel colliders and a body that does not
// tip. Every copy of a template shares its meshes and materials.
#include "platform/core/GameObject.h"

#include <string>
#include <vector>

namespace lj::content {

struct TrafficCarTemplate {
    std::string label;  // the pool's label, "Car1" .. "Car20"
    Prefab prefab;
    int maxItems;       // copies the pool may hold
    int preAllocate;    // copies made before the first is asked for
};

// Every template, in label order.
std::vector<TrafficCarTemplate> trafficCarTemplates();

// What a template is, for people reading logs and pictures ("Angkot", "Truk tangki").
std::string trafficCarKind(const std::string& label);

}  // namespace lj::content
