#pragma once
// The chunk exit: sits on the trigger object (tagged "SpawnPoint") near a road end of a
// terrain chunk. It names the chunk it belongs to and the chunk that follows, and the
// entry point of that next chunk: the second child of this object's parent.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

class SceneLoader : public lj::Behaviour {
public:
    std::string currentScene;          // first frame: the scene holding this object
    std::string nextScene;             // set in the scene: the chunk that follows
    lj::Ref<lj::GameObject> Parent;    // first frame: this object's parent
    lj::Ref<lj::GameObject> posisi;    // first frame: Parent's second child, the next chunk's entry point

    // Filled when the chunk wakes too, so a vehicle that touches the exit in the chunk's
    // very first physics step (before any Start) already finds the entry point.
    void Awake() override { Fill(false); }
    void Start() override { Fill(true); }

private:
    void Fill(bool warn);
};
