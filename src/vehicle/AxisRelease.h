#pragma once
// Lets go of the axes an on-screen driving panel holds when the panel is hidden
// mid-press, so the bus does not keep steering or driving on a released control.
#include "platform/core/Component.h"

namespace lj {

class AxisRelease : public Behaviour {
public:
    unsigned callbacks() const override { return 0; }
    void OnDisable() override;
};

}  // namespace lj
