#include "RenderFixture.h"

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Ui.h"

namespace lj::test {

// The widgets draw over the finished 3-D picture, and the pointer reaches them through
// the input system: a click on a button presses it, and the touch is still seen by the game.
TEST_F(RenderTest, WidgetsDrawOverTheSceneAndTakePointers) {
    camera({0.f, 0.f, -4.f}, Vector3::zero(), Color(1.f, 0.f, 0.f));
    GameObject& canvasGo = GameObject::Create("Canvas");
    canvasGo.AddComponent<Canvas>();
    GameObject& buttonGo = CreateWidget("TombolPlay", &canvasGo.transform());
    buttonGo.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {40.f, 30.f}, {0.f, 0.f});
    Image& img = buttonGo.AddComponent<Image>();
    img.color = Color(0.f, 0.f, 1.f);
    int clicks = 0;
    buttonGo.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    Pixels p = renderFrame();
    EXPECT_GT(p.at(kW / 2, kH / 2).b, 0.6f);  // the widget, over the scene
    EXPECT_GT(p.at(4, 4).r, 0.9f);            // the camera's picture around it
    EXPECT_EQ(UiSystem::instance().screenSize(), Vector2(static_cast<float>(kW), static_cast<float>(kH)));

    Vector2 centre = buttonGo.GetComponent<RectTransform>()->screenCenter();
    ScriptedInput::tap(centre);
    frames(1);
    EXPECT_TRUE(UiSystem::instance().isPointerOverGameObject(UiSystem::kMousePointer));
    EXPECT_EQ(Input::touchCount(), 1);
    frames(1);
    EXPECT_EQ(clicks, 1);
    ScriptedInput::tap({5.f, 5.f});
    frames(2);
    EXPECT_EQ(clicks, 1);
}

}  // namespace lj::test
