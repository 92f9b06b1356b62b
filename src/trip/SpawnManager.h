#pragma once
// The chunk-exit sensor on the player's vehicle: remembers the last exit trigger
// ("SpawnPoint") it drove into and what that exit's SceneLoader says, and whether the
// vehicle is still inside it. The trip controller polls it once per frame.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

class SpawnManager : public lj::Behaviour {
public:
    std::string currentScene;
    std::string nextScene;
    lj::Ref<lj::GameObject> posisi;  // entry point of the next chunk
    lj::Ref<lj::GameObject> Tanda;   // the exit trigger last entered
    bool loadingScene = false;       // inside an exit trigger

    void OnTriggerEnter(lj::Collider& other) override;
    void OnTriggerExit(lj::Collider& other) override;
};
