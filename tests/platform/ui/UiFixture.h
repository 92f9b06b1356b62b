/*
 * Gives UI tests a 1280 by 720 screen with one canvas, plus helpers that hang widgets on it and
 * press them. SetUp resets the engine through the base fixture before it creates the canvas, which
 * widget() and button() use as the parent when given none.
 */
#pragma once
// A canvas and helpers for building small widget trees.
#include "platform/ui/Ui.h"
#include "support/Support.h"

namespace lj::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui().setScreenSize(1280, 720);
        canvasObject = &GameObject::Create("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }
    static UiSystem& ui() { return UiSystem::instance(); }

    // A widget anchored (and pivoted) at one point of its parent.
    GameObject& widget(const char* name, Transform* parent, Vector2 anchor, Vector2 size, Vector2 offset = {0.f, 0.f}) {
        GameObject& go = CreateWidget(name, parent ? parent : &canvasObject->transform());
        go.GetComponent<RectTransform>()->Anchor(anchor, size, offset);
        return go;
    }
    Button& button(const char* name, Transform* parent, Vector2 anchor, Vector2 size, Vector2 offset, int* clicks) {
        GameObject& go = widget(name, parent, anchor, size, offset);
        go.AddComponent<Image>();
        Button& b = go.AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive the button's clicks; null
        // leaves the button without a listener.
        if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void tap(Vector2 p, int id = 0) {
        // Press and release come at the same point with no engine frame between them.
        ui().pointerDown(id, p);
        ui().pointerUp(id, p);
    }
    static UiRect screenRectOf(GameObject& go) { return go.GetComponent<RectTransform>()->screenRect(); }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace lj::test
