/*
 * Turns a label into a pool index, and an object's instance id into the index of the pool that
 * made it, then leaves the work to that RecycleBin. Awake fills the label table and starts
 * preallocation. GetObject records an object's id when handing it out, and RecycleObject, IsOnPool
 * and GetRecycleBin depend on that record. The static calls first look up the registry through the
 * cached _instance, and -1 stands for an unknown label or id.
 */
#include "world/pool/RecyclerManager.h"

#include <algorithm>
#include <cctype>

namespace lj::Kalvor {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Runs during static initialisation, so that an engine reset also drops the cached registry
// handle.
const bool kResetHooked = [] {
    Engine::addResetHook([] { RecyclerManager::_instance.reset(); });
    return true;
}();
}  // namespace

bool InstancePoolMap::try_emplace(uint64_t instanceId, int32_t poolId) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), instanceId,
                               [](const std::pair<uint64_t, int32_t>& e, uint64_t id) { return e.first < id; });
    if (it != entries_.end() && it->first == instanceId) return false;
    // The iterator is at the first larger id, so inserting here keeps the order both binary
    // searches need: with 3, 7 and 9 stored, 8 goes before 9.
    entries_.insert(it, {instanceId, poolId});
    return true;
}

int32_t InstancePoolMap::find(uint64_t instanceId) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), instanceId,
                               [](const std::pair<uint64_t, int32_t>& e, uint64_t id) { return e.first < id; });
    return it != entries_.end() && it->first == instanceId ? it->second : -1;
}

RecyclerManager* RecyclerManager::Find() {
    (void)kResetHooked;
    if (RecyclerManager* r = _instance.get(); r && !r->destroyed()) return r;
    // Hundreds of spawners ask each frame; a search of every object for each was a cost of its own.
    static uint64_t missedAt = 0;
    Engine& e = Engine::instance();
    if (missedAt == e.structureVersion()) return nullptr;
    for (auto& go : e.objects()) {
        if (go->destroyed()) continue;
        if (auto* r = go->GetComponent<RecyclerManager>()) {
            _instance = r;
            return r;
        }
    }
    missedAt = e.structureVersion();
    return nullptr;
}

RecyclerManager* RecyclerManager::Instance() {
    if (RecyclerManager* r = Find()) return r;
    Debug::LogError("No RecyclerManager instance found in the scene");
    return nullptr;
}

GameObject* RecyclerManager::Spawn(std::string_view Label, const Vector3& Position, const Quaternion& Rotation) {
    RecyclerManager* r = Instance();
    return r ? r->GetObject(Label, Position, Rotation) : nullptr;
}

RecycleBin* RecyclerManager::GetRecycleBin(const GameObject& obj) {
    RecyclerManager* r = Instance();
    if (!r) return nullptr;
    int32_t id = r->IdinstanceToPoolid(obj.instanceId());
    if (id < 0 || id >= static_cast<int32_t>(r->Pools.size())) return nullptr;
    // Points into the Pools vector, so it is valid only while that vector is not resized.
    return &r->Pools[static_cast<size_t>(id)];
}

void RecyclerManager::Awake() {
    // Forgets a registry cached earlier, which Find would keep returning for as long as it is not
    // destroyed.
    _instance.reset();
    // Room to record every object the pools may make (a pool that lost objects and made
    // others records more, and then grows the list).
    size_t most = 0;
    // A negative limit would turn into a huge size_t, so it counts as 0; limits of -1, 50 and
    // 10000 add up to 0 + 50 + 4096 = 4146.
    for (const RecycleBin& bin : Pools) most += static_cast<size_t>(std::clamp(bin.MaxItems, 0, 4096));
    InstanceidToPoolid.reserve(std::min<size_t>(most, 16384));
    for (size_t i = 0; i < Pools.size(); ++i) {
        RecycleBin& bin = Pools[i];
        if (bin.label.empty()) {
            Debug::LogWarning("[RecyclerManager] Empty label detected, please specify a label for your Pools");
            continue;
        }
        std::string key = lower(bin.label);
        if (NameToPoolId.count(key)) {
            Debug::LogWarning(
                "[RecyclerManager] Duplicated label detected ({}). Please provide diferent label names in your "
                "pools, duplicated pool will be ignored.",
                bin.label);
            continue;
        }
        // Skipped pools still use up an index: if the second of three has no label, the third
        // keeps id 2.
        NameToPoolId.emplace(std::move(key), static_cast<int32_t>(i));
        bin.InitPool(*this);
    }
}

void RecyclerManager::OnDestroy() {
    // Another registry may be cached by now, and its handle must survive this one's end.
    if (_instance.get() == this) _instance.reset();
}

int32_t RecyclerManager::LabetoPoolid(std::string_view label) const {
    // Labels are few and short; the lower-cased copy stays within the small-string buffer.
    auto it = NameToPoolId.find(lower(label));
    if (it != NameToPoolId.end()) return it->second;
    Debug::LogError("Trying to get a Pool with label: '{}' That doesn't exists!", label);
    return -1;
}

int32_t RecyclerManager::IdinstanceToPoolid(uint64_t InstanceId) const {
    return InstanceidToPoolid.find(InstanceId);
}

GameObject* RecyclerManager::GetObject(std::string_view PoolLabel, const Vector3& Position, const Quaternion& Rotation) {
    int32_t id = LabetoPoolid(PoolLabel);
    if (id < 0 || id >= static_cast<int32_t>(Pools.size())) return nullptr;
    GameObject* obj = Pools[static_cast<size_t>(id)].Spawn(Position, Rotation);
    // A reused object is already recorded, and its entry stays as it was.
    if (obj) InstanceidToPoolid.try_emplace(obj->instanceId(), id);
    return obj;
}

void RecyclerManager::RecycleObject(GameObject* obj) {
    if (!obj) return;
    int32_t id = IdinstanceToPoolid(obj->instanceId());
    if (id < 0 || id >= static_cast<int32_t>(Pools.size())) return;  // never came from a pool
    Pools[static_cast<size_t>(id)].Recycle(*obj);
}

// True for objects in use as well as at rest, since entries are not removed; a preallocated object
// counts only once it has been handed out.
bool RecyclerManager::IsOnPool(uint64_t instanceid) const {
    int32_t id = IdinstanceToPoolid(instanceid);
    return id >= 0 && id < static_cast<int32_t>(Pools.size());
}

void ObjectPoolingExtentions::Recycle(GameObject& go) {
    if (RecyclerManager* r = RecyclerManager::Instance()) r->RecycleObject(&go);
}

bool ObjectPoolingExtentions::IsOnPool(const GameObject& go) {
    RecyclerManager* r = RecyclerManager::Instance();
    return r && r->IsOnPool(go.instanceId());
}

}  // namespace lj::Kalvor
