/*
 * Mirrors the projection before culling and inverts the global culling flag just for the render
 * between the two callbacks.
 */
#include "camera/CamInvert.h"

#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace lj;

void CamInvert::Start() { cam = GetComponent<Camera>(); }

void CamInvert::OnPreCull(Camera& camera) {
    Camera& c = cam ? *cam : camera;
    c.ResetWorldToCameraMatrix();
    // Without this reset each frame would flip the previous flip back.
    c.ResetProjectionMatrix();
    c.setProjectionMatrix(c.projectionMatrix() * glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f)));
}

void CamInvert::OnPreRender(Camera&) { GL::invertCulling = true; }
void CamInvert::OnPostRender(Camera&) { GL::invertCulling = false; }
