// The trip's buttons for stops, cargo, ferries and teleports, the passenger count, and
// the shop panel that a paid teleport opens when the balance is short.
#include "content/scenes/Hud.h"
#include "content/scenes/RouteLife.h"
#include "platform/core/Core.h"
#include "trip/GameManager.h"
#include "trip/PenumpangCount.h"

namespace lj::content {

namespace {
Image& image(GameObject& g, const SpriteRef& s, const Color& c) {
    auto& i = g.AddComponent<Image>();
    i.sprite = s;
    i.color = c;
    return i;
}
}  // namespace

void buildRouteButtons(GameManager& gm, Transform* hud, Transform* topBar) {
    GameManager* g = &gm;
    const Color act(0.95f, 0.55f, 0.1f, 0.95f), go(0.1f, 0.6f, 0.25f, 0.95f), tp(0.45f, 0.25f, 0.65f, 0.92f);
    // The stand-still actions: in the middle of the road's view, above the dashboard.
    auto action = [&](const char* name, const char* text, float y, const Color& c, std::function<void()> f) -> GameObject& {
        GameObject& b = button(name, hud, text, {0.5f, 0.5f}, {260.f, 60.f}, {0.f, y}, c, std::move(f));
        b.SetActive(false);
        return b;
    };
    gm.ButtonBukaPintu = action("TombolNaik", "NAIKKAN PENUMPANG", -10.f, act, [g] { g->AngkutPenumpang(); });
    gm.ButtonPickup = action("TombolBarang", "AMBIL BARANG", -80.f, act, [g] { g->PickupBarang(); });
    gm.ButtonPintuKapal = action("TombolPintuKapal", "BUKA PINTU KAPAL", -10.f, act, [g] { g->TombolPintuKapal(); });
    gm.ButtonKapal = action("TombolKapal", "KAPAL JALAN", -80.f, go, [g] { g->TombolKapalMaju(); });

    // A row under the top bar's middle, clear of the mirrors and the minimap: the count of
    // passengers on board, then the teleports, paid or for a video.
    const float rowY = -(topBar->gameObject().GetComponent<RectTransform>()->sizeDelta.get().y + 30.f);
    Text& count = label("JumlahPenumpang", hud, "Penumpang 0", 22, Color(0.85f, 0.95f, 1.f));
    count.GetComponent<RectTransform>()->Anchor({0.5f, 1.f}, {170.f, 44.f}, {-215.f, rowY});
    count.raycastTarget = false;
    button("TombolTeleport", hud, "TELEPORT 200", {0.5f, 1.f}, {180.f, 44.f}, {-15.f, rowY}, tp, [g] { g->teleportPlayerPay(); });
    button("TombolTeleportIklan", hud, "TELEPORT (IKLAN)", {0.5f, 1.f}, {200.f, 44.f}, {185.f, rowY}, tp,
           [g] { g->teleportPlayer(); });
    count.gameObject().AddComponent<PenumpangCount>().label = count;

    // The shop: the balance is too low for a paid teleport.
    GameObject& shop = CreateWidget("PanelShop", hud);
    shop.GetComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {560.f, 260.f});
    image(shop, roundedSprite(), Color(0.12f, 0.12f, 0.2f, 0.95f)).type = ImageType::Sliced;
    label("Judul", &shop.transform(), "Uang Tidak Cukup", 34, Color::white(), TextAnchor::UpperCenter)
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 1.f}, {520.f, 60.f}, {0.f, -24.f});
    label("Pesan", &shop.transform(), "Teleport butuh 200. Tonton video untuk teleport gratis.", 20, Color::white())
        .GetComponent<RectTransform>()
        ->Anchor({0.5f, 0.5f}, {520.f, 60.f}, {0.f, 4.f});
    GameObject* shopObj = &shop;
    button("TombolTutupShop", &shop.transform(), "TUTUP", {0.5f, 0.f}, {160.f, 52.f}, {-100.f, 24.f}, Color(0.75f, 0.12f, 0.1f, 0.9f),
           [shopObj] { shopObj->SetActive(false); });
    button("TombolIklanShop", &shop.transform(), "TONTON VIDEO", {0.5f, 0.f}, {200.f, 52.f}, {100.f, 24.f}, tp, [g, shopObj] {
        shopObj->SetActive(false);
        g->teleportPlayer();
    });
    shop.SetActive(false);
    gm.Shop = shop;
}

}  // namespace lj::content
