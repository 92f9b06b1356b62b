#pragma once
// City selection on the map panel: taps alternate between the origin and the destination
// of the next trip, written under Keys::KotaAsal and Keys::KotaTujuan. A city is the name
// of the tapped collider's object; a tap on the other end of the route is refused.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Text.h"

#include <memory>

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

    void SelectCity(const lj::RaycastHit& hit);
    void PlayAudio();
    void PlayAudioFalse();

    void Start() override;
    unsigned callbacks() const override { return 0; }
};
