/*
 * Asks the store for its save problem every frame and shows a panel while there is one, for
 * kShowSeconds at most. install builds the canvas, panel and text once and hands the last two to
 * the watcher, which does the rest.
 */
#include "app/SaveNotice.h"

#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"

#include <string>

namespace lj::app {

namespace {

class SaveNoticeWatcher : public Behaviour {
public:
    Ref<GameObject> panel;
    Ref<Text> text;
    unsigned callbacks() const override { return kUpdate; }

    void Update() override {
        const std::string problem = PersistentStore::saveProblem();
        const bool failing = !problem.empty();
        // Only the change from fine to failing restarts the time. A problem that lasts is shown
        // for 6 seconds and then stays hidden until saving has worked and failed again.
        if (failing && !wasFailing_) shownFor_ = 0.f;  // a new trouble: say it again
        wasFailing_ = failing;
        const bool show = failing && shownFor_ < SaveNotice::kShowSeconds;
        if (show) {
            // Unscaled time, so the notice also runs out while the game's time is stopped.
            shownFor_ += Time::unscaledDeltaTime();
            if (Text* t = text.get())
                t->text = problem.find("another copy") != std::string::npos
                              ? "Progres tidak tersimpan: game ini sedang terbuka di jendela lain"
                              : "Progres tidak tersimpan: penyimpanan gagal (disk penuh?)";
        }
        if (GameObject* p = panel.get(); p && p->activeSelf() != show) p->SetActive(show);
    }

private:
    bool wasFailing_ = false;
    float shownFor_ = SaveNotice::kShowSeconds;
};

}  // namespace

void SaveNotice::install() {
    GameObject& root = GameObject::Create("CatatanSimpanKanvas");
    SceneManager::DontDestroyOnLoad(root);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 1100;  // over the scenes' panels and the house ads

    GameObject& p = CreateWidget(kObjectName, &root.transform());
    p.GetComponent<RectTransform>()->Anchor({0.5f, 0.f}, {720.f, 64.f}, {0.f, 110.f});
    Image& bg = p.AddComponent<Image>();
    bg.color = Color(0.55f, 0.08f, 0.06f, 0.92f);
    // Both the background and the text are kept out of raycasts; either one left in could catch
    // taps meant for what lies below.
    bg.raycastTarget = false;
    GameObject& l = CreateWidget("Teks", &p.transform());
    l.GetComponent<RectTransform>()->Stretch();
    Text& t = l.AddComponent<Text>();
    t.fontSize = 22;
    t.color = Color::white();
    t.alignment = TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    p.SetActive(false);

    // The watcher sits on the root and not on the panel, because the panel starts inactive and
    // could not switch itself on.
    auto& w = root.AddComponent<SaveNoticeWatcher>();
    w.panel = p;
    w.text = t;
}

}  // namespace lj::app
