#pragma once
// Chooses the screenshots' frame on its first frame, after the menu's choice under
// "Template": 0 none, 1 to 3 that frame; any other value leaves the frames as built. The
// frames' titles carry the product name in upper case.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

class TemplateManager : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> Template1, Template2, Template3;
    lj::Ref<lj::Text> DataJudul1, DataJudul2, DataJudul3;

    void Start() override;
    // Applies a "Template" value as the first frame does (the settings call it again).
    void Apply(int value);
};
