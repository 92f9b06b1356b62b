#pragma once
// Sets the file dialog up for videos on its first frame: the all-files filter and "Video"
// for five video extensions (the default), the excluded extensions, and quick links to
// the user's videos folder ("Movies") and home.
#include "platform/core/Component.h"
#include "platform/services/FileBrowser.h"

class BrowserVideo : public lj::Behaviour {
public:
    lj::Ref<lj::FileDialog> dialog;
    void Start() override;
};
