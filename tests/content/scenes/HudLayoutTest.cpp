// The trip's heads-up display at the screen shapes players have: 4:3, 16:9, 20:9 and 21:9.
// The driver's mirrors show whole and uncovered, the wheel and the buttons never sit on
// each other, the top bar spans the width below the banner ad, the chase view keeps the
// bus above the dashboard, and the touch controls get out of a keyboard player's way.
#include "camera/CameraController.h"
#include "common/Keys.h"
#include "common/Keuangan.h"
#include "content/Content.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/services/Ads.h"
#include "platform/services/DesktopAds.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/Support.h"
#include "trip/GameManager.h"
#include "vehicle/Setir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace lj;

namespace {

struct Size {
    int w, h;
};
// 4:3 twice, 16:9 twice, a 20:9 phone and a 21:9 monitor.
const Size kSizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2400, 1080}, {3440, 1440}};

std::string name(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool overlap(const UiRect& a, const UiRect& b) {
    const float e = 0.5f;  // touching edges are not an overlap
    return a.x + e < b.xMax() && b.x + e < a.xMax() && a.y + e < b.yMax() && b.y + e < a.yMax();
}

std::string str(const UiRect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + "]";
}

bool isAncestor(const GameObject& a, const GameObject& b) {
    for (const Transform* t = b.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}

// A mirror glass as the player sees it: its frame's corners through the main camera.
UiRect onScreen(const GameObject& glass) {
    const Camera* cam = Camera::main();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f}) {
            const Vector3 p = cam->WorldToScreenPoint(glass.transform().TransformPoint({sx * 0.085f, sy * 0.11f, 0.f}));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

class HudLayout : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Ads::setBackend(std::make_shared<ScriptedAds>());
        content::registerScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Ads::setBackend(nullptr);
        Screen::setSize(1280, 720);
        UiSystem::instance().setScreenSize(1280, 720);
    }
    GameManager* start(const Size& s) {
        Screen::setSize(s.w, s.h);
        UiSystem::instance().setScreenSize(s.w, s.h);
        SceneManager::LoadScene("Play");
        SceneManager::applyPending();
        GameObject* g = GameObject::Find("GameManager");
        return g ? g->GetComponent<GameManager>() : nullptr;
    }
    static CameraController* rig() { return Camera::main()->gameObject().GetComponentInParent<CameraController>(); }
    static void toDriverView() {
        CameraController* cc = rig();
        for (int i = 0; i < 4 && cc->mode != ModeEnum::Driver; ++i) cc->NextCameraMode();
    }
    static UiRect rectOf(const char* object) {
        GameObject* g = GameObject::Find(object);
        EXPECT_NE(g, nullptr) << object;
        return g ? g->GetComponent<RectTransform>()->screenRect() : UiRect{};
    }
    // Every widget the trip's canvas shows now.
    static std::vector<GameObject*> shownWidgets() {
        std::vector<GameObject*> out;
        GameObject* canvas = GameObject::Find("Canvas");
        if (!canvas) return out;
        canvas->transform().forEachDescendant([&](Transform& t) {
            GameObject& g = t.gameObject();
            if (g.activeInHierarchy() && (g.GetComponent<Image>() || g.GetComponent<Text>())) out.push_back(&g);
        });
        return out;
    }
};

