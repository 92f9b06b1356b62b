/*
 * Builds the menu's widgets in layers: an object is made under its parent, positioned, given its
 * graphic and returned by reference, so the caller can go on adjusting it. Texts and buttons start
 * from the label and button helpers and then get the menu's own placement, font size or click
 * component. The 3-D helpers set a local position instead of anchors, so their pieces move with
 * the parent.
 */
#include "content/menu/Widgets.h"

#include "content/scenes/Hud.h"
#include "menu/ButtonClick.h"
#include "platform/render/Renderer.h"

namespace lj::content::menu {

// The object must already have a RectTransform, as those from CreateWidget do.
RectTransform& place(GameObject& g, const Vector2& anchor, const Vector2& size, const Vector2& offset) {
    RectTransform& rt = *g.GetComponent<RectTransform>();
    rt.Anchor(anchor, size, offset);
    return rt;
}

Text& textAt(const char* name, Transform* parent, const std::string& s, int size, const Color& c, const Vector2& anchor,
             const Vector2& box, const Vector2& offset, TextAnchor align) {
    Text& t = label(name, parent, s, size, c, align);
    // Placing comes after label, so this box and offset are the ones that hold.
    place(t.gameObject(), anchor, box, offset);
    return t;
}

GameObject& btn(const char* name, Transform* parent, const std::string& text, const Vector2& anchor, const Vector2& size,
                const Vector2& offset, const Color& c, std::function<void()> fn, int fontSize) {
    GameObject& g = button(name, parent, text, anchor, size, offset, c, std::move(fn));
    // The button call takes no font size, so it is set on the first Text found in the finished
    // button.
    if (Text* t = g.GetComponentInChildren<Text>()) t->fontSize = fontSize;
    g.AddComponent<ButtonClick>();
    return g;
}

GameObject& card(const char* name, Transform* parent, const Vector2& anchor, const Vector2& size, const Vector2& offset,
                 const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    place(g, anchor, size, offset);
    Image& i = g.AddComponent<Image>();
    i.sprite = roundedSprite();
    // Slicing keeps the sprite's rounded corners undistorted at whatever size the card has.
    i.type = ImageType::Sliced;
    i.color = c;
    return g;
}

GameObject& sideColumn(const char* name, Transform* parent, float width) {
    GameObject& g = CreateWidget(name, parent);
    RectTransform& rt = *g.GetComponent<RectTransform>();
    // Both x anchors sit on the left edge, so sizeDelta.x is the real width; the y anchors span
    // the parent, so a delta of 0 means full height. With the pivot at x 0, a width of 640 reaches
    // from 0 to 640.
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {0.f, 1.f};
    rt.pivot = {0.f, 0.5f};
    rt.sizeDelta = {width, 0.f};
    rt.anchoredPosition = {0.f, 0.f};
    g.AddComponent<Image>().color = Color(0.05f, 0.07f, 0.11f, 1.f);  // opaque: home lies beneath
    return g;
}

GameObject& fullPanel(const char* name, Transform* parent, const Color& c) {
    GameObject& g = CreateWidget(name, parent);
    g.GetComponent<RectTransform>()->Stretch();
    if (c.a > 0.f) g.AddComponent<Image>().color = c;
    return g;
}

GameObject& solid(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                  const Vector3& scale, const std::shared_ptr<Material>& m, bool shadows) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    // Size comes from the scale, which lets one unit mesh serve many pieces: the stand's back wall
    // is unitBox scaled to 120 by 31 by 0.5.
    g.transform().setLocalScale(scale);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    r.castShadows = shadows;
    return g;
}

TextMesh& word3d(Transform& parent, const std::string& s, const Vector3& at, const Vector3& euler, float size,
                 const Color& c) {
    GameObject& g = GameObject::Create("Tulisan " + s, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalEulerAngles(euler);
    auto& t = g.AddComponent<TextMesh>();
    t.text = s;
    t.characterSize = size;
    // Centred both ways, so the given position is the middle of the word and the rotation turns it
    // about that point.
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.color = c;
    t.castShadows = false;
    return t;
}

}  // namespace lj::content::menu
