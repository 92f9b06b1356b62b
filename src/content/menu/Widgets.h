#pragma once
// The menu's widget kit: its colours and the few shapes every panel is made of (a placed
// text, a pressable button, a rounded card, a side column, a full-screen panel), plus the
// two 3-D pieces the stand and the map share (a solid mesh and a word in space).
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <memory>
#include <string>

namespace lj::content::menu {

inline const Color kPanel(0.05f, 0.07f, 0.11f, 0.92f);
inline const Color kCard(0.1f, 0.13f, 0.19f, 0.9f);
inline const Color kPlay(0.96f, 0.62f, 0.08f, 1.f);
inline const Color kBlue(0.14f, 0.42f, 0.78f, 0.95f);
inline const Color kGreen(0.12f, 0.6f, 0.3f, 0.95f);
inline const Color kRed(0.75f, 0.16f, 0.12f, 0.95f);
inline const Color kGrey(0.28f, 0.3f, 0.35f, 0.95f);
inline const Color kGold(1.f, 0.84f, 0.3f, 1.f);
inline const Color kSoft(0.78f, 0.83f, 0.9f, 1.f);
inline const Color kAsal(0.2f, 0.85f, 0.4f, 1.f);
inline const Color kTujuan(0.95f, 0.3f, 0.25f, 1.f);
inline const Color kClear(0.f, 0.f, 0.f, 0.f);

RectTransform& place(GameObject& g, const Vector2& anchor, const Vector2& size, const Vector2& offset);

Text& textAt(const char* name, Transform* parent, const std::string& s, int size, const Color& c, const Vector2& anchor,
             const Vector2& box, const Vector2& offset, TextAnchor align = TextAnchor::MiddleCenter);

// A menu button: rounded, labelled, with the press animation.
GameObject& btn(const char* name, Transform* parent, const std::string& text, const Vector2& anchor, const Vector2& size,
                const Vector2& offset, const Color& c, std::function<void()> fn, int fontSize = 22);

GameObject& card(const char* name, Transform* parent, const Vector2& anchor, const Vector2& size, const Vector2& offset,
                 const Color& c);

// A panel down the left side of the screen, over the home panel's buttons.
GameObject& sideColumn(const char* name, Transform* parent, float width);

// A panel over the whole canvas; a clear colour gives it no image, so it takes no taps.
GameObject& fullPanel(const char* name, Transform* parent, const Color& c);

GameObject& solid(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                  const Vector3& scale, const std::shared_ptr<Material>& m, bool shadows = true);

TextMesh& word3d(Transform& parent, const std::string& s, const Vector3& at, const Vector3& euler, float size,
                 const Color& c);

}  // namespace lj::content::menu
