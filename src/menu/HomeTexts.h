#pragma once
// Keeps the home panel's route card (origin > destination, the selected bus) and the ads
// button's caption in step with the store.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class HomeTexts : public lj::Behaviour {
public:
    lj::Ref<lj::Text> rute;
    lj::Ref<lj::Text> bus;
    lj::Ref<lj::Text> iklan;
    std::vector<std::string> names;  // the garage's buses, by id

    unsigned callbacks() const override { return kUpdate; }
    void Update() override;
};