TEST_F(HudLayout, TheMirrorsShowWholeAndNothingCoversThemOrTheControls) {
    for (const Size& s : kSizes) {
        for (bool banner : {false, true}) {
            SCOPED_TRACE(name(s) + (banner ? " under the banner" : ""));
            Engine::instance().reset();
            content::registerScenes();
            auto ads = std::make_shared<DesktopAds>();
            Ads::setBackend(ads);
            ASSERT_NE(start(s), nullptr);
            frames(2);  // the trip asks for its banner as it starts
            if (banner) Ads::ShowBanner(BannerPosition::Top);
            else Ads::HideBanner();
            frames(2);
            ASSERT_EQ(ads->bannerShown(), banner);
            toDriverView();
            frames(2);
            UiSystem::instance().updateLayout();
            const UiRect screen{0.f, 0.f, static_cast<float>(s.w), static_cast<float>(s.h)};

            std::vector<std::pair<std::string, UiRect>> mirrors;
            for (const char* glass : {"Kaca spion kiri", "Kaca spion kanan"}) {
                GameObject* g = GameObject::Find(glass);
                ASSERT_NE(g, nullptr) << glass;
                ASSERT_TRUE(g->activeInHierarchy()) << glass;
                const UiRect r = onScreen(*g);
                mirrors.emplace_back(glass, r);
                EXPECT_TRUE(r.x >= 0.f && r.y >= 0.f && r.xMax() <= screen.width && r.yMax() <= screen.height)
                    << glass << " is partly off the screen: " << str(r);
                EXPECT_GT(r.width, s.h * 0.08f) << glass << " is too small to read";
                for (GameObject* w : shownWidgets())
                    EXPECT_FALSE(overlap(r, w->GetComponent<RectTransform>()->screenRect()))
                        << w->name() << " " << str(w->GetComponent<RectTransform>()->screenRect()) << " covers " << glass << " "
                        << str(r);
            }
            EXPECT_FALSE(overlap(mirrors[0].second, mirrors[1].second));

            // The controls a finger goes for, with the panels they sit beside, never overlap
            // one another (a button inside the dashboard panel is part of it).
            std::vector<GameObject*> controls;
            for (GameObject* w : shownWidgets())
                if (w->GetComponent<Button>() || w->GetComponent<EventTrigger>() || w->name() == "Dasbor" ||
                    w->name() == "Minimap" || w->name() == "PanelTopMenu")
                    controls.push_back(w);
            EXPECT_NE(std::find_if(controls.begin(), controls.end(), [](GameObject* g) { return g->name() == "Setir"; }),
                      controls.end());
            for (size_t i = 0; i < controls.size(); ++i) {
                const UiRect a = controls[i]->GetComponent<RectTransform>()->screenRect();
                EXPECT_TRUE(a.x >= -0.5f && a.y >= -0.5f && a.xMax() <= screen.width + 0.5f && a.yMax() <= screen.height + 0.5f)
                    << controls[i]->name() << " is partly off the screen: " << str(a);
                for (size_t k = i + 1; k < controls.size(); ++k) {
                    if (isAncestor(*controls[i], *controls[k]) || isAncestor(*controls[k], *controls[i])) continue;
                    const UiRect b = controls[k]->GetComponent<RectTransform>()->screenRect();
                    EXPECT_FALSE(overlap(a, b)) << controls[i]->name() << " " << str(a) << " overlaps " << controls[k]->name()
                                                << " " << str(b);
                }
            }
        }
    }
}

TEST_F(HudLayout, TheTopBarSpansTheWidthBelowTheBanner) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(name(s));
        Engine::instance().reset();
        content::registerScenes();
        auto ads = std::make_shared<DesktopAds>();
        Ads::setBackend(ads);
        ASSERT_NE(start(s), nullptr);
        for (bool banner : {true, false}) {
            SCOPED_TRACE(banner ? "banner" : "no banner");
            if (banner) Ads::ShowBanner(BannerPosition::Top);
            else Ads::HideBanner();
            frames(2);
            UiSystem::instance().updateLayout();
            ASSERT_EQ(ads->bannerShown(), banner);
            const float below = banner ? rectOf("IklanBanner").y : static_cast<float>(s.h);
            const UiRect top = rectOf("PanelTopMenu");
            EXPECT_NEAR(top.x, 0.f, 0.5f);
            EXPECT_NEAR(top.width, static_cast<float>(s.w), 0.5f);
            EXPECT_NEAR(top.yMax(), below, 0.5f) << "the top bar " << str(top);
            // What hangs from the top of the HUD comes down with it.
            for (const char* hanging : {"TombolMap", "TombolKamera", "TombolMenu", "Minimap", "TombolBantuan"})
                EXPECT_LE(rectOf(hanging).yMax(), below + 0.5f) << hanging;
        }
        ads->hideBanner();
    }
    Ads::setBackend(nullptr);
}

