#pragma once
// A short notice on screen when the player's progress stops reaching the disk (a full
// disk, a file-size limit, another copy of the game on the same data folder): the
// windowed game's counterpart of the headless run's "not saved" summary. It shows for a
// few seconds each time the trouble starts, over every scene, and never blocks a tap.
#include "platform/core/Object.h"

namespace lj::app {

class SaveNotice {
public:
    // Creates the notice's canvas, kept across scenes. Once per run.
    static void install();
    static constexpr float kShowSeconds = 6.f;
    static constexpr const char* kObjectName = "CatatanSimpan";
};

}  // namespace lj::app
