/*
 * Places a widget's rectangle inside its parent's and converts between its local space and the
 * screen. The anchor, pivot and size values are inputs; the layout calls turn them into the stored
 * rectangle and the Transform's position. A parent must be laid out before its children, since
 * they are given its rectangle. Queries combine that stored rectangle with the Transform's current
 * matrix, so changed inputs show up after the next layout.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace lj {

void RectTransform::Stretch() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    pivot = {0.5f, 0.5f};
    sizeDelta = {0.f, 0.f};
    anchoredPosition = {0.f, 0.f};
}

// With both anchors at one point their span is zero, so sizeDelta is the full size. Anchoring at
// (1, 1) with offset (-10, -10) puts the widget's top-right corner 10 units inside the parent's.
void RectTransform::Anchor(const Vector2& anchorAndPivot, const Vector2& size, const Vector2& offset) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    sizeDelta = size;
    anchoredPosition = offset;
}

// Solves size = span * parent + sizeDelta for one axis, 0 being horizontal. Stretched across a
// parent 300 wide, a wanted 200 gives a sizeDelta of -100.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    // Needs the parent's size from the last layout; without a parent only sizeDelta moves.
    float parentSize = 0.f;
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>())
            parentSize = axis == 0 ? prt->rect().width : prt->rect().height;
    const Vector2& lo = anchorMin.get();
    const Vector2& hi = anchorMax.get();
    float span = axis == 0 ? hi.x - lo.x : hi.y - lo.y;
    Vector2 d = sizeDelta;
    (axis == 0 ? d.x : d.y) = size - span * parentSize;
    sizeDelta = d;
}

// A changed offset alone, as from a new pivot, does not count as a new size.
void RectTransform::setRect(const UiRect& r) {
    if (r.width != rect_.width || r.height != rect_.height) ++sizeVersion_;
    rect_ = r;
}

void RectTransform::layoutIn(const UiRect& p) {
    Transform& t = transform();
    // A hand-made move of the Transform since the last layout shifts the anchored position.
    const Vector3& lp = t.localPosition();
    // Before the first layout there is no written position to compare with, so the initial one is
    // not taken for a move. If 10 was written and x is now 15, anchoredPosition gains 5 and the
    // widget stays where it was put.
    if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y))
        anchoredPosition = anchoredPosition.get() + Vector2(lp.x - written_.x, lp.y - written_.y);
    // From now on a hand-made move tells the UI to lay out again.
    t.watchLocalMoves();

    const Vector2& lo = anchorMin.get();
    const Vector2& hi = anchorMax.get();
    const Vector2& pv = pivot.get();
    Vector2 aMin{p.x + lo.x * p.width, p.y + lo.y * p.height};
    Vector2 aMax{p.x + hi.x * p.width, p.y + hi.y * p.height};
    // In a parent 400 wide, anchors 0.25 and 0.75 span 200, and a sizeDelta of -20 leaves 180.
    Vector2 size = (aMax - aMin) + sizeDelta.get();
    Vector2 ref{Mathf::LerpUnclamped(aMin.x, aMax.x, pv.x), Mathf::LerpUnclamped(aMin.y, aMax.y, pv.y)};
    Vector2 pos = ref + anchoredPosition.get();
    // The pivot becomes the local origin: width 180 with pivot 0.25 runs from -45 to 135.
    setRect({-size.x * pv.x, -size.y * pv.y, size.x, size.y});

    // Written just on a difference, so a settled layout leaves the Transform alone; z is kept.
    if (lp.x != pos.x || lp.y != pos.y) t.setLocalPosition({pos.x, pos.y, lp.z});
    written_ = pos;
    hasWritten_ = true;
}

// Overrides position, scale, rotation and anchors on the root. One unit becomes scale pixels: 1920
// units at 0.5 cover 960 pixels.
void RectTransform::layoutAsRoot(const Vector2& size, float scale, const Vector2& screenCenter) {
    Transform& t = transform();
    t.watchLocalMoves();
    Vector3 wantPos{screenCenter.x, screenCenter.y, 0.f};
    if (t.position() != glm::vec3(wantPos)) t.setPosition(wantPos);
    Vector3 wantScale{scale, scale, 1.f};
    if (t.localScale() != glm::vec3(wantScale)) t.setLocalScale(wantScale);
    if (t.localRotation() != glm::quat(Quaternion::identity())) t.setLocalRotation(Quaternion::identity());
    anchorMin = anchorMax = pivot = Vector2{0.5f, 0.5f};
    sizeDelta = size;
    anchoredPosition = {0.f, 0.f};
    setRect({-size.x * 0.5f, -size.y * 0.5f, size.x, size.y});
    // The position set here is not an anchored one, so a later layoutIn must not read it as a
    // hand-made move.
    hasWritten_ = false;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const glm::mat4& m = transform().localToWorldMatrix();
    const UiRect& r = rect_;
    const Vector2 c[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vector3(glm::vec3(m * glm::vec4(c[i].x, c[i].y, 0.f, 1.f)));
}

UiRect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Taking minima and maxima over the corners handles rotation and mirroring; a 100 unit square
    // turned by 45 degrees has bounds about 141 wide.
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::screenCenter() const {
    Vector2 lc = rect_.center();
    glm::vec4 w = transform().localToWorldMatrix() * glm::vec4(lc.x, lc.y, 0.f, 1.f);
    return {w.x, w.y};
}

bool RectTransform::ScreenToLocal(const Vector2& screen, Vector2& local) const {
    // The UI lies in the z = 0 plane, so the 2-D affine part of the matrix is enough,
    // inverted by hand: the pointer's hit test asks this of every widget above the hit.
    const glm::mat4& m = transform().localToWorldMatrix();
    const float a = m[0].x, b = m[0].y, c = m[1].x, d = m[1].y;
    float det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant is rejected too; local is then
    // left unchanged.
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float x = screen.x - m[3].x, y = screen.y - m[3].y;
    // With scale 2 and translation 100, screen x 140 gives 40 * 2 / 4 = 20.
    local = {(d * x - c * y) / det, (a * y - b * x) / det};
    return true;
}

// Testing in local space follows a rotated widget's true outline, which screenRect() would
// overstate.
bool RectTransform::ContainsScreenPoint(const Vector2& screen) const {
    Vector2 l;
    return ScreenToLocal(screen, l) && rect_.Contains(l);
}

GameObject& CreateWidget(std::string name, Transform* parent) {
    GameObject& go = GameObject::Create(std::move(name), parent);
    go.AddComponent<RectTransform>();
    return go;
}

}  // namespace lj
