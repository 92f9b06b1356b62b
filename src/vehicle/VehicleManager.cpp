#include "vehicle/VehicleManager.h"

#include "platform/physics/Physics.h"

void VehicleManager::OnTriggerEnter(lj::Collider& other) {
    // Every entry is tested; the flags only ever go up, so a second touch changes nothing.
    if (other.CompareTag("Finish")) Finish = true;
    if (other.CompareTag("Laut")) Laut = true;
}
