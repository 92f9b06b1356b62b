#pragma once
// Shows the on-screen driving controls only to a player who uses them: on a touch they
// show; a few seconds after the keyboard or a gamepad drives they hide, and the dashboard
// folds down to its gauge and lamps. The stored choice (Keys::KontrolLayar) can hold them
// shown or hidden instead. The dashboard's fold button folds or opens it by hand.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>

namespace lj {

class TouchControls : public Behaviour {
public:
    enum class Mode { Auto, Shown, Hidden };

    Ref<GameObject> controls;       // wheel, pedals, steering buttons, parking button
    Ref<CanvasGroup> looks;         // the head-turn buttons (shown by the camera in the driver's view)
    Ref<GameObject> dashButtons;    // the dashboard's button block
    Ref<RectTransform> dashPanel;   // the dashboard's panel, narrowed when folded
    Ref<Text> foldLabel;            // the fold button's "-" (open) or "+" (folded)
    float hideAfter = 3.f;          // seconds of keyboard or gamepad driving before they hide
    float openWidth = 560.f;        // the dashboard's width, open and folded
    float foldedWidth = 380.f;

    static Mode ModeFrom(std::string_view stored);
    Mode mode() const { return mode_; }
    bool shown() const { return shown_; }
    bool folded() const { return !shown_ || foldedByHand_; }
    // The fold button.
    void ToggleFold();

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;

private:
    void apply();
    std::string stored_;
    Mode mode_ = Mode::Auto;
    bool shown_ = true;
    bool foldedByHand_ = false;
    float hideIn_ = -1.f;  // seconds until an automatic hide; negative: none pending
};

}  // namespace lj
