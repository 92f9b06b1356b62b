/*
 * Turns the state of the vehicle physics into what the player sees and hears. Update remembers the
 * gear only after the engine step, which compares the new gear with the previous one. Wheel speed
 * passes through a rate limit, the gear choice and a smoothing step before it reaches pitch and
 * volume. Impact sounds come from a listener held between OnEnable and OnDisable, not from Update.
 */
#include "vehicle/VehicleManager.h"

#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <cmath>
#include <numbers>

using lj::Mathf::Clamp01;

namespace {

// value mapped from lo..hi onto 0..1; 0 when the bounds meet.
float ratio(float value, float lo, float hi) { return hi == lo ? 0.f : Clamp01((value - lo) / (hi - lo)); }

}  // namespace

void VehicleManager::OnTriggerEnter(lj::Collider& other) {
    // Every entry is tested; the flags only ever go up, so a second touch changes nothing.
    if (other.CompareTag("Finish")) Finish = true;
    if (other.CompareTag("Laut")) Laut = true;
}

void VehicleManager::OnEnable() {
    m_vehicle = GetComponent<lj::VehiclePhysics>();
    if (lj::VehiclePhysics* v = m_vehicle.get()) {
        v->processContacts = true;
        // An id of 0 means no listener; the test stops a repeated enable from registering a second
        // one, which would double the impact sounds.
        if (impactListener_ == 0) {
            lj::Ref<VehicleManager> self(this);
            impactListener_ = v->addImpactListener([self](const lj::VehicleImpact& i) {
                if (VehicleManager* vm = self.get()) vm->DoImpactAudio(i);
            });
        }
        v->extendedTyreData = true;
    }
    // Above the top gear's band ChooseGear subtracts gears - 2 bands, so it needs at least two
    // gears.
    if (engine.gears <= 1) engine.gears = 2;
    m_wheelsRpm = 0.f;
    // Otherwise set only when the gear changes; left at 0 it would hold the engine speed still
    // until the first change.
    m_engineRpmDamp = engine.gearUpRpmRate;
}

void VehicleManager::OnDisable() {
    StopAudio(engine.audioSource.get());
    if (impactListener_ != 0) {
        if (lj::VehiclePhysics* v = m_vehicle.get()) v->removeImpactListener(impactListener_);
        impactListener_ = 0;
    }
}

void VehicleManager::Update() {
    SteeringWheel();
    HandbrakeLamps();
    EngineAudio();
    TyreAudio();
    m_lastGear = m_gear;
}

void VehicleManager::SteeringWheel() {
    lj::GameObject* wheel = steeringWheel.get();
    lj::VehiclePhysics* v = m_vehicle.get();
    if (!wheel || !v) return;
    const float maxAngle = v->maxSteerAngle();
    // Full lock shows half of degreesOfRotation: 420 gives -210 at the largest positive steer
    // angle and -105 at half of it. A maximum of zero centres the wheel instead of dividing by it.
    const float z = maxAngle > 0.f ? degreesOfRotation * -0.5f * v->steerAngle() / maxAngle : 0.f;
    const lj::Vector3 e = wheel->transform().localEulerAngles();
    wheel->transform().setLocalEulerAngles({e.x, e.y, z});
}

void VehicleManager::HandbrakeLamps() {
    lj::VehiclePhysics* v = m_vehicle.get();
    if (!v) return;
    const float h = v->handbrakeInput();
    const bool b = h > 0.1f;
    if (b != m_prevBrakes) {
        // Applying and releasing both hiss.
        PlaySound();
        m_prevBrakes = b;
    }
    // The lamps join whatever the dashboard asks for rather than overwrite it: the handbrake
    // (from 0.1 on) or the brake pedal light the brake lamps, moving backwards the white one.
    VehicleRearState(h >= 0.1f || v->brakeInput() > 0.1f, v->speed() < -0.3f);
}

