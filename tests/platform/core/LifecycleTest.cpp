/*
 * Pins down the order in which the engine calls a component from creation to destruction, and what
 * handles and lookups see along the way. Recorder components append their label and the callback's
 * name to a shared journal, which tests compare with the exact sequence expected. The fixture
 * empties that journal before each test, and tests clear it again after their setup so that only
 * the step under study remains. Frames drive starting, updating and the freeing of destroyed
 * objects, while activation changes are reported at once.
 */
#include "support/Support.h"

#include <string>
#include <vector>

using namespace lj;
using lj::test::EngineTest;

namespace {

std::vector<std::string> journal;

class Recorder : public Behaviour {
public:
    std::string label = "r";
    int updates = 0;
    // Off by default, because how many fixed steps fall in a frame depends on its length and would
    // make the expected sequences vary.
    bool logFixed = false;
    // Lets a test act from inside an Update, in the middle of the engine's pass over the
    // components. It runs after the Update entry is written, so anything it causes is journalled
    // later.
    std::function<void(Recorder&)> onUpdate;
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void FixedUpdate() override {
        if (logFixed) journal.push_back(label + ".FixedUpdate");
    }
    void Update() override {
        ++updates;
        journal.push_back(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { journal.push_back(label + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
    }
    // The label is set only after AddComponent returns. Outside a batch, Awake and OnEnable have
    // run by then and are journalled under the default "r"; later callbacks use the given label.
    Recorder& make(const std::string& label, Transform* parent = nullptr) {
        auto& go = GameObject::Create(label, parent);
        auto& r = go.AddComponent<Recorder>();
        r.label = label;
        return r;
    }
};

using Strings = std::vector<std::string>;

TEST_F(LifecycleTest, CreationEnablesThenStartsBeforeTheFirstUpdate) {
    // Awake runs when the component is added, before the fields are set: the label is still the default.
    make("a").logFixed = true;
    EXPECT_EQ(journal, (Strings{"r.Awake", "r.OnEnable"}));
    journal.clear();
    frames(1, 0.02f);  // exactly one fixed step
    // Not started before the frame, so no FixedUpdate this frame.
    EXPECT_EQ(journal, (Strings{"a.Start", "a.Update", "a.LateUpdate"}));
    journal.clear();
    frames(1, 0.02f);
    EXPECT_EQ(journal, (Strings{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ABatchDefersAwakeUntilFieldsAreSet) {
    {
        // The callbacks held back by the batch run when it goes out of scope, object by object in
        // creation order, so they already see the labels.
        ConstructionBatch batch;
        make("a");
        make("b");
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal, (Strings{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAnUpdateStartNextFrame) {
    auto& a = make("a");
    frames(1);
    Recorder* spawned = nullptr;
    a.onUpdate = [&](Recorder&) {
        // The guard spawns b only once; otherwise the second frame would add another object and
        // more entries to the journal.
        if (!spawned) spawned = &make("b");
    };
    journal.clear();
    frames(1);
    EXPECT_EQ(journal, (Strings{"a.Update", "r.Awake", "r.OnEnable", "a.LateUpdate"}));
    journal.clear();
    frames(1);
    // Start for b comes before a's Update, though a is older: pending starts run ahead of the
    // frame's updates.
    EXPECT_EQ(journal, (Strings{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationStopsCallbacksAndReactivationResumesWithoutASecondStart) {
    auto& parent = make("p");
    auto& child = make("c", &parent.transform());
    frames(1);
    journal.clear();
    parent.gameObject().SetActive(false);
    EXPECT_EQ(journal, (Strings{"p.OnDisable", "c.OnDisable"}));
    // Only the state derived from the parent changes. The child's own flag stays on, which is why
    // activating the parent alone brings it back.
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_TRUE(child.gameObject().activeSelf());
    journal.clear();
    frames(3);
    EXPECT_TRUE(journal.empty());
    parent.gameObject().SetActive(true);
    frames(1);
    EXPECT_EQ(journal, (Strings{"p.OnEnable", "c.OnEnable", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, AnInactiveObjectWakesOnFirstActivation) {
    GameObject* go;
    {
        ConstructionBatch batch;
        go = &GameObject::Create("late");
        // Switched off before the component is added, so the end of the batch does not wake it.
        // Awake waits for the first activation, by which time the label is set.
        go->SetActive(false);
        go->AddComponent<Recorder>().label = "late";
    }
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (Strings{"late.Awake", "late.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
    auto& a = make("a");
    // The component was enabled on creation but no frame has run, so Start is still owed. It is
    // paid in the first frame after enabling, while OnEnable runs a second time straight away.
    a.setEnabled(false);
    journal.clear();
    frames(2);
    EXPECT_TRUE(journal.empty());
    a.setEnabled(true);
    frames(1);
    EXPECT_EQ(journal, (Strings{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredButCallbacksStopAtOnce) {
    auto& a = make("a");
    auto& b = make("b");
    frames(1);
    Ref<GameObject> refB(b.gameObject());
    Ref<Recorder> refComp(b);
    a.onUpdate = [&](Recorder&) {
        // Creation order puts a's Update ahead of b's, so b is marked before its own turn in the
        // same frame.
        if (refB) Destroy(refB.get());
    };
    journal.clear();
    frames(1);
    // b is destroyed during a's Update: it gets no Update or LateUpdate, and goes at the end of the frame.
    EXPECT_EQ(journal, (Strings{"a.Update", "a.LateUpdate", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refComp);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
}

TEST_F(LifecycleTest, HandlesReadEmptyAfterDestroyEvenWhenTheSlotIsReused) {
    auto& go = GameObject::Create("x");
    Ref<GameObject> r(go);
    EXPECT_TRUE(r);
    Destroy(&go);
    EXPECT_TRUE(r);  // still there until the end of the frame
    EXPECT_TRUE(r->destroyed());
    frames(1);
    EXPECT_FALSE(r);
    // Even if y takes over x's slot, the old handle must not start pointing at y.
    auto& other = GameObject::Create("y");  // likely reuses the slot
    EXPECT_FALSE(r);
    EXPECT_TRUE(Ref<GameObject>(other));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndDelayedDestroyWaits) {
    auto& p = make("p");
    auto& c = make("c", &p.transform());
    Ref<GameObject> child(c.gameObject());
    // The handle watches the child while only the parent is destroyed. At 0.4 the delay of 0.5 has
    // not run out; at 0.6 it has, and the child is gone with its parent.
    Destroy(&p.gameObject(), 0.5f);
    advance(0.4f);
    EXPECT_TRUE(child);
    advance(0.2f);
    EXPECT_FALSE(child);
}

TEST_F(LifecycleTest, FindByNameAndTagSkipInactiveAndDestroyed) {
    auto& a = GameObject::Create("Bus");
    a.setTag("Player");
    auto& b = GameObject::Create("Car1");
    b.setTag("Car");
    auto& c = GameObject::Create("Car2");
    c.setTag("Car");
    EXPECT_EQ(GameObject::FindWithTag("Player"), &a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car").size(), 2u);
    c.SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Car").size(), 1u);
    EXPECT_EQ(GameObject::Find("Car2"), nullptr);
    Destroy(&a);
    // No frame has run since Destroy, so the object still exists; lookups pass over it as soon as
    // it is marked.
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    b.setTag("Untagged");
    // Car2 is inactive and Car1 has just lost the tag, so nothing is left to find.
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Car").empty());
}

TEST_F(LifecycleTest, PrefabsAreBuiltPlacedAndThenWoken) {
    // The builder sets the label after adding the component, yet Awake sees "bus", because
    // instantiating holds the callbacks back until the object is built.
    Prefab bus{"Bus", [](Transform* parent) -> GameObject& {
                   auto& root = GameObject::Create("Bus", parent);
                   root.setTag("Player");
                   auto& r = root.AddComponent<Recorder>();
                   r.label = "bus";
                   auto& wheel = GameObject::Create("Wheel", &root.transform());
                   wheel.transform().setLocalPosition({1, 0, 2});
                   return root;
               }};
    GameObject* go = Instantiate(bus, {10, 0, 0}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(journal, (Strings{"bus.Awake", "bus.OnEnable"}));
    Vector3 wheel = go->transform().GetChild(0)->position();
    // The quarter turn about Y takes the local offset (1, 0, 2) to (2, 0, -1); adding the root's
    // (10, 0, 0) gives (12, 0, -1).
    EXPECT_NEAR(wheel.x, 12.f, 1e-4f);  // local forward (+Z) is world right after the turn
    EXPECT_NEAR(wheel.z, -1.f, 1e-4f);
    // A prefab with no builder yields null instead of an empty object.
    EXPECT_EQ(Instantiate(Prefab{}, {0, 0, 0}, {}), nullptr);
}

TEST_F(LifecycleTest, ComponentLookupsWalkTheHierarchy) {
    auto& p = make("p");
    auto& c = make("c", &p.transform());
    auto& g = make("g", &c.transform());
    EXPECT_EQ(g.GetComponentInParent<Recorder>(), &g);
    EXPECT_EQ(c.gameObject().transform().parent()->gameObject().GetComponent<Recorder>(), &p);
    auto all = p.gameObject().GetComponentsInChildren<Recorder>();
    ASSERT_EQ(all.size(), 3u);
    // Parents come before their children, so the grandchild is last.
    EXPECT_EQ(all[2], &g);
    c.gameObject().SetActive(false);
    // Switching c off hides g beneath it too, leaving only p; passing true counts inactive objects
    // as well.
    EXPECT_EQ(p.gameObject().GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(p.gameObject().GetComponentsInChildren<Recorder>(true).size(), 3u);
}

}  // namespace
