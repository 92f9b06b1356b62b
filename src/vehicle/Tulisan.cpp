/*
 * Copies the parent object's name into the text mesh at start, and does nothing when either is
 * absent.
 */
#include "vehicle/Tulisan.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/TextMesh.h"

void tulisan::Start() {
    lj::TextMesh* t = gameObject().GetComponent<lj::TextMesh>();
    lj::Transform* parent = transform().parent();
    if (t && parent) t->text = parent->gameObject().name();
}
