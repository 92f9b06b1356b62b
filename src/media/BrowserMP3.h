#pragma once
// Sets the file dialog up for music on its first frame: the all-files filter and "Music"
// for .mp3 (the default), the excluded extensions, and quick links to the user's music
// folder and home.
#include "platform/core/Component.h"
#include "platform/services/FileBrowser.h"

class BrowserMP3 : public lj::Behaviour {
public:
    lj::Ref<lj::FileDialog> dialog;
    void Start() override;
};
