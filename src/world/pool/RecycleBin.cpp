#include "world/pool/RecycleBin.h"

#include "world/CarAIController.h"
#include "world/MovePath.h"
#include "world/pool/IPooled.h"

#include <algorithm>

namespace lj::Kalvor {

namespace {
IPooled* pooledPart(const GameObject& go) {
    for (auto& c : go.components())
        if (!c->destroyed())
            if (auto* p = dynamic_cast<IPooled*>(c.get())) return p;
    return nullptr;
}
}  // namespace

void RecycleBin::InitPool(Component& owner) {
    if (PreAllocateCount <= 0) return;
    // Room for the whole pool now, so spawning and recycling never allocate later.
    if (MaxItems > 0) {
        PooledObjects.reserve(static_cast<size_t>(MaxItems));
        made_.reserve(static_cast<size_t>(MaxItems));
    }
    owner.startRoutine(initPool());
}

Routine RecycleBin::initPool() {
    for (int32_t i = 0;; ++i) {
        if (i >= PreAllocateCount) co_return;
        RegisterObject();
        co_await EndOfFrame{};
    }
}

void RecycleBin::forgetDestroyed() {
    auto dead = [](const Ref<GameObject>& r) { return !r || r->destroyed(); };
    size_t before = made_.size();
    made_.erase(std::remove_if(made_.begin(), made_.end(), dead), made_.end());
    PooledObjects.erase(std::remove_if(PooledObjects.begin(), PooledObjects.end(), dead), PooledObjects.end());
    mCount -= static_cast<int32_t>(before - made_.size());
    if (mCount < 0) mCount = 0;
}

void RecycleBin::RegisterObject() {
    if (mCount >= MaxItems) forgetDestroyed();
    if (mCount >= MaxItems || !Template) return;
    if (made_.capacity() < static_cast<size_t>(MaxItems)) {
        made_.reserve(static_cast<size_t>(MaxItems));
        PooledObjects.reserve(static_cast<size_t>(MaxItems));
    }
    Transform* parent = nullptr;
    if (GameObject* p = PoolParent.get(); p && !p->destroyed() && p->scene() && p->scene()->isLoaded())
        parent = &p->transform();
    GameObject* copy = Instantiate(Template, Vector3::zero(), Quaternion::identity(), parent);
    if (!copy) return;
    // Room for the path state and brain a traffic spawner gives it, and their storage put
    // aside, so that taking it out while driving does not allocate.
    copy->reserveComponents(copy->components().size() + 2);
    Component::shelveStorage<MovePath>(1);
    Component::shelveStorage<CarAIController>(1);
    made_.emplace_back(copy);
    Recycle(*copy);
    mCount += 1;
}

GameObject* RecycleBin::Spawn(const Vector3& position, const Quaternion& rotation) {
    if (MaxItems <= 0) return nullptr;
    if (PooledObjects.empty()) RegisterObject();
    while (!PooledObjects.empty()) {
        GameObject* go = PooledObjects.back().get();
        PooledObjects.pop_back();
        if (!go || go->destroyed()) {  // destroyed while at rest: the pool may make another
            forgetDestroyed();
            if (PooledObjects.empty()) RegisterObject();
            continue;
        }
        go->transform().SetPositionAndRotation(position, rotation);
        go->SetActive(true);
        if (IPooled* p = pooledPart(*go)) p->OnSpawn();
        return go;
    }
    return nullptr;
}

void RecycleBin::Recycle(GameObject& go) {
    if (go.destroyed()) return;
    for (const Ref<GameObject>& r : PooledObjects)
        if (r.get() == &go) return;
    if (restCount() >= MaxItems) return;
    if (IPooled* p = pooledPart(go)) p->OnRecycle();
    go.SetActive(false);
    // A car's brain and path state belong to one trip along one lane; the next spawn adds fresh ones.
    if (auto* brain = go.GetComponent<CarAIController>()) Destroy(brain);
    if (auto* path = go.GetComponent<MovePath>()) Destroy(path);
    go.transform().setPosition(Vector3::zero());
    PooledObjects.emplace_back(&go);
}

void RecycleBin::ClearRecycleBin(bool destroyObjects) {
    while (!PooledObjects.empty()) {
        GameObject* go = PooledObjects.back().get();
        PooledObjects.pop_back();
        if (destroyObjects && go) {
            Destroy(go);
            mCount -= 1;
        }
    }
    if (mCount < 0) mCount = 0;
}

}  // namespace lj::Kalvor
