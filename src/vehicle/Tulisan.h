#pragma once
// A three-dimensional label that shows its parent's name (city boards, stop signs), set
// once on the first frame.
#include "platform/core/Component.h"

class tulisan : public lj::Behaviour {
public:
    unsigned callbacks() const override { return 0; }
    void Start() override;
};
