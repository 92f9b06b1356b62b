#pragma once
// The finish panel's fare: on the panel's first frame it pays the fare of the stored
// city pair into the money account and shows the amount. The panel is inactive until
// the finish, so this runs once per trip.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string_view>

class MoneyFinish : public lj::Behaviour {
public:
    lj::Ref<lj::Text> Money;  // shows the paid amount; keeps its own text when nothing is paid

    // The fare from origin to destination; none for the same city twice or a name that
    // is not one of the eight (names are compared exactly, case included).
    static std::optional<int> Fare(std::string_view origin, std::string_view destination);

    unsigned callbacks() const override { return 0; }
    void Start() override;
};