// Wheel speed times the ratio gives c, which is cut into bands: first gear up to gearUpRpm -
// idleRpm, then gearUpRpm - gearDownRpm for each further gear. With the defaults these are 4400
// and 2500. Wheels at 100 rpm give c = 1600, so first gear at 2200 rpm; at 500 rpm c = 8000 and f
// = 1.44, so third gear at 2500 + 3600 - 2500 = 3600 rpm.
VehicleManager::GearChoice VehicleManager::ChooseGear(float wheelsRpm) const {
    const Engine& en = engine;
    const float c = wheelsRpm * en.wheelsToEngineRatio;
    const float e = en.gearUpRpm - en.idleRpm;
    const float s = std::max(en.gearUpRpm - en.gearDownRpm, 1.f);  // a band of at least 1 rpm
    if (std::fabs(wheelsRpm) < 1.f) return {0, std::fabs(c) + en.idleRpm};
    if (c < 0.f) return {-1, std::fabs(c) + en.idleRpm};
    if (c < e) return {1, c + en.idleRpm};
    // Far beyond the top gear the band count is capped, so it always fits an int.
    const float f = std::min((c - e) / s, 1.0e6f);
    const int gear = static_cast<int>(std::floor(f)) + 2;
    // The top gear has no upper end, so its speed keeps climbing: at c = 14400 with the defaults
    // it is 2500 + 10000 - 7500 = 5000 rpm, level with the end of its own band. EngineAudio caps
    // the result at maxRpm.
    if (gear > en.gears)
        return {en.gears, en.gearDownRpm + (c - e) - s * static_cast<float>(en.gears - 2)};
    return {gear, en.gearDownRpm + lj::Mathf::Clamp(c - e - s * std::floor(f), 0.f, s)};
}

void VehicleManager::EngineAudio() {
    lj::VehiclePhysics* v = m_vehicle.get();
    if (!v) return;
    float sum = 0.f;
    int driven = 0;
    for (int i = 0; i < v->wheelCount(); ++i)
        if (v->wheelDriven(i)) {
            sum += v->wheelAngularVelocity(i);
            ++driven;
        }
    if (driven == 0) {
        StopAudio(engine.audioSource.get());
        return;
    }
    const float dt = lj::Time::deltaTime();
    // Mean of the driven wheels, converted from radians per second to rpm: 30 becomes about 286.
    const float target = sum / static_cast<float>(driven) * 60.f / (2.f * std::numbers::pi_v<float>);
    // A target that is not finite is skipped, since once stored it would spoil later steps. The
    // default limit of 400 rpm per second allows 8 rpm in a frame of 0.02 s.
    if (std::isfinite(target)) m_wheelsRpm = lj::Mathf::MoveTowards(m_wheelsRpm, target, wheelsRpmChangeRateLimit * dt);

    GearChoice g = ChooseGear(m_wheelsRpm);
    m_gear = g.gear;
    const float r = lj::Mathf::Clamp(g.rpm, 10.f, engine.maxRpm);
    // The rate picked at a gear change stays in use until the next change.
    if (m_gear != m_lastGear) m_engineRpmDamp = m_gear > m_lastGear ? engine.gearUpRpmRate : engine.gearDownRpmRate;
    const float k = Clamp01(m_engineRpmDamp * dt);
    m_engineRpm += (r - m_engineRpm) * k;
    const float throttle = v->throttleInput();
    m_engineThrottleRpm += (throttle * engine.throttleRpmBoost - m_engineThrottleRpm) * k;

    lj::AudioSource* src = engine.audioSource.get();
    if (!src) return;
    // With the defaults, 3300 rpm with the throttle and its boost at 0 gives x = 0.5, so pitch
    // 0.875 and a target volume of 0.5.
    const float x = ratio(m_engineRpm + m_engineThrottleRpm, engine.idleRpm, engine.maxRpm);
    src->pitch = engine.idlePitch + (engine.maxPitch - engine.idlePitch) * x;
    if (!src->isPlaying()) src->Play();
    src->loop = true;
    const float volume = engine.idleVolume + (engine.maxVolume - engine.idleVolume) * x +
                         std::fabs(throttle) * engine.throttleVolumeBoost;
    // At the default rates and 0.02 s a frame, the volume closes 96% of the gap when rising and
    // 32% when falling.
    const float rate = src->volume < volume ? engine.volumeChangeRateUp : engine.volumeChangeRateDown;
    src->volume += (volume - src->volume) * Clamp01(dt * rate);
}

