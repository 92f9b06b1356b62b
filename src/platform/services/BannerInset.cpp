/*
 * Turns the top banner's height from screen pixels into canvas units and shortens the stretched
 * widget by that much.
 */
#include "platform/services/BannerInset.h"

#include "platform/core/GameObject.h"
#include "platform/services/Ads.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace lj {

void BannerInset::apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Canvas* canvas = GetComponentInParent<Canvas>();
    const float scale = canvas ? canvas->scaleFor(UiSystem::instance().screenSize()) : 1.f;
    const float px = Ads::TopBannerHeight();
    inset_ = Mathf::IsFinite(px) && px > 0.f ? px / scale : 0.f;
    rt->anchorMin = {0.f, 0.f};
    rt->anchorMax = {1.f, 1.f};
    rt->pivot = {0.5f, 0.5f};
    // An inset of 40 takes 40 off the height and lowers the centre by 20, leaving the bottom edge
    // in place.
    rt->sizeDelta = {0.f, -inset_};
    rt->anchoredPosition = {0.f, -inset_ * 0.5f};
}

}  // namespace lj