// The stored choice against a keyboard player who then touches the screen: shown or not
// at the start, after a few seconds of arrow keys, and after a tap.
TEST_F(HudLayout, TouchControlsHideForTheKeyboardAndComeBackOnATouch) {
    struct Case {
        const char* stored;
        bool atStart, afterKeys, afterTouch;
    };
    const Case cases[] = {
        {"", true, false, true},           // the default: they follow the player's hands
        {"Otomatis", true, false, true},
        {"Tampil", true, true, true},      // held shown
        {"Sembunyi", false, false, false}, // held hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "'");
        Engine::instance().reset();
        content::registerScenes();
        Keuangan::LoadCurrency();  // a fresh store's set-up first, which clears every key
        if (*c.stored) PersistentStore::SetString(Keys::KontrolLayar, c.stored);
        GameManager* gm = start({1280, 720});
        ASSERT_NE(gm, nullptr);
        frames(3);
        // Found through shown parents: a hidden object is not found by name.
        Transform* dash = &GameObject::Find("Dasbor")->transform();
        GameObject* touch = &gm->KontrolSetirKiri->transform().parent()->gameObject();
        GameObject* dashButtons = dash->Find("TombolDasbor") ? &dash->Find("TombolDasbor")->gameObject() : nullptr;
        ASSERT_TRUE(touch->name() == "KontrolSentuh" && dashButtons);
        auto shown = [&] { return touch->activeInHierarchy(); };
        auto dashOpen = [&] { return dashButtons->activeInHierarchy(); };
        EXPECT_EQ(shown(), c.atStart);
        EXPECT_EQ(dashOpen(), c.atStart);

        // Steering with the arrow key turns the on-screen wheel's picture too, while the
        // wheel itself reports no finger's turn.
        ScriptedInput::pressKey("right");
        advance(0.5f);
        if (shown()) {
            auto* wheel = gm->KontrolSetirKiri->GetComponent<Setir>();
            EXPECT_EQ(wheel->GetInput(), 0.f);
            EXPECT_GT(wheel->shownAngle, wheel->maxAngle * 0.5f);
            EXPECT_NEAR(Mathf::DeltaAngle(GameObject::Find("Setir")->transform().eulerAngles().z, -wheel->shownAngle), 0.f, 0.01f);
        }
        ScriptedInput::releaseKey("right");
        advance(1.f);
        EXPECT_EQ(shown(), c.atStart) << "hidden at once, not a few seconds later";
        advance(3.f);
        EXPECT_EQ(shown(), c.afterKeys);
        EXPECT_EQ(dashOpen(), c.afterKeys);
        EXPECT_NEAR(dash->gameObject().GetComponent<RectTransform>()->sizeDelta.get().x, c.afterKeys ? 560.f : 520.f, 0.5f);

        ScriptedInput::tap({640.f, 400.f});
        frames(3);
        EXPECT_EQ(shown(), c.afterTouch);
        EXPECT_EQ(dashOpen(), c.afterTouch);
        // A touch player can still fold the dashboard to its gauge by hand, and open it.
        if (c.afterTouch) {
            GameObject* fold = GameObject::Find("TombolLipatDasbor");
            ASSERT_NE(fold, nullptr);
            ScriptedInput::tap(fold->GetComponent<RectTransform>()->screenCenter());
            frames(3);
            EXPECT_FALSE(dashOpen());
            EXPECT_TRUE(shown());
            ScriptedInput::tap(fold->GetComponent<RectTransform>()->screenCenter());
            frames(3);
            EXPECT_TRUE(dashOpen());
        }
    }
}

// The chase view, once the bus stands on its road: every corner of the bus's box shows
// between the dashboard's top and the top bar.
TEST_F(HudLayout, TheChaseViewShowsTheWholeBusAboveTheDashboard) {
    for (const Size& s : {Size{1280, 720}, Size{2400, 1080}, Size{800, 600}}) {
        SCOPED_TRACE(name(s));
        Engine::instance().reset();
        content::registerScenes();
        GameManager* gm = start(s);
        ASSERT_NE(gm, nullptr);
        advance(5.5f, 1.f / 20.f);
        ASSERT_TRUE(gm->player);
        ASSERT_EQ(rig()->mode, ModeEnum::Follow);
        UiSystem::instance().updateLayout();
        Bounds box;
        bool first = true;
        for (Renderer* r : gm->player->GetComponentsInChildren<Renderer>()) {
            if (first) box = r->bounds();
            else box.Encapsulate(r->bounds());
            first = false;
        }
        ASSERT_FALSE(first);
        const float dashTop = rectOf("Dasbor").yMax(), barBottom = rectOf("PanelTopMenu").y;
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner{k & 1 ? box.max().x : box.min().x, k & 2 ? box.max().y : box.min().y,
                                 k & 4 ? box.max().z : box.min().z};
            const Vector3 p = Camera::main()->WorldToScreenPoint(corner);
            EXPECT_GT(p.y, dashTop) << "a corner of the bus behind the dashboard";
            EXPECT_LT(p.y, barBottom) << "a corner of the bus behind the top bar";
        }
    }
}

}  // namespace
