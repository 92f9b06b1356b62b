#pragma once
// City selection on the map panel: taps alternate between the origin and the destination
// of the next trip, written under Keys::KotaAsal and Keys::KotaTujuan. A city is the name
// of the tapped collider's object; a tap on the other end of the route is refused, and a
// short hint says why.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

class PilihKota : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> IndikatorAsal;    // shown while the next tap sets the origin
    lj::Ref<lj::GameObject> IndikatorTujuan;  // shown while the next tap sets the destination
    lj::Ref<lj::Text> KotaAsal;
    lj::Ref<lj::Text> KotaTujuan;
    bool clicIndikatorTujuandOnce = false;
    lj::Ref<lj::AudioSource> audioSource;
    std::shared_ptr<lj::AudioClip> klikSound;
    std::shared_ptr<lj::AudioClip> falseSound;
    lj::Ref<lj::GameObject> hint;  // the refusal's hint, shown for `hintSeconds`; may be absent
    lj::Ref<lj::Text> hintText;
    float hintSeconds = 2.5f;

    void SelectCity(const lj::RaycastHit& hit);
    void PlayAudio();
    void PlayAudioFalse();

    void Start() override;
    void Update() override;
    unsigned callbacks() const override { return kUpdate; }

private:
    void Refuse(const std::string& why);
    float hintLeft_ = 0.f;
};
