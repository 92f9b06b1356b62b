// Day and night as drawn by the real renderer: the same start of a trip at ten in the
// morning and at ten at night, the heads-up display hidden. The night is far darker, and
// its brightest pixels are mostly the lamps (street lamps, the bus's head lamps).
#include "common/Keys.h"
#include "content/Content.h"
#include "platform/core/Core.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/services/Ads.h"
#include "platform/store/PersistentStore.h"
#include "support/Support.h"
#include "support/TripDisplay.h"
#include "trip/GameManager.h"
#include "world/NightLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace lj;

namespace {

struct Picture {
    double meanLuma = 0.0, medianLuma = 0.0, maxLuma = 0.0;
    int bright = 0;  // pixels above 0.7
};

class DayNightPicture : public test::TripDisplayTest {
protected:
    static constexpr int kW = 320, kH = 180;
    DayNightPicture() : TripDisplayTest(kW, kH) {}
    Picture tripAt(int hour, int choice, bool lamps = true) {
        Engine::instance().reset();
        PersistentStore::SetInt(Keys::Hora, hour);
        PersistentStore::SetInt(Keys::Minuto, 0);
        PersistentStore::SetInt(Keys::DayNight, choice);
        SceneManager::LoadScene("Play");
        SceneManager::applyPending();
        Engine::instance().advance(5.f, 1.f / 20.f);  // the first chunk, then the screen clears
        if (GameObject* g = GameObject::Find("GameManager"))
            if (auto* gm = g->GetComponent<GameManager>(); gm && GameManager::LampuOn != lamps) gm->TombolLampuUtama();
        if (!lamps)
            if (GameObject* life = GameObject::Find("Kehidupan"))
                if (auto* l = life->GetComponent<LampuMalam>()) {
                    l->lampsOn = [] { return false; };
                    l->Apply(false);
                }
        for (GameObject* c : {GameObject::Find("Canvas")})
            if (c) c->SetActive(false);
        Engine::instance().advance(3.f, 1.f / 20.f);  // the light settles after the sky
        int w = 0, h = 0;
        const std::vector<uint8_t> px = RenderSystem::instance().readScreen(w, h);
        Picture p;
        std::vector<double> l;
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            const double y = (0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2]) / 255.0;
            l.push_back(y);
            p.meanLuma += y;
            if (y > 0.7) ++p.bright;
            p.maxLuma = std::max(p.maxLuma, y);
        }
        if (l.empty()) return p;
        p.meanLuma /= static_cast<double>(l.size());
        std::nth_element(l.begin(), l.begin() + static_cast<long>(l.size() / 2), l.end());
        p.medianLuma = l[l.size() / 2];
        return p;
    }
};

TEST_F(DayNightPicture, TheNightIsDarkAndItsBrightestPixelsAreTheLamps) {
    const Picture day = tripAt(10, 0);
    const Picture night = tripAt(22, 1);
    ASSERT_GT(day.meanLuma, 0.2);
    EXPECT_LT(night.meanLuma, 0.35 * day.meanLuma);
    // The lamps stand out of the dark: the night's bright pixels, far above its typical one,
    // are mostly theirs; with every lamp off fewer than half remain (stars, the moon, signs).
    const Picture dark = tripAt(22, 1, false);
    EXPECT_GT(night.maxLuma, 5.0 * night.medianLuma);
    EXPECT_GT(night.bright, 40);
    EXPECT_GT(night.bright, 2 * dark.bright);
}

}  // namespace
