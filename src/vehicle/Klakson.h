#pragma once
// The bus's horn. A short press sounds the plain horn for as long as it is held; held
// longer, it turns into the "telolet", the many-toned musical horn of Java's buses, which
// plays its tune to the end. Each sounding is announced to the roadside (common/Horn.h).
// Pressed by a key, a pad button or the HUD's button (TombolKlakson / TombolKlaksonMati).
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

#include <memory>
#include <string>

class Klakson : public lj::Behaviour {
public:
    lj::Ref<lj::AudioSource> source;          // plays the plain horn, looped while held
    std::shared_ptr<lj::AudioClip> hornClip;  // a loop
    std::shared_ptr<lj::AudioClip> teloletClip;
    std::string key = "n";
    std::string padButton = "joystick button 3";
    float teloletAfter = 0.4f;  // seconds held before the plain horn turns musical
    bool isPressed = false;     // the HUD's button holds it
    bool isTelolet = false;     // the tune is playing

    void TombolKlakson() { isPressed = true; }
    void TombolKlaksonMati() { isPressed = false; }
    std::span<const lj::Operation> operations() const override;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    bool held_ = false;
    float heldFor_ = 0.f;
    float tuneLeft_ = 0.f;
};
