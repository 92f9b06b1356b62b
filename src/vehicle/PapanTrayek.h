#pragma once
// The route board's words: the trip's origin and destination as the player chose them,
// read when the bus appears, so the board in the garage and on the road names the route
// about to be driven.
#include "platform/core/Component.h"
#include "platform/render/TextMesh.h"

#include <string>

class PapanTrayek : public lj::Behaviour {
public:
    lj::Ref<lj::TextMesh> text;

    // "Origin - Destination" from the store; a name that is not one of the eight cities
    // gives way to the default route's.
    static std::string RouteText();

    unsigned callbacks() const override { return kUpdate; }  // Start, then nothing more
    void Start() override;
};
