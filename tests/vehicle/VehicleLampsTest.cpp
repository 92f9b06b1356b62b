// The vehicle's lamp rules by themselves: what each lamp falls back to when its button or
// the handbrake lets go, with and without the head lamps, and the program-wide head-lamp
// flag that an engine reset clears.
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "vehicle/VehicleLamps.h"
#include "vehicle/VehicleManager.h"

namespace lj::test {
namespace {

class VehicleLampsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto lamp = [this](const char* name) -> Renderer* {
            auto& r = GameObject::Create(name).AddComponent<MeshRenderer>();
            r.setSharedMaterial(mati);
            return &r;
        };
        lamps.LampuMati = mati;
        lamps.LampuKuning = kuning;
        lamps.LampuPutih = putih;
        lamps.LampuMerah = merah;
        lamps.LampuDepan = lamp("LampuDepan");
        lamps.LampuBelakang = lamp("LampuBelakang");
        lamps.LampuBelakangG = lamp("LampuBelakangG");
        lamps.LampuRetingKiri = lamp("LampuRetingKiri");
        lamps.LampuRetingKiriG = lamp("LampuRetingKiriG");
        lamps.LampuRetingKanan = lamp("LampuRetingKanan");
        lamps.LampuRetingKananG = lamp("LampuRetingKananG");
        lamps.LampuNyalaBelakang = &GameObject::Create("LampuNyalaBelakang");
        lamps.Reting = &GameObject::Create("Reting");
    }
    static Material* look(const Ref<Renderer>& r) { return r->sharedMaterial().get(); }

    std::shared_ptr<Material> mati = std::make_shared<Material>("Standard", "LampuMati");
    std::shared_ptr<Material> kuning = std::make_shared<Material>("Standard", "LampuKuning");
    std::shared_ptr<Material> putih = std::make_shared<Material>("Standard", "LampuPutih");
    std::shared_ptr<Material> merah = std::make_shared<Material>("Standard", "LampuMerah");
    VehicleLamps lamps;
};

TEST_F(VehicleLampsTest, ReleasedLampsFallBackToWhatTheHeadLampsShow) {
    struct Case {
        const char* rule;
        void (VehicleLamps::*set)(bool);
        Ref<Renderer> VehicleLamps::*body;
        Material* whileOn;
        Material* releasedWithHeadLamps;
    };
    const Case cases[] = {
        {"high beam", &VehicleLamps::HighBeam, &VehicleLamps::LampuDepan, putih.get(), putih.get()},
        {"brake", &VehicleLamps::BrakeLamps, &VehicleLamps::LampuBelakangG, merah.get(), merah.get()},
        {"reversing", &VehicleLamps::ReverseLamp, &VehicleLamps::LampuBelakang, putih.get(), merah.get()},
    };
    for (const Case& c : cases)
        for (bool headLamps : {false, true}) {
            lamps.HeadLamps(headLamps);
            (lamps.*c.set)(true);
            EXPECT_EQ(look(lamps.*c.body), c.whileOn) << c.rule << ", head lamps " << headLamps;
            (lamps.*c.set)(false);
            EXPECT_EQ(look(lamps.*c.body), headLamps ? c.releasedWithHeadLamps : mati.get())
                << c.rule << " released, head lamps " << headLamps;
            // The rear light stays lit with the tail lights only.
            EXPECT_EQ(lamps.LampuNyalaBelakang->activeSelf(), headLamps) << c.rule << ", head lamps " << headLamps;
        }
}

TEST_F(VehicleLampsTest, IndicatorLightFollowsEitherSide) {
    for (auto [left, right] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
        lamps.Indicators(left, right);
        EXPECT_EQ(look(lamps.LampuRetingKiriG), left ? kuning.get() : mati.get());
        EXPECT_EQ(look(lamps.LampuRetingKanan), right ? kuning.get() : mati.get());
        EXPECT_EQ(lamps.Reting->activeSelf(), left || right) << left << right;
    }
}

// The flag is the program's, not the vehicle's: a vehicle made later, and every trip
// controller, see it, until the engine is reset.
TEST_F(VehicleLampsTest, HeadLampFlagIsSharedUntilTheEngineResets) {
    lamps.HeadLamps(true);
    auto& vm = GameObject::Create("Bus").AddComponent<VehicleManager>();
    EXPECT_TRUE(vm.LampuOn);
    Engine::instance().reset();
    EXPECT_FALSE(VehicleLamps::LampuOn);
}

}  // namespace
}  // namespace lj::test
