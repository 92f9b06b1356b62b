#pragma once
// The splash: a progress bar that fills in 10 s at the default speed, the set-up of the
// ads and analytics services on the way, then the menu (or whichever scene SceneName names).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

#include <span>
#include <string>

class LoadingScene : public lj::Behaviour {
public:
    float speed = 20.f;          // the bar gains frame time × speed / 200 per frame
    std::string SceneName;       // the scene opened after the splash
    lj::Ref<lj::Image> bgProg;   // the progress bar, of the filled kind

    void Start() override;
    void Update() override;

    void IniAds();
    void CreateAds();
    void LoadMenuScene();

    std::span<const lj::Operation> operations() const override;

    // The splash's own progress, which the bar shows; kept here so that a splash whose
    // bar is missing still reaches the menu.
    float progress() const { return fill_; }

private:
    float fill_ = 0.f;
};
