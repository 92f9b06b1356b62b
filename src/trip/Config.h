#pragma once
// The two advertising settings: the ad-unit identifiers of the interstitial and of the
// rewarded video. Class-wide; the scene sets them.
#include "platform/core/Component.h"

#include <string>

class Config : public lj::Behaviour {
public:
    static inline std::string Interstitial;   // interstitial ad-unit identifier
    static inline std::string VideoRewarded;  // rewarded-video ad-unit identifier
};
