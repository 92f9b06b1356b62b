#pragma once
// A multi-colour strobe: plays its animations one after another from texture atlases on
// its material's emission map, frame by frame, with a new emission colour on each pass
// over the atlas (green, red, blue, yellow, cyan, magenta). Works on its renderer's own
// material instance, so lamps sharing a material do not disturb each other.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

class StroboLamp : public lj::Behaviour {
public:
    enum class TOrder { Order = 0, PingPong = 1, Random = 2 };
    struct TAnimation {
        std::shared_ptr<lj::Texture> AnimTexture;  // XTiles × YTiles equal frames
        TOrder FramesOrder = TOrder::Order;
        int PlayCount = 10;
        int XTiles = 1;
        int YTiles = 1;
        float FPS = 10.f;
    };

    std::vector<TAnimation> Animations;
    TAnimation anim;
    int animID = 0;
    std::shared_ptr<lj::Material> mat;
    std::shared_ptr<lj::Texture> lastText;

    // The emission colour of a pass: the six colours in turn, then nullopt (left unchanged).
    static bool PassColor(int pass, lj::Color& out);

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;

private:
    void NextAnimation();
    lj::Routine Play(TAnimation a);
    lj::RoutineHandle playing_;
};
