/*
 * Toggles the material's shader on a button press; any shader other than shader1 is replaced by
 * shader1, so the first press may select either.
 */
#include "media/Shadertest.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"

void Shadertest::Start() { rend = gameObject().GetComponent<lj::Renderer>(); }

void Shadertest::Update() {
    if (!lj::Input::GetButtonDown("Jump")) return;
    lj::Renderer* r = rend.get();
    if (!r) return;
    std::shared_ptr<lj::Material> m = r->material();
    if (!m) return;
    m->setShader(m->shader() == shader1 ? shader2 : shader1);
}
