#pragma once
// The scene's waypoint paths by unique name. A second path of a name already taken is
// renamed Name#1, Name#2, ...
#include "platform/core/Core.h"
#include "world/PathManager.h"

#include <map>
#include <string>

namespace lj {

class TrafficPath : public Behaviour {
public:
    static inline std::map<std::string, Ref<PathManager>> Paths;

    static void AddPath(GameObject& pathObject);
    static void CleanUp();

    unsigned callbacks() const override { return 0; }
    void OnDestroy() override;
};

}  // namespace lj
