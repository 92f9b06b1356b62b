#pragma once
// The shared looks of the scenes: one material per kind of surface, made once and
// handed to every chunk and vehicle, so that renderers share them (and draw instanced).
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string_view>

namespace lj::content {

// Whether world surfaces get their pictures and relief (the default), or are plain and
// flat-shaded as a reference to measure the pictures against. Changing it remakes the
// world materials for the meshes built after.
void setSurfaceDetail(bool on);
// The material for a world mesh's material name ("terrain", "road_asphalt", ...);
// an unknown name gets a plain grey look.
std::shared_ptr<Material> worldMaterial(std::string_view name);
// A plain coloured surface of the standard shader, cached by name.
std::shared_ptr<Material> paint(std::string_view name, const Color& c, float gloss = 0.3f);
// A surface that glows in its colour (lamps that are on).
std::shared_ptr<Material> glow(std::string_view name, const Color& c, float strength = 1.5f);
// Shared physics materials: asphalt and concrete grip, earth and grass give.
const std::shared_ptr<const PhysicMaterial>& hardGround();
const std::shared_ptr<const PhysicMaterial>& softGround();
// What the bus runs into: walls, poles, signs and cars crash; trunks and palms thud.
const std::shared_ptr<const PhysicMaterial>& hardSolid();
const std::shared_ptr<const PhysicMaterial>& softSolid();
// Shared unit meshes (box, cylinder, sphere) for the procedural models.
const std::shared_ptr<Mesh>& unitBox();
const std::shared_ptr<Mesh>& unitCylinder();
const std::shared_ptr<Mesh>& unitSphere();
// A part of a procedural model: a unit box under `parent`, centred at `centre` (local),
// scaled to `size`, in `m`.
GameObject& box(Transform& parent, const char* name, const Vector3& centre, const Vector3& size,
                const std::shared_ptr<Material>& m, bool shadows = true);

}  // namespace lj::content
