#pragma once
// The root of a screen-space widget tree, and groups that fade or block a subtree.
#include "platform/ui/UiBehaviour.h"

namespace lj {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// How a reference resolution meets a screen of another aspect:
//   MatchWidthOrHeight  blends the two scales by `matchWidthOrHeight` (0 width, 1 height)
//   Expand              the reference rectangle always fits inside the screen, so
//                       corner-anchored controls never overlap on a wide phone or a
//                       squarer tablet; the extra space goes to the longer side
//   Shrink              the screen always fits inside the reference rectangle
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public UiBehaviour {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.f, 720.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.f;  // for ConstantPixelSize
    int sortingOrder = 0;     // higher canvases are drawn above and hit first

    // Screen pixels per canvas unit for a screen of this size.
    float scaleFor(const Vector2& screen) const;
    // As of the last layout.
    float computedScale() const { return computedScale_; }

    unsigned uiKind() const override { return kCanvas; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float rawScaleFor(const Vector2& screen) const;
    float computedScale_ = 1.f;
    uint64_t order_ = 0;
};

// Multiplies the alpha of everything below it; `interactable` false disables the
// selectables below; `blocksRaycasts` false lets pointers pass through its graphics.
// A group at alpha 0 still blocks and takes clicks.
class CanvasGroup : public UiBehaviour {
public:
    LayoutValue<bool> interactable{true};
    LayoutValue<bool> blocksRaycasts{true};
    LayoutValue<bool> ignoreParentGroups{false};

    float alpha() const { return alpha_; }
    void setAlpha(float a) {
        float v = Mathf::IsFinite(a) ? Mathf::Clamp01(a) : 1.f;
        if (v != alpha_) ++g_uiSettingChanges;
        alpha_ = v;
    }
    unsigned uiKind() const override { return kGroup; }

private:
    float alpha_ = 1.f;
};

}  // namespace lj
