#pragma once
// A rear-view mirror camera: its picture is flipped left to right through the
// projection, and face culling is inverted while it renders so front faces stay seen.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"

class CamInvert : public lj::Behaviour, public lj::CameraListener {
public:
    lj::Ref<lj::Camera> cam;

    void Start() override;
    void OnPreCull(lj::Camera& camera) override;
    void OnPreRender(lj::Camera& camera) override;
    void OnPostRender(lj::Camera& camera) override;
    unsigned callbacks() const override { return 0; }
};
