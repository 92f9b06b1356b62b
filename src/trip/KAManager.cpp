/*
 * Trigger events pick and shut a crossing, and Update lets it open once its train has run.
 * OnTriggerEnter stores the crossing's parts through find and then calls close; Update waits to
 * see the train moving and then waits for its run to end; OnTriggerExit judges by position whether
 * the vehicle is done with the crossing. closed_ says the barriers are down and passing_ that the
 * crossing is still the vehicle's, so the first can clear while the second stays set.
 */
#include "trip/KAManager.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "world/WaypointMover.h"

namespace {
constexpr int kBarrier1 = 1, kBarrier2 = 2, kSensor = 3;

bool isMarker(const lj::Collider& c) { return c.CompareTag("KAclose") || c.CompareTag("KAopen"); }

lj::GameObject* child(lj::GameObject& g, int i) {
    lj::Transform& t = g.transform();
    return i < t.childCount() ? &t.children()[static_cast<size_t>(i)]->gameObject() : nullptr;
}
}  // namespace

lj::GameObject* KAManager::crossingOf(const lj::Collider& marker) {
    lj::Transform* p = marker.transform().parent();
    // Fewer than four children means index 3, the sensor, is absent, so the marker is refused
    // before find reads any index.
    if (!p || p->childCount() <= kSensor) {
        lj::Debug::LogWarning("Railway marker '{}' is not inside a crossing; ignored", marker.gameObject().name());
        return nullptr;
    }
    return &p->gameObject();
}

void KAManager::find(lj::GameObject& crossing, lj::GameObject& marker) {
    Parent = crossing;
    Tanda = marker;
    Palang1 = child(crossing, kBarrier1);
    Palang2 = child(crossing, kBarrier2);
    Sensor = child(crossing, kSensor);
    animPintu1 = Palang1 ? Palang1->GetComponent<lj::Animator>() : nullptr;
    animPintu2 = Palang2 ? Palang2->GetComponent<lj::Animator>() : nullptr;
}

void KAManager::close() {
    if (lj::Animator* a = animPintu1.get()) a->Play("KAclose");
    if (lj::Animator* a = animPintu2.get()) a->Play("KAclose");
    audioSource = Palang1 ? Palang1->GetComponent<lj::AudioSource>() : nullptr;
    if (lj::AudioSource* s = audioSource.get()) s->Play();
    if (lj::GameObject* s = Sensor.get()) s->SetActive(true);
    closed_ = true;
    lj::Debug::Log("Railway crossing '{}' closes", Parent ? Parent->name() : std::string("?"));
}

void KAManager::open() {
    if (lj::Animator* a = animPintu1.get()) a->Play("KAopen");
    if (lj::Animator* a = animPintu2.get()) a->Play("KAopen");
    if (lj::AudioSource* s = audioSource.get()) s->Stop();
    if (lj::GameObject* s = Sensor.get()) s->SetActive(false);
    closed_ = false;
}

void KAManager::OnTriggerEnter(lj::Collider& other) {
    if (!isMarker(other)) return;
    lj::GameObject* crossing = crossingOf(other);
    if (!crossing) return;
    if (passing_ && Parent.get() == crossing) return;  // its other marker: still passing
    // A crossing still held (the vehicle turned off before passing it) is let go first.
    if (holding()) open();
    // open has to come before this: it works through the references that find overwrites, and in
    // the other order the old crossing would stay shut.
    find(*crossing, other.gameObject());
    Maju = other.CompareTag("KAclose");
    close();
    passing_ = true;
    // Forgetting the last train makes Update wait for this crossing's own run.
    trainSeen_ = false;
}

// A missing train or mover gives false, so such a crossing opens only through a marker exit or on
// meeting another crossing.
bool KAManager::trainGone() const {
    lj::GameObject* s = Sensor.get();
    lj::Transform* t = s ? s->transform().Find("Kereta") : nullptr;
    const auto* m = t ? t->gameObject().GetComponent<lj::WaypointMover>() : nullptr;
    return m && m->currentWaypoint < 0;
}

void KAManager::Update() {
    if (!holding()) return;
    // The train starts with the sensor, a frame or so after the crossing shuts: only a run
    // seen under way counts as gone by.
    if (!trainSeen_) {
        lj::GameObject* s = Sensor.get();
        lj::Transform* t = s ? s->transform().Find("Kereta") : nullptr;
        const auto* m = t ? t->gameObject().GetComponent<lj::WaypointMover>() : nullptr;
        trainSeen_ = m && m->currentWaypoint >= 0 && m->isActiveAndEnabled();
        return;
    }
    if (trainGone()) {
        lj::Debug::Log("Railway crossing '{}' opens: the train has gone by", Parent ? Parent->name() : std::string("?"));
        open();
    }
}

void KAManager::OnTriggerExit(lj::Collider& other) {
    if (!isMarker(other) || !passing_ || !Parent) return;
    // Parent may already be the next crossing if its marker was entered before this one was left;
    // that late exit must not open it.
    if (other.transform().parent() != &Parent->transform()) return;
    // Leaving toward the track keeps the barriers down; leaving away from it opens them.
    const lj::Vector3 marker = other.transform().position();
    const lj::Vector3 outward = marker - trackPoint();
    // With the track at x = 0 and the marker at 10, a vehicle at 12 gives 2 * 10 = 20 and is
    // released; at 8 it gives -20 and the crossing stays its own.
    if (lj::Vector3::Dot(transform().position() - marker, outward) > 0.f) {
        passing_ = false;
        if (closed_) open();
    }
}

// Only the first marker of each tag counts: at x = -10 and x = 30 they give 10. Without both, the
// crossing's own position stands in.
lj::Vector3 KAManager::trackPoint() const {
    lj::GameObject* c = Parent.get();
    if (!c) return {};
    lj::Vector3 sum;
    int n = 0;
    bool seen[2] = {false, false};
    for (lj::Transform* t : c->transform().children()) {
        int side = t->gameObject().CompareTag("KAclose") ? 0 : t->gameObject().CompareTag("KAopen") ? 1 : -1;
        if (side < 0 || seen[side]) continue;
        seen[side] = true;
        sum = sum + t->position();
        ++n;
    }
    return n == 2 ? sum * 0.5f : c->transform().position();
}
