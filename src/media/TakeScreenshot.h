#pragma once
// The quick capture (F12 in a trip): a PNG of the screen under the user's pictures, named
// "Screenshot" + dd-MM-yyyy-HH-mm-ss, and a flash after the picture is taken.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/ui/Canvas.h"

#include <ctime>
#include <string>

class TakeScreenshot : public lj::Behaviour {
public:
    lj::Prefab blink;
    // Where the PNG goes (the user's pictures folder when empty).
    std::string folder;

    void TakeAShot();
    lj::Routine CaptureIt();
    static std::string FileNameFor(const std::tm& local);
    // The last file asked for.
    const std::string& lastFile() const { return last_; }

    void Update() override;
    std::span<const lj::Operation> operations() const override;

private:
    std::string last_;
};

// The flash after a capture: a white sheet that fades out and removes itself.
class ScreenFlash : public lj::Behaviour {
public:
    lj::Ref<lj::CanvasGroup> group;
    float duration = 0.35f;

    void Update() override;

private:
    float age_ = 0.f;
};
