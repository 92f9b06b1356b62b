/*
 * Runs the game clock, turns its hour into a sky and eases the scene's light after that sky. Ciclo
 * loads the stored time at Start; each physics step then shows the time, stores it, advances it
 * and picks the sky material. RenderSettings::skybox links the parts: Ciclo or SkyBoxScript writes
 * it, and SkyLight reads its values without knowing the clock. StartTimeOfDay edits just the
 * stored time, so it has to run before the clock's Start.
 */
#include "world/Ciclo.h"

#include "common/Keys.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PersistentStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace lj {

namespace {

// The initialiser exists for its side effect: it registers the hook, without which the static sky
// state would outlive a reset.
const bool kClockReset = [] {
    Engine::addResetHook([] { Ciclo::Reset(); });
    return true;
}();

std::string d2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// A stored hour or minute out of its range (an edited or damaged store) starts the clock
// at the nearest valid time rather than at a time the sky table does not know.
int storedClamped(std::string_view key, int hi) {
    const int v = PersistentStore::GetInt(key);
    if (v >= 0 && v <= hi) return v;
    const int c = std::clamp(v, 0, hi);
    Debug::LogWarning("Ciclo: the stored '{}' {} is out of 0..{}; {} is used", key, v, hi, c);
    return c;
}

}  // namespace

Ciclo::Langit Ciclo::SkyFor(int hour) {
    if (hour == 5 || (hour >= 17 && hour <= 19)) return Langit::Tarde;
    if (hour >= 6 && hour <= 16) return Langit::Dia;
    return Langit::Noite;
}

void Ciclo::Reset() {
    running_ = false;
    current_ = Langit::Dia;
}

Ciclo::Langit Ciclo::current() { return running_ ? current_ : Langit::Dia; }

void Ciclo::Start() {
    HoraAtual = storedClamped(Keys::Hora, 23);
    MinutoAtual = storedClamped(Keys::Minuto, 59);
    if (GameObject* g = GameObject::Find("jam")) Hora = g->GetComponent<Text>();
    if (GameObject* g = GameObject::Find("menit")) Minuto = g->GetComponent<Text>();
    running_ = true;
    applySky();
}

void Ciclo::OnDisable() { running_ = false; }

void Ciclo::FixedUpdate() {
    if (Text* h = Hora.get()) h->text = d2(HoraAtual);
    if (Text* m = Minuto.get()) m->text = d2(MinutoAtual);
    Relogio();
    applySky();
}

void Ciclo::Relogio() {
    const float add = Time::deltaTime() * VelocidadeDoRelogio;
    if (std::isfinite(add)) Contador += add;
    PersistentStore::SetInt(Keys::Hora, HoraAtual);
    PersistentStore::SetInt(Keys::Minuto, MinutoAtual);
    // Five 0.02 s steps at speed 10 make exactly one minute, but in float they sum to a
    // hair under 1: a small tolerance keeps the minute at five steps, not six.
    if (!(Contador >= 1.f - 1e-5f)) return;
    // The remainder is dropped, not carried over, so one step adds at most one minute, however
    // long it was.
    Contador = 0.f;
    if (++MinutoAtual < 60) return;
    MinutoAtual = 0;
    if (++HoraAtual < 24) return;
    HoraAtual = 0;
    // Each month has 31 days here: 23:59 on day 31 of month 3 is followed by 00:00 on day 1 of
    // month 4.
    if (++DiaAtual < 32) return;
    DiaAtual = 1;
    if (++MesAtual < 13) return;
    MesAtual = 1;
    if (AnoAtual < 9999) ++AnoAtual;  // a calendar that never wraps into negative years
}

void Ciclo::applySky() {
    current_ = SkyFor(HoraAtual);
    const std::shared_ptr<Material>& m = current_ == Langit::Dia ? Dia : current_ == Langit::Tarde ? Tarde : Noite;
    // An hour whose material is not set leaves the present skybox up, though current_ has already
    // changed and LampsOn follows it.
    if (m) RenderSettings::skybox = m;
}

