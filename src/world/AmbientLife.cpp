/*
 * Picks what roadside animals, walkers and flags show, frame by frame. An animal counts a timer
 * down and fades to a random state; a walker turns its mover's inMove flag into a state name
 * supplied by its subclass. A flag's Start gathers the frame meshes and schedules Play, after
 * which Update moves currentFrame on and swaps the shown mesh. All flags share updateSeed, which
 * spreads their starts over time and returns to 0 on an engine reset.
 */
#include "world/AmbientLife.h"

#include "platform/core/Log.h"

#include <cmath>

namespace lj {

namespace {
// The constant exists only so that its initialiser registers the hook once, at program start.
const bool kFlagReset = [] {
    Engine::addResetHook([] { FlagAnimatedMesh::updateSeed = 0.f; });
    return true;
}();
}  // namespace

// ---------------------------------------------------------------- standing animals

void StandingAnimal::Start() { Tick(); }

void StandingAnimal::Update() {
    // Tick leaves a delay of 3 to 5 seconds, and the next line already takes this frame's time off
    // it.
    if (timer < 0.f) Tick();
    if (timer >= 0.f) timer -= Time::deltaTime();
}

void StandingAnimal::Tick() {
    timer = 0.f;
    if (!animNames.empty()) {
        const int i = Random::Range(0, static_cast<int>(animNames.size()));
        SetAnimClip(animNames[static_cast<size_t>(i)]);
    }
    timer = Random::Range(3.f, 5.f);
}

void StandingAnimal::SetAnimClip(const std::string& animName) {
    // The random start offset keeps animals that share a state from moving in step.
    if (Animator* a = GetComponent<Animator>()) a->CrossFade(animName, 0.1f, 0, Random::Range(0.f, 1.f));
}

void StandingAnimal::SetTarget(const Vector3& target) {
    Vector3 to = target - transform().position();
    to.y = 0.f;
    // A target straight above or below leaves no horizontal direction to look along, so the
    // present rotation stays.
    if (to.magnitude() > 1e-4f) transform().setRotation(Quaternion::LookRotation(to.normalized()));
}

// ---------------------------------------------------------------- walkers

void Walker::Start() {
    anim = GetComponent<Animator>();
    if (!waypointMover) waypointMover = GetComponent<WaypointMover>();
}

void Walker::Update() {
    const WaypointMover* m = waypointMover.get();
    // A walker without a mover counts as standing.
    PlayState(m && m->inMove ? states().moving : states().still);
}

void Walker::PlayState(const char* name) {
    Animator* a = anim.get();
    if (!a) return;
    if (!a->HasState(name)) {
        if (!warned_) Debug::LogWarning("Walker on '{}': its animator has no state '{}'; it keeps its pose", gameObject().name(), name);
        warned_ = true;
        return;
    }
    a->Play(name);
}

std::span<const Operation> Walker::operations() const {
    static constexpr Operation ops[] = {operation<&Walker::Run>("Run")};
    return ops;
}

void CharacterWalk::Start() {
    Walker::Start();
    if (!source) source = GetComponent<AudioSource>();
}

void CharacterWalk::Update() {
    // Without an animator nothing could ever end the pose, so the flag clears at once.
    if (inSpecialAction) {
        // The sitting pose holds until the animator has gone back to "idle1" by itself.
        if (const Animator* a = anim.get(); !a || a->GetCurrentAnimatorStateInfo(0).IsName("idle1")) inSpecialAction = false;
        // Skipping the base update matters: it would ask for "walk" or "idle1" and cut the sitting
        // short.
        return;
    }
    Walker::Update();
}

void CharacterWalk::Sit() {
    inSpecialAction = true;
    PlayState("sit");
}

void CharacterWalk::PlaySound() {
    if (AudioSource* s = source.get(); s && sound) s->PlayOneShot(sound);
}

std::span<const Operation> CharacterWalk::operations() const {
    // This list replaces the base class's, so Run has to be named again.
    static constexpr Operation ops[] = {operation<&CharacterWalk::Run>("Run"), operation<&CharacterWalk::Sit>("Sit"),
                                        operation<&CharacterWalk::Hilang>("Hilang"),
                                        operation<&CharacterWalk::PlaySound>("PlaySound")};
    return ops;
}

std::span<const Operation> SapiWalk::operations() const {
    static constexpr Operation ops[] = {operation<&SapiWalk::Run>("Run"), operation<&SapiWalk::Hilang>("Hilang")};
    return ops;
}

// ---------------------------------------------------------------- flag

float FlagAnimatedMesh::draw01() {
    if (!ownRng_) return Random::value();
    // Keeps the top 24 of 32 random bits, which a float holds exactly, so the result is at least 0
    // and stays below 1.
    return static_cast<float>(rng_() >> 8) / static_cast<float>(1u << 24);
}

float FlagAnimatedMesh::drawRange(float a, float b) { return ownRng_ ? a + (b - a) * draw01() : Random::Range(a, b); }

int FlagAnimatedMesh::drawRange(int a, int b) {
    if (!ownRng_) return Random::Range(a, b);
    // An empty range gives its lower bound, which also keeps the modulo below from dividing by
    // zero.
    if (b <= a) return a;
    return a + static_cast<int>(rng_() % static_cast<uint32_t>(b - a));
}

void FlagAnimatedMesh::Start() {
    if (seed != 0) {
        rng_.seed(seed);
        ownRng_ = true;
    }
    transformCache = gameObject();
    if (meshContainerFBX && meshContainerFBX.get() != meshCached.get()) FillCache();
    startDelay = drawRange(randomStartDelay.x, randomStartDelay.y);
    // Each flag starts 0.0005 s after the one before: with an interval of 0.05 the first plays at
    // 0.0505 s, the second at 0.051 s, and after about 100 flags the offset begins again.
    updateSeed += 0.0005f;
    if (playOnAwake) Invoke("Play", updateSeed + updateInterval);
    if (updateSeed >= updateInterval) updateSeed = 0.f;
    if (!rendererComponent) rendererComponent = GetComponent<Renderer>();
}

void FlagAnimatedMesh::FillCache() {
    rendererComponent = GetComponent<Renderer>();
    meshFilter = GetComponent<MeshFilter>();
    GameObject* cg = meshContainerFBX.get();
    Transform* c = cg ? &cg->transform() : nullptr;
    meshCacheCount = c ? c->childCount() : 0;
    meshCached = meshContainerFBX;
    meshCache.clear();
    // A child without a mesh filter still takes its slot, so indices match the child order;
    // ShowFrame skips it and the previous mesh stays.
    for (int i = 0; i < meshCacheCount; ++i) meshCache.emplace_back(c->GetChild(i)->gameObject().GetComponent<MeshFilter>());
    currentFrame = draw01() * static_cast<float>(meshCacheCount);
    ShowFrame();
}

void FlagAnimatedMesh::ShowFrame() {
    if (meshCacheCount <= 0) return;
    // The frame shown is the whole part of the position, kept inside the cache.
    int i = static_cast<int>(std::floor(currentFrame));
    if (i < 0) i = 0;
    if (i >= meshCacheCount) i = meshCacheCount - 1;
    const MeshFilter* from = meshCache[static_cast<size_t>(i)].get();
    if (MeshFilter* to = meshFilter.get(); to && from) to->sharedMesh = from->sharedMesh;
}

void FlagAnimatedMesh::DrawSpeed() {
    // A speed of 10 with a spread of 3 draws between 7 and 13.
    currentSpeed = playSpeedRandom > 0.f ? drawRange(playSpeed - playSpeedRandom, playSpeed + playSpeedRandom) : playSpeed;
}

void FlagAnimatedMesh::RandomRotate() {
    Vector3 e = transform().localEulerAngles();
    if (randomRotateX) e.x = static_cast<float>(drawRange(0, 360));
    if (randomRotateY) e.y = static_cast<float>(drawRange(0, 360));
    if (randomRotateZ) e.z = static_cast<float>(drawRange(0, 360));
    if (randomRotateX || randomRotateY || randomRotateZ) transform().setLocalEulerAngles(e);
}

void FlagAnimatedMesh::Play() {
    // Drops the call scheduled in Start, so a Play asked for earlier is not restarted by it.
    CancelInvoke();
    currentFrame = randomStartFrame ? draw01() * static_cast<float>(meshCacheCount) : 0.f;
    ShowFrame();
    // Advance switches the component off at the end of a run that does not loop; this lets Update
    // run again.
    setEnabled(true);
    DrawSpeed();
    RandomRotate();
}

bool FlagAnimatedMesh::Advance() {
    const float n = static_cast<float>(meshCacheCount);
    bool looped = false;
    if (!pingPong) {
        currentFrame += currentSpeed * delta;
        // With 20 frames, 20.3 wraps to 0.3 and keeps its fraction, while 21.4 is more than a
        // frame past the end and restarts at 0.
        if (currentFrame > n + 1.f) {
            currentFrame = 0.f;
            looped = true;
        } else if (currentFrame >= n) {
            currentFrame -= n;
            looped = true;
        }
        if (looped && !loop) setEnabled(false);
    } else {
        // The direction flips at both ends, and each flip counts as a loop. The toggle starts
        // false, so the first pass runs backwards; `loop` is not consulted here.
        currentFrame += (pingPongToggle ? 1.f : -1.f) * currentSpeed * delta;
        if (currentFrame <= 0.f) {
            currentFrame = 0.f;
            pingPongToggle = true;
            looped = true;
        } else if (currentFrame >= n) {
            currentFrame = n - 1.f;
            pingPongToggle = false;
            looped = true;
        }
    }
    if (looped) {
        if (randomSpeedLoop) DrawSpeed();
        if (randomRotateLoop) RandomRotate();
    }
    return looped;
}

void FlagAnimatedMesh::Update() {
    delta = Time::deltaTime();
    startDelayCounter += delta;
    // The counter is not reset by Play, so the delay holds back only the first run.
    if (startDelayCounter <= startDelay) return;
    Renderer* r = rendererComponent.get();
    if (r) r->setEnabled(true);
    // An off-screen flag keeps its frame until it is seen again.
    if (meshCacheCount <= 0 || (r && !r->isVisible())) return;
    Advance();
    ShowFrame();
    // A flag that has just finished its single run is hidden; after another Play, the next Update
    // shows it again.
    if (!enabled() && r) r->setEnabled(false);
}

std::span<const Operation> FlagAnimatedMesh::operations() const {
    static constexpr Operation ops[] = {operation<&FlagAnimatedMesh::Play>("Play")};
    return ops;
}

}  // namespace lj
