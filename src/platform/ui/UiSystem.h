#pragma once
// The user-interface service: lays out every canvas, routes pointers to the top-most
// widget under them, and builds the frame's draw list.
//
// Pointer entry points (pointerDown / pointerMove / pointerUp / pointerCancel) take
// screen pixels with the origin at the bottom-left and y up; pointer id -1 is the
// mouse, 0.. are touches. The input system calls them while it polls (step 1 of the
// frame); tests call them directly. Draw order is depth-first, parents before
// children and later siblings on top; canvases by sortingOrder, then creation.
#include "platform/core/Engine.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/UiBehaviour.h"

#include <array>
#include <vector>

namespace lj {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class Slider;

// Draws a finished draw list (the GL renderer; tests may record it instead).
class UiRenderer {
public:
    virtual ~UiRenderer() = default;
    virtual void draw(const UiDrawList& list) = 0;
};

class UiSystem final : public EngineSystem {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kMaxPointers = 16;

    static UiSystem& instance();
    ~UiSystem() override;

    // The window's drawable size in pixels (1280 x 720 until told).
    void setScreenSize(int width, int height);
    Vector2 screenSize() const { return screen_; }

    // True when the pointer went down on a widget (the input system then keeps the
    // touch from the game's own touch handling).
    bool pointerDown(int pointerId, const Vector2& position);
    void pointerMove(int pointerId, const Vector2& position);
    void pointerUp(int pointerId, const Vector2& position);
    // The pointer is gone without a release (focus lost): no click, drags end.
    void pointerCancel(int pointerId);

    bool isPointerOverGameObject(int pointerId) const;
    // The widget under a pointer, or nullptr.
    GameObject* hovered(int pointerId) const;
    // The top-most widget that takes pointers at a screen point, after a fresh layout.
    GameObject* raycast(const Vector2& position);

    // Lays out every canvas now (the frame does this by itself before input and drawing).
    // Nothing is walked again while no widget, canvas, group or hand-made move has changed
    // since the last layout; only the buttons' pressed and disabled tints are refreshed.
    void updateLayout();
    // Full walks of the widgets so far (a layout that found nothing changed is not one).
    uint64_t layoutWalks() const { return walks_; }
    // Lays out and fills the draw list.
    const UiDrawList& buildDrawList();
    const UiDrawList& drawList() const { return drawList_; }

    // Draws the list in step 6 of each frame; nullptr: the list is still built. Moves
    // the UI to the end of the engine's systems, so it draws over the cameras of a
    // render system that was set up before it. Call it outside the frame.
    void setRenderer(UiRenderer* r);
    UiRenderer* renderer() const { return renderer_; }

    // EngineSystem.
    void pollInput() override;
    void render() override;
    void onReset() override;

    void registerCanvas(Canvas* c);
    void unregisterCanvas(Canvas* c);

private:
    UiSystem();
    struct PointerState {
        bool inUse = false;
        bool down = false;
        bool pressOnUi = false;
        PointerEventData data;
        Ref<GameObject> clickTarget;
    };
    struct WalkContext {
        float alpha;
        bool blocks;
        bool interactable;  // the canvas groups above allow interaction
        float scale;
    };
    struct DrawItem {
        Graphic* graphic;
        RectTransform* rect;
        float alpha;
    };
    struct RayItem {
        Graphic* graphic;
        RectTransform* rect;
    };
    struct TintItem {
        Selectable* selectable;
        Graphic* shown;    // its default target: the first graphic on its object
        bool groupsAllow;  // the canvas groups above allow interaction
    };
    struct CanvasSeen {
        int sortingOrder;
        float scale;
    };

    void walk();
    bool unchangedSinceWalk();
    void refreshTints();

    void visit(GameObject& go, RectTransform* rt, WalkContext ctx);
    static UiBehaviour* firstOfKind(const GameObject& go, unsigned kind, bool skipDestroyed);
    static bool insideCanvas(const Transform* t);
    GameObject* hitTest(const Vector2& position) const;
    PointerState* find(int id);
    const PointerState* find(int id) const;
    PointerState* acquire(int id);
    void setHover(PointerState& st, GameObject* hit);
    void move(PointerState& st, const Vector2& position);
    void release(PointerState& st, bool cancelled);
    float dragThreshold() const;

    Vector2 screen_{1280.f, 720.f};
    std::vector<Canvas*> canvases_;
    uint64_t canvasCounter_ = 0;
    std::vector<DrawItem> drawItems_;
    std::vector<RayItem> rayItems_;
    std::vector<TintItem> tints_;
    std::vector<Slider*> sliders_;
    std::vector<CanvasSeen> canvasesSeen_;
    // What the last walk saw: the tree's, the watched moves' and the settings' counts.
    bool walked_ = false;
    uint64_t seenStructure_ = 0, seenMoves_ = 0, seenSettings_ = 0;
    Vector2 seenScreen_;
    uint64_t walks_ = 0;
    UiDrawList drawList_;
    UiRenderer* renderer_ = nullptr;
    std::array<PointerState, kMaxPointers> pointers_{};
};

// Sends one pointer event to the handlers on `target` (nullptr is ignored).
void ExecuteEvent(GameObject* target, EventTriggerType type, PointerEventData& data);
// The first object from `start` up through its parents with a live handler of that kind.
GameObject* FindEventHandler(GameObject* start, EventTriggerType type);

}  // namespace lj
