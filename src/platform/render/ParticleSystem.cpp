/*
 * Simulates particles on the CPU and turns them into a mesh of one quad each. Update, or Simulate
 * in fixed slices, drives step, which ages and moves the living, then spawns what the emission
 * rate owes. Changes to the particle list set meshDirty_, and the mesh and world bounds are
 * rebuilt together when bounds or drawMesh next asks. Three flags steer it: emitting_ allows new
 * particles, playing_ lasts until the remaining ones have died, and paused_ holds back Update
 * alone.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace lj {

namespace {
std::shared_ptr<Material> defaultParticleMaterial() {
    // Built on first use and shared by every system that had no material at Awake, so an edit to
    // it shows on them all.
    static auto m = [] {
        auto x = std::make_shared<Material>("Particles", "Default-Particle");
        x->doubleSided = true;
        return x;
    }();
    return m;
}
}  // namespace

ParticleSystem::ParticleSystem() {
    castShadows = false;
    receiveShadows = false;
    mesh_ = std::make_shared<Mesh>("Particles");
}

void ParticleSystem::Awake() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(defaultParticleMaterial());
    seed_ ^= static_cast<uint32_t>(gameObject().instanceId() * 2654435761u);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    particles_.clear();
    playing_ = emitting_ = paused_ = false;
    meshDirty_ = true;
}

float ParticleSystem::random01() {
    // xorshift: each system has its own stream, so runs repeat exactly.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

template <class F>
void ParticleSystem::forTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        // The clock restarts only if emission had ended; playing a paused system resumes where it
        // was.
        if (!p.playing_ || !p.emitting_) p.time_ = 0.f;
        p.playing_ = true;
        p.emitting_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    forTree(withChildren, [clear](ParticleSystem& p) {
        p.emitting_ = false;
        p.paused_ = false;
        // The owed fraction is dropped, so it can't carry into the next Play.
        p.emitDebt_ = 0.f;
        if (clear) {
            p.particles_.clear();
            p.playing_ = false;
            p.meshDirty_ = true;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) { p.paused_ = true; });
}

void ParticleSystem::Clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& p) {
        p.particles_.clear();
        p.meshDirty_ = true;
    });
}

// Works on a stopped system too, as step moves living particles whatever the flags say.
void ParticleSystem::Emit(int count) {
    count = std::clamp(count, 0, 100000);
    for (int i = 0; i < count; ++i) spawn();
    meshDirty_ = true;
}

void ParticleSystem::spawn() {
    int cap = std::clamp(maxParticles, 0, 200000);
    if (static_cast<int>(particles_.size()) >= cap) return;
    Transform& t = transform();
    Vector3 local((random01() - 0.5f) * shapeBox.x, (random01() - 0.5f) * shapeBox.y, (random01() - 0.5f) * shapeBox.z);
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.f) dir = Vector3::up();
    if (spread > 0.f) {
        Vector3 scatter(random01() - 0.5f, random01() - 0.5f, random01() - 0.5f);
        dir = (dir + scatter * (2.f * Mathf::Clamp01(spread))).normalized();
    }
    Particle p;
    // Stored in world space, so particles already out don't follow the object when it moves.
    p.position = t.TransformPoint(local);
    p.velocity = t.TransformDirection(dir) * startSpeed;
    p.age = 0.f;
    // Lives vary from 0.85 to 1.15 of startLifetime; the floor keeps the division by life in
    // buildMesh away from zero.
    p.life = std::max(startLifetime * (0.85f + 0.3f * random01()), 1e-3f);
    p.size = startSize;
    particles_.push_back(p);
}

void ParticleSystem::step(float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    Vector3 g = Vector3(0.f, -9.81f * gravityModifier, 0.f);
    size_t n = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.life) continue;
        p.velocity = p.velocity + g * dt;
        // Wind shifts the position without entering the stored velocity, otherwise it would build
        // up with each step.
        p.position = p.position + (p.velocity + wind) * dt;
        // Survivors are packed to the front in order; n never passes the particle being read, so
        // nothing unread is overwritten.
        particles_[n++] = p;
    }
    particles_.resize(n);
    if (playing_ && emitting_) {
        time_ += dt;
        if (!looping && time_ >= duration) emitting_ = false;
        emitDebt_ += std::max(rateOverTime, 0.f) * dt;
        // Whole particles are spawned and the fraction is kept: 100 per second at 0.025 s owes
        // 2.5, so 2 now and 3 next step.
        int whole = static_cast<int>(std::min(emitDebt_, 100000.f));
        emitDebt_ -= static_cast<float>(whole);
        for (int i = 0; i < whole; ++i) spawn();
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    meshDirty_ = true;
}

void ParticleSystem::Simulate(float seconds) {
    float left = std::clamp(seconds, 0.f, 60.f);
    while (left > 0.f) {
        // Short slices keep the motion close to what frame by frame updates give; 0.1 s runs as
        // about three steps.
        float dt = std::min(left, 1.f / 30.f);
        step(dt);
        left -= dt;
    }
}

void ParticleSystem::Update() {
    if (paused_) return;
    step(Time::deltaTime());
}

void ParticleSystem::buildMesh() const {
    if (!meshDirty_) return;
    meshDirty_ = false;
    Mesh& m = *mesh_;
    size_t n = particles_.size();
    m.vertices.resize(n * 4);
    m.normals.resize(n * 4);
    m.uv.resize(n * 4);
    m.colors.resize(n * 4);
    // A quad's indices depend only on its position in the list, so growing writes just the new
    // ones and shrinking cuts the tail. Quad 2 uses vertices 8 to 11: 8, 9, 10 and 8, 10, 11.
    if (m.triangles.size() < n * 6) {
        size_t old = m.triangles.size() / 6;
        m.triangles.resize(n * 6);
        for (size_t i = old; i < n; ++i) {
            uint32_t b = static_cast<uint32_t>(i * 4);
            uint32_t* t = &m.triangles[i * 6];
            t[0] = b;
            t[1] = b + 1;
            t[2] = b + 2;
            t[3] = b;
            t[4] = b + 2;
            t[5] = b + 3;
        }
    } else {
        m.triangles.resize(n * 6);
    }
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        float half = p.size * 0.5f;
        // Half the streak: at speed 10 with velocityScale 0.1 it is 0.5 m long, for a 1 m streak.
        Vector3 axis = velocityScale > 0.f ? (p.velocity + wind) * (velocityScale * 0.5f) : Vector3::zero();
        float left = 1.f - p.age / p.life;
        // With fadeOut 0.2, a particle at 90% of its life has 0.1 left and gets half its alpha.
        float a = fadeOut > 0.f ? Mathf::Clamp01(left / fadeOut) : 1.f;
        Color c = startColor;
        c.a *= a;
        const float cx[4] = {-half, half, half, -half}, cy[4] = {-1.f, -1.f, 1.f, 1.f};
        for (size_t k = 0; k < 4; ++k) {
            // All four corners sit at the centre; the half streak travels in the normal, and the
            // corner's side offset and end (-1 or 1) in the uv.
            m.vertices[i * 4 + k] = p.position;
            m.normals[i * 4 + k] = axis;
            m.uv[i * 4 + k] = Vector2(cx[k], cy[k]);
            m.colors[i * 4 + k] = c;
        }
        float reach = axis.magnitude() + half;
        lo = glm::min(lo, glm::vec3(p.position) - glm::vec3(reach));
        hi = glm::max(hi, glm::vec3(p.position) + glm::vec3(reach));
    }
    // The particles' own bounds (the mesh's are just the centres).
    m.UploadMeshData();
    // With no particles lo and hi are still inverted, so an empty box at the object is used
    // instead.
    if (n > 0) {
        Bounds b;
        b.SetMinMax(lo, hi);
        worldBounds_ = b;
    } else {
        worldBounds_ = Bounds(transform().position(), Vector3::zero());
    }
}

Bounds ParticleSystem::bounds() const {
    buildMesh();
    return worldBounds_;
}

Mesh* ParticleSystem::drawMesh() const {
    buildMesh();
    return mesh_.get();
}

}  // namespace lj