void VehicleManager::TyreAudio() {
    lj::VehiclePhysics* v = m_vehicle.get();
    if (!v) return;
    // Summed, not averaged: two tyres sliding are louder than one.
    float sum = 0.f;
    for (int i = 0; i < v->wheelCount(); ++i) sum += SkidShare(wheels, v->wheelCombinedSlip(i), v->wheelGround(i));
    m_skidRatio += (sum - m_skidRatio) * Clamp01(skidRatioChangeRate * lj::Time::deltaTime());
    lj::AudioSource* src = wheels.skidAudioSource.get();
    if (!src) return;
    // Several sliding tyres can push the stored ratio past 1; it is capped only here, so the sound
    // stays at full until that ratio falls below 1.
    const float t = Clamp01(m_skidRatio);
    src->pitch = wheels.skidMinPitch + (wheels.skidMaxPitch - wheels.skidMinPitch) * t;
    src->volume = wheels.skidMaxVolume * t;
    if (!src->isPlaying()) src->Play();
    src->loop = true;
}

float VehicleManager::SkidShare(const Wheels& w, float slip, lj::GroundHardness ground) {
    // Tyres on grass or sand do not squeal.
    if (ground == lj::GroundHardness::Soft) return 0.f;
    return ratio(slip, w.skidMinSlip, w.skidMaxSlip);
}

void VehicleManager::PlaySound() {
    if (lj::AudioSource* s = audioClipTemplate.get())
        if (soundRem) s->PlayOneShot(soundRem);
}

void VehicleManager::StopAudio(lj::AudioSource* source) {
    if (source) source->Stop();
}

void VehicleManager::DoImpactAudio(const lj::VehicleImpact& impact) {
    const auto& hard = impacts.hardImpactAudioClip;
    const auto& soft = impacts.softImpactAudioClip;
    if (!hard && !soft) return;
    const float v = impact.localVelocity.magnitude();
    // Written as a negation so that a speed that is not a number is rejected too.
    if (!(v > impacts.minSpeed)) return;
    const float t = ratio(v, impacts.minSpeed, impacts.maxSpeed);
    // Without a soft clip the hard one serves every impact; without a hard clip a hard impact
    // stays silent.
    const std::shared_ptr<lj::AudioClip>& clip = soft ? (impact.hard ? hard : soft) : hard;
    if (!clip) return;
    const lj::Vector3 at = transform().TransformPoint(impact.localPosition);
    const float volume = impacts.minVolume + (impacts.maxVolume - impacts.minVolume) * t +
                         lj::Random::Range(-impacts.randomVolume, impacts.randomVolume);
    const float pitch = impacts.minPitch + (impacts.maxPitch - impacts.minPitch) * t +
                        lj::Random::Range(-impacts.randomPitch, impacts.randomPitch);
    PlayOneTime(clip, at, volume, pitch);
}

// Each sound gets its own object, so impacts close together do not cut each other off. The object
// is destroyed after the clip's duration at the chosen pitch.
void VehicleManager::PlayOneTime(const std::shared_ptr<lj::AudioClip>& clip, const lj::Vector3& position, float volume,
                                 float pitch) {
    if (volume < 0.01f || pitch < 0.01f || !clip) return;
    lj::GameObject* go = nullptr;
    lj::AudioSource* src = nullptr;
    if (lj::AudioSource* tpl = audioClipTemplate.get()) {
        // A copy of the template's object and its sound settings, beside it.
        lj::Transform* parent = tpl->transform().parent();
        go = &lj::GameObject::Create(tpl->gameObject().name(), parent);
        go->transform().SetPositionAndRotation(position, lj::Quaternion::identity());
        src = &go->AddComponent<lj::AudioSource>();
        src->playOnAwake = false;
        src->spatialBlend = tpl->spatialBlend;
        src->minDistance = tpl->minDistance;
        src->maxDistance = tpl->maxDistance;
        src->mute = tpl->mute;
    } else {
        go = &lj::GameObject::Create("One shot audio", &transform());
        go->transform().setPosition(position);
    }
    if (!src) {
        src = &go->AddComponent<lj::AudioSource>();
        src->playOnAwake = false;
        src->spatialBlend = 1.f;
    }
    src->clip = clip;
    src->volume = volume;
    src->pitch = pitch;
    src->dopplerLevel = 0.f;
    src->Play();
    lj::Destroy(go, lj::AudioSource::durationAt(*clip, pitch));
}
