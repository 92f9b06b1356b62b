/*
 * Turns map taps into a route: SelectCity takes the tapped object's name as origin or destination,
 * depending on one flag that flips after each accepted tap. The labels double as state, since the
 * next tap is compared with them, and an accepted name is stored at once. A refused tap goes
 * through Refuse, which leaves flag, labels and store untouched and starts a countdown that Update
 * ends.
 */
#include "menu/PilihKota.h"

#include "common/Keys.h"
#include "platform/core/Time.h"
#include "platform/store/PersistentStore.h"

namespace {
std::string textOf(const lj::Ref<lj::Text>& t) { return t ? t->text : std::string(); }
void setText(const lj::Ref<lj::Text>& t, const std::string& s) {
    if (lj::Text* x = t.get()) x->text = s;
}
void show(const lj::Ref<lj::GameObject>& g, bool on) {
    if (lj::GameObject* o = g.get()) o->SetActive(on);
}
}  // namespace

void PilihKota::Start() {
    if (auto* src = GetComponent<lj::AudioSource>()) audioSource = *src;
}

void PilihKota::Update() {
    if (hintLeft_ <= 0.f) return;
    hintLeft_ -= lj::Time::unscaledDeltaTime();
    if (hintLeft_ <= 0.f) show(hint, false);
}

void PilihKota::Refuse(const std::string& why) {
    PlayAudioFalse();
    setText(hintText, why);
    show(hint, true);
    // Set, not added: a second refusal restarts the full time.
    hintLeft_ = hintSeconds;
}

void PilihKota::SelectCity(const lj::RaycastHit& hit) {
    lj::GameObject* go = hit.gameObject();
    if (!go) return;
    const std::string name = go->name();
    if (!clicIndikatorTujuandOnce) {
        // The flag stays unchanged on refusal, so the next tap still sets the origin. An absent
        // label reads as empty text and refuses no named city.
        if (name == textOf(KotaTujuan)) {
            Refuse(name + " sudah jadi tujuan; pilih kota lain sebagai asal");
            return;
        }
        setText(KotaAsal, name);
        clicIndikatorTujuandOnce = true;
        show(IndikatorAsal, false);
        show(IndikatorTujuan, true);
        lj::PersistentStore::SetString(Keys::KotaAsal, name);
        PlayAudio();
    } else {
        if (name == textOf(KotaAsal)) {
            Refuse(name + " sudah jadi asal; pilih kota lain sebagai tujuan");
            return;
        }
        setText(KotaTujuan, name);
        clicIndikatorTujuandOnce = false;
        show(IndikatorAsal, true);
        show(IndikatorTujuan, false);
        lj::PersistentStore::SetString(Keys::KotaTujuan, name);
        PlayAudio();
    }
}

void PilihKota::PlayAudio() {
    if (lj::AudioSource* s = audioSource.get(); s && klikSound) s->PlayOneShot(klikSound);
}

void PilihKota::PlayAudioFalse() {
    if (lj::AudioSource* s = audioSource.get(); s && falseSound) s->PlayOneShot(falseSound);
}
