#pragma once
// A shader toggle on a drawn object: each press of the "Jump" button swaps its material's
// shader between two.
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

class Shadertest : public lj::Behaviour {
public:
    lj::Shader* shader1 = nullptr;
    lj::Shader* shader2 = nullptr;
    lj::Ref<lj::Renderer> rend;  // its own object's renderer, taken on the first frame

    void Start() override;
    void Update() override;
};
