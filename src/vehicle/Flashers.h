#pragma once
// Flashers beside the indicator's `LampuReting`: each switches one object on and off at a
// fixed period, starting with a switch on its first frame, for as long as it runs.
// `LampuStrobo` at its scene's interval, `Blinker` every `waktu` seconds, `Blinking` every 2 s.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <span>

class FlasherBase : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> flashing_Label;  // the object switched

    void Flash();
    std::span<const lj::Operation> operations() const override;
    unsigned callbacks() const override { return 0; }

protected:
    void StartFlashing(float period, const char* who);
};

class LampuStrobo : public FlasherBase {
public:
    float interval = 0.f;  // seconds, set in the scene; must be positive
    void Start() override { StartFlashing(interval, "LampuStrobo"); }
};

class Blinker : public FlasherBase {
public:
    float waktu = 0.5f;
    void Start() override { StartFlashing(waktu, "Blinker"); }
};

class Blinking : public FlasherBase {
public:
    void Start() override { StartFlashing(2.f, "Blinking"); }
};
