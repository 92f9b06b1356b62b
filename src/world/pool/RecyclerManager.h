#pragma once
// The pool registry of a scene: hands out pooled objects by label and takes them back.
#include "platform/core/Core.h"
#include "world/pool/RecycleBin.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lj::Kalvor {

// Engine instance id -> pool id, kept sorted in one vector. The registry gives it room for
// every object its pools may make, so recording an object the first time it is handed out
// (mid-drive, for a pool made in advance) does not allocate as a hash map's node would.
class InstancePoolMap {
public:
    void reserve(size_t n) { entries_.reserve(n); }
    // Records the pair unless the id is recorded already; true when it was added.
    bool try_emplace(uint64_t instanceId, int32_t poolId);
    // The pool id recorded for the instance id, or -1.
    int32_t find(uint64_t instanceId) const;
    bool contains(uint64_t instanceId) const { return find(instanceId) >= 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<uint64_t, int32_t>> entries_;
};

class RecyclerManager : public Behaviour {
public:
    // The registry found last; searched again when it is gone.
    static inline Ref<RecyclerManager> _instance;
    // A pool's id is its index here. Fixed once the registry is awake.
    std::vector<RecycleBin> Pools;
    // Engine instance id (64-bit here) of every object ever handed out -> pool id.
    InstancePoolMap InstanceidToPoolid;
    std::unordered_map<std::string, int32_t> NameToPoolId;  // lower-cased label -> pool id

    // The registry, or nullptr with an error: the scene should have one.
    static RecyclerManager* Instance();
    // The same without the error, for a caller to whom none is no fault (a chunk built on
    // its own, without a trip). A miss is not searched for again until the object tree changes.
    static RecyclerManager* Find();
    static GameObject* Spawn(std::string_view Label, const Vector3& Position, const Quaternion& Rotation);
    static RecycleBin* GetRecycleBin(const GameObject& obj);

    GameObject* GetObject(std::string_view PoolLabel, const Vector3& Position, const Quaternion& Rotation);
    int32_t LabetoPoolid(std::string_view label) const;
    int32_t IdinstanceToPoolid(uint64_t InstanceId) const;
    void RecycleObject(GameObject* obj);
    bool IsOnPool(uint64_t instanceid) const;

    unsigned callbacks() const override { return 0; }
    void Awake() override;
    void OnDestroy() override;
};

// Free operations on pooled objects.
struct ObjectPoolingExtentions {
    static void Recycle(GameObject& go);
    static bool IsOnPool(const GameObject& go);
};

}  // namespace lj::Kalvor