void Ciclo::StartTimeOfDay(int choice) {
    const Langit now = SkyFor(PersistentStore::GetInt(Keys::Hora));
    const Langit want = choice == 1 ? Langit::Noite : Langit::Dia;
    if (now == want || now == Langit::Tarde) return;
    // Hour 19 still counts as dusk, so a start at 19:30 shows the dusk sky first and turns to
    // night at 20:00.
    PersistentStore::SetInt(Keys::Hora, want == Langit::Dia ? 7 : 19);
    PersistentStore::SetInt(Keys::Minuto, want == Langit::Dia ? 0 : 30);
}

void SkyBoxScript::Start() { RenderSettings::skybox = skyTwo; }

// ---------------------------------------------------------------- light that follows the sky

SkyLight::Look SkyLight::target() const {
    // Starting from the present look makes a value the sky lacks its own target, so the blend
    // leaves it where it is.
    Look l = now_;
    const Material* m = RenderSettings::skybox.get();
    if (!m) return l;
    if (m->HasValue("_SunColor")) l.sunColor = m->GetColor("_SunColor");
    if (m->HasValue("_LightScale")) l.sunStrength = std::max(0.f, m->GetFloat("_LightScale")) * intensity;
    if (m->HasValue("_AmbientSky")) l.ambSky = m->GetColor("_AmbientSky");
    if (m->HasValue("_AmbientGround")) l.ambGround = m->GetColor("_AmbientGround");
    if (m->HasValue("_FogColor")) l.fog = m->GetColor("_FogColor");
    if (m->HasValue("_FogDensity")) l.fogDensity = std::max(0.f, m->GetFloat("_FogDensity"));
    // One angle is enough: the other is kept from the current rotation, and the roll is set to 0.
    if (m->HasValue("_SunPitch") || m->HasValue("_SunYaw")) {
        const Vector3 e = l.sunRotation.eulerAngles();
        l.sunRotation = Quaternion::Euler(m->GetFloat("_SunPitch", e.x), m->GetFloat("_SunYaw", e.y), 0.f);
    }
    return l;
}

void SkyLight::Start() {
    if (!sun) sun = GetComponent<Light>();
    Settle();
}

void SkyLight::Settle() {
    // The light now lives here: the renderer stops reading it from the sky itself.
    RenderSettings::lightingFromSky = false;
    // The scene's own light has to be read before target() is called, which falls back to now_ for
    // what the sky does not give.
    if (Light* s = sun.get()) {
        now_.sunColor = s->color;
        now_.sunStrength = s->intensity;
        now_.sunRotation = s->transform().rotation();
    }
    now_.ambSky = RenderSettings::ambientSkyColor;
    now_.ambGround = RenderSettings::ambientGroundColor;
    now_.fog = RenderSettings::fogColor;
    now_.fogDensity = RenderSettings::fogDensity;
    now_ = target();
    started_ = true;
    apply();
}

void SkyLight::Update() {
    if (!started_) return;
    const Look t = target();
    // Three time constants in `blendSeconds`: 95% of the way there by then.
    const float k = blendSeconds > 0.f ? 1.f - std::exp(-3.f * Time::deltaTime() / blendSeconds) : 1.f;
    now_.sunColor = Color::Lerp(now_.sunColor, t.sunColor, k);
    now_.ambSky = Color::Lerp(now_.ambSky, t.ambSky, k);
    now_.ambGround = Color::Lerp(now_.ambGround, t.ambGround, k);
    now_.fog = Color::Lerp(now_.fog, t.fog, k);
    now_.sunStrength = Mathf::Lerp(now_.sunStrength, t.sunStrength, k);
    now_.fogDensity = Mathf::Lerp(now_.fogDensity, t.fogDensity, k);
    now_.sunRotation = Quaternion::Slerp(now_.sunRotation, t.sunRotation, k);
    apply();
}

void SkyLight::apply() const {
    RenderSettings::ambientSkyColor = now_.ambSky;
    RenderSettings::ambientGroundColor = now_.ambGround;
    RenderSettings::fogColor = now_.fog;
    RenderSettings::fogDensity = now_.fogDensity;
    if (Light* s = sun.get()) {
        s->color = now_.sunColor;
        s->intensity = now_.sunStrength;
        s->transform().setRotation(now_.sunRotation);
    }
}

}  // namespace lj
