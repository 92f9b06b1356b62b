#pragma once
// One pool: a template, a size limit and the objects at rest (inactive, last in first out).
#include "platform/core/Core.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lj::Kalvor {

class RecycleBin {
public:
    std::string label;
    int32_t MaxItems = 0;
    Prefab Template;
    Ref<GameObject> PoolParent;  // optional parent of the created objects
    int32_t PreAllocateCount = 0;
    std::vector<Ref<GameObject>> PooledObjects;  // at rest; the back is the top of the stack
    int32_t mCount = 0;

    const std::string& Label() const { return label; }
    int32_t ObjectCount() const { return mCount; }

    // Starts creating PreAllocateCount objects, one per frame, on `owner`'s object. The
    // bin must stay where it is (the registry's pool list is fixed once it is awake).
    void InitPool(Component& owner);
    GameObject* Spawn(const Vector3& position, const Quaternion& rotation);
    void Recycle(GameObject& go);
    void ClearRecycleBin(bool destroyObjects);

    // How many objects are at rest.
    int32_t restCount() const { return static_cast<int32_t>(PooledObjects.size()); }

private:
    Routine initPool();
    void RegisterObject();
    // Drops handles of objects someone else destroyed, so the pool can grow again.
    void forgetDestroyed();
    std::vector<Ref<GameObject>> made_;  // every object this pool created
};

}  // namespace lj::Kalvor
