#pragma once
// The ears of the scene, carried by the active camera's object. The most recently
// enabled listener is the one heard through; with none, sound is heard from the origin
// facing +Z.
#include "platform/core/Component.h"

namespace lj {

class AudioListener : public Behaviour {
public:
    AudioListener();
    ~AudioListener() override;

    // Master volume of everything heard, 0..1.
    static float volume();
    static void setVolume(float v);
    // Pauses every sound (the application going to the background does this too).
    static bool pause();
    static void setPause(bool paused);

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lj
