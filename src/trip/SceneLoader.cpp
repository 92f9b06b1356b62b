/*
 * Looks up the exit's scene name, parent and entry point through the object tree. Awake and Start
 * both run the same lookup, and only the second run reports what is missing.
 */
#include "trip/SceneLoader.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

void SceneLoader::Fill(bool warn) {
    if (lj::Scene* s = gameObject().scene()) currentScene = s->name();
    lj::Transform* parent = transform().parent();
    if (!parent) {
        if (warn) lj::Debug::LogWarning("SceneLoader '{}': no parent, so no entry point for '{}'", name(), nextScene);
        return;
    }
    // Set before the child count is checked, so Parent is valid even when posisi stays unset.
    Parent = &parent->gameObject();
    if (parent->childCount() < 2) {
        if (warn)
            lj::Debug::LogWarning("SceneLoader '{}': the parent has no second child, so no entry point for '{}'",
                                  name(), nextScene);
        return;
    }
    posisi = &parent->GetChild(1)->gameObject();
}
