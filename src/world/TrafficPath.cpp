/*
 * Keeps one static map of paths by unique name. A PathManager adds its object on waking, and
 * AddPath drops dead entries before it looks for a free name, so a name whose owner is gone can be
 * used again. The map empties on an engine reset or when a TrafficPath is destroyed.
 */
#include "world/TrafficPath.h"

namespace lj {

namespace {
const bool kResetHooked = [] {
    Engine::addResetHook([] { TrafficPath::Paths.clear(); });
    return true;
}();

std::string withoutClone(std::string s) {
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at; (at = s.find(kClone)) != std::string::npos;) s.erase(at, kClone.size());
    return s;
}
}  // namespace

void PathManager::Awake() { TrafficPath::AddPath(gameObject()); }

void TrafficPath::AddPath(GameObject& pathObject) {
    (void)kResetHooked;
    std::string name = withoutClone(pathObject.name());
    PathManager* pm = pathObject.GetComponent<PathManager>();
    if (!pm) pm = pathObject.GetComponentInChildren<PathManager>(true);
    if (!pm) {
        Debug::LogWarning("Path object '{}' has no PathManager attached", pathObject.name());
        return;
    }
    CleanUp();
    if (Paths.count(name)) {
        // With Road and Road#1 taken, another Road becomes Road#2; the object is renamed too, so
        // its name matches its key.
        std::string base = name;
        int n = 1;
        while (Paths.count(base + "#" + std::to_string(n))) ++n;
        name = base + "#" + std::to_string(n);
        Debug::Log("Renamed " + pathObject.name() + " to " + name + " because a path with the same name was found.");
    }
    pathObject.setName(name);
    Paths[name] = pm;
}

void TrafficPath::CleanUp() {
    for (auto it = Paths.begin(); it != Paths.end();) {
        if (!it->second || it->second->destroyed()) it = Paths.erase(it);
        else ++it;
    }
}

void TrafficPath::OnDestroy() { Paths.clear(); }

}  // namespace lj
