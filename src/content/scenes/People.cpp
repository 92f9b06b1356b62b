/*
 * Builds people out of boxes, cylinders and spheres, and the clips that make them stand, walk,
 * run, sit and pedal. buildPerson draws its choices from a seeded generator, hangs a chain of
 * joints under a body scaled to the figure's height, and fixes the visible parts to those joints.
 * The clips reach the joints by their path of names below the figure's root, so a joint renamed in
 * buildPerson must be renamed in the paths too. Lengths inside the figure are shares of its
 * height, and angles are in degrees. Both controllers are made on first use and then shared;
 * riderStates turns the same joints as personStates.
 */
#include "content/scenes/People.h"

#include "content/scenes/Looks.h"
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"

#include <array>
#include <string>

namespace lj::content {

namespace {

// The look of one figure follows from its seed alone, so a stop looks the same each visit.
class Dice {
public:
    // The multiply and add spread neighbouring seeds apart and start seed 0 at 0x9e3779b9. The
    // xorshift steps in next() need a non-zero state, since zero would only give zero again.
    explicit Dice(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // The upper end is left out: Range(0, 10) gives 0 to 9. An empty range returns `lo` without
    // drawing, so it does not advance the sequence.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo)); }
    // Both ends can come up here, unlike the whole-number form: the remainder runs from 0 to 9999
    // and is divided by 9999.
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 10000u) / 9999.f; }

private:
    uint32_t s_;
};

// An entry's index is drawn against the table's size and also becomes part of its material's name.
// Adding or removing entries therefore changes which colours existing seeds get.
const std::array<Color, 5> kSkins = {Color(0.55f, 0.38f, 0.26f), Color(0.72f, 0.53f, 0.38f), Color(0.45f, 0.3f, 0.2f),
                                     Color(0.8f, 0.62f, 0.46f), Color(0.36f, 0.24f, 0.16f)};
const std::array<Color, 8> kShirts = {Color(0.85f, 0.2f, 0.2f),  Color(0.2f, 0.45f, 0.8f),  Color(0.95f, 0.85f, 0.3f),
                                      Color(0.25f, 0.6f, 0.35f), Color(0.95f, 0.95f, 0.92f), Color(0.55f, 0.3f, 0.6f),
                                      Color(0.9f, 0.55f, 0.2f),  Color(0.3f, 0.3f, 0.35f)};
const std::array<Color, 5> kLegs = {Color(0.15f, 0.18f, 0.3f), Color(0.35f, 0.28f, 0.2f), Color(0.1f, 0.1f, 0.12f),
                                    Color(0.45f, 0.2f, 0.15f), Color(0.5f, 0.5f, 0.55f)};
const std::array<Color, 4> kScarves = {Color(0.1f, 0.45f, 0.45f), Color(0.9f, 0.9f, 0.85f), Color(0.6f, 0.15f, 0.3f),
                                       Color(0.15f, 0.15f, 0.2f)};

// The scale goes on the visible part itself, so nothing should hang below a limb: a child would be
// stretched along with it.
GameObject& limb(Transform& parent, const char* name, const std::shared_ptr<Mesh>& mesh, const Vector3& at,
                 const Vector3& size, const std::shared_ptr<Material>& m) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    g.transform().setLocalScale(size);
    g.AddComponent<MeshFilter>().sharedMesh = mesh;
    auto& r = g.AddComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    return g;
}

// A pivot with no mesh and no scale, so that parts and further joints below it keep their
// proportions when a clip turns it.
GameObject& joint(Transform& parent, const char* name, const Vector3& at) {
    GameObject& g = GameObject::Create(name, &parent);
    g.transform().setLocalPosition(at);
    return g;
}

// Joint heights of a figure one unit tall: the hips stand at half its height.
constexpr float kHips = 0.5f;
// Seated, the hips rest on a bus seat's cushion (about half a metre up for a grown-up).
constexpr float kSeatedHips = 0.3f;

// paint() caches by name alone, so figures with the same kind and index share one material. The
// first colour given for a name stays; a kind must keep to a single table.
std::shared_ptr<Material> colour(const char* kind, int i, const Color& c) {
    return paint(std::string(kind) + " " + std::to_string(i), c, 0.15f);
}

// A looping clip swinging arms and legs: `legs` and `arms` degrees each way, one stride
// in `period` seconds; `lean` tips the body forward.
std::shared_ptr<AnimationClip> stride(const char* name, float legs, float arms, float period, float lean) {
    auto c = std::make_shared<AnimationClip>(name);
    c->loop = true;
    auto swing = [&](const char* path, float amp, float phase) {
        AnimationCurve k;
        k.mode = AnimationCurve::Mode::Smooth;
        // Five keys a quarter period apart, the last equal to the first so that the loop closes
        // without a jump. For the walk (24 degrees, 1.1 s) the left thigh goes 24, 0, -24, 0, 24.
        for (int i = 0; i <= 4; ++i) {
            const float t = period * static_cast<float>(i) / 4.f;
            const float v = i % 2 == 1 ? 0.f : (i % 4 == 0 ? amp : -amp) * phase;
            k.keys.push_back({t, v});
        }
        c->SetCurve(path, AnimProperty::RotationX, k);
    };
    swing("Tubuh/Pinggul/PahaKiri", legs, 1.f);
    swing("Tubuh/Pinggul/PahaKanan", legs, -1.f);
    // Each arm swings against the leg on its own side, as in a natural gait.
    swing("Tubuh/Pinggul/Badan/LenganKiri", arms, -1.f);
    swing("Tubuh/Pinggul/Badan/LenganKanan", arms, 1.f);
    c->SetCurve("Tubuh/Pinggul", AnimProperty::PositionY, AnimationCurve::Constant(kHips));
    c->SetCurve("Tubuh/Pinggul/Badan", AnimProperty::RotationX, AnimationCurve::Constant(lean));
    // The knees keep a fixed bend of half the leg swing: 12 degrees walking, 21 running.
    c->SetCurve("Tubuh/Pinggul/PahaKiri/Betis", AnimProperty::RotationX, AnimationCurve::Constant(legs * 0.5f));
    c->SetCurve("Tubuh/Pinggul/PahaKanan/Betis", AnimProperty::RotationX, AnimationCurve::Constant(legs * 0.5f));
    return c;
}

// `hipDrop` is the hips' height itself, not a distance to lower them: 0.5 standing, 0.3 seated.
std::shared_ptr<AnimationClip> pose(const char* name, float hipDrop, float thighs, float shins, float arms) {
    auto c = std::make_shared<AnimationClip>(name);
    c->loop = true;
    // The curves are all constant and describe no motion, so the clip is given a length of its
    // own.
    c->lengthOverride = 1.f;
    c->SetCurve("Tubuh/Pinggul", AnimProperty::PositionY, AnimationCurve::Constant(hipDrop));
    for (const char* p : {"Tubuh/Pinggul/PahaKiri", "Tubuh/Pinggul/PahaKanan"})
        c->SetCurve(p, AnimProperty::RotationX, AnimationCurve::Constant(thighs));
    for (const char* p : {"Tubuh/Pinggul/PahaKiri/Betis", "Tubuh/Pinggul/PahaKanan/Betis"})
        c->SetCurve(p, AnimProperty::RotationX, AnimationCurve::Constant(shins));
    for (const char* p : {"Tubuh/Pinggul/Badan/LenganKiri", "Tubuh/Pinggul/Badan/LenganKanan"})
        c->SetCurve(p, AnimProperty::RotationX, AnimationCurve::Constant(arms));
    // Set even though it is zero: each clip here drives the same eight channels, so the lean of a
    // run is not left over when a figure stops.
    c->SetCurve("Tubuh/Pinggul/Badan", AnimProperty::RotationX, AnimationCurve::Constant(0.f));
    return c;
}

// Seated on a saddle and pedalling: each thigh swings about `thigh` and each shin about
// `shin`, the two legs half a turn apart, one turn in `period` seconds (a still pose when
// `amp` is 0); the arms reach forward to the bars and the body leans over them.
std::shared_ptr<AnimationClip> pedal(const char* name, float amp, float period) {
    auto c = std::make_shared<AnimationClip>(name);
    c->loop = true;
    c->lengthOverride = period;
    constexpr float thigh = -60.f, shin = 65.f;
    auto turn = [&](const char* path, float base, float a, float phase) {
        AnimationCurve k;
        k.mode = AnimationCurve::Mode::Smooth;
        for (int i = 0; i <= 4; ++i) {
            const float t = period * static_cast<float>(i) / 4.f;
            // The same five-key swing as in stride(), here added to a base angle. With `amp` 25
            // the left thigh runs from -35 through -60 to -85 and back.
            const float v = i % 2 == 1 ? 0.f : (i % 4 == 0 ? a : -a) * phase;
            k.keys.push_back({t, base + v});
        }
        c->SetCurve(path, AnimProperty::RotationX, k);
    };
    turn("Tubuh/Pinggul/PahaKiri", thigh, amp, 1.f);
    turn("Tubuh/Pinggul/PahaKanan", thigh, amp, -1.f);
    // Each shin moves opposite to its thigh by the same amount, so the two angles add up to 5
    // degrees at every key (-35 + 40, -85 + 90). The lower leg stays nearly upright while the foot
    // rises and falls.
    turn("Tubuh/Pinggul/PahaKiri/Betis", shin, amp, -1.f);
    turn("Tubuh/Pinggul/PahaKanan/Betis", shin, amp, 1.f);
    for (const char* p : {"Tubuh/Pinggul/Badan/LenganKiri", "Tubuh/Pinggul/Badan/LenganKanan"})
        c->SetCurve(p, AnimProperty::RotationX, AnimationCurve::Constant(-55.f));
    c->SetCurve("Tubuh/Pinggul", AnimProperty::PositionY, AnimationCurve::Constant(kHips));
    c->SetCurve("Tubuh/Pinggul/Badan", AnimProperty::RotationX, AnimationCurve::Constant(18.f));
    return c;
}

}  // namespace

// One controller for all riders, so a change to it reaches each figure that uses it. Its default
// is the still pose, pedalling with no swing.
const std::shared_ptr<AnimatorController>& riderStates() {
    static const std::shared_ptr<AnimatorController> states = [] {
        auto c = std::make_shared<AnimatorController>("Pengendara");
        c->AddState("Take 001", pedal("Take 001", 25.f, 1.2f));
        c->AddState("idle1", pedal("idle1", 0.f, 1.f));
        c->AddState("run", pedal("run", 30.f, 0.6f));
        c->defaultState = "idle1";
        return c;
    }();
    return states;
}

const std::shared_ptr<AnimatorController>& personStates() {
    static const std::shared_ptr<AnimatorController> states = [] {
        auto c = std::make_shared<AnimatorController>("Orang");
        // Sitting drops the hips to a seat's height, the thighs forward and the shins down.
        c->AddState("idle", pose("idle", kHips, 0.f, 0.f, 4.f));
        c->AddState("idle1", pose("idle1", kHips, 0.f, 0.f, 4.f));
        c->AddState("walk", stride("walk", 24.f, 20.f, 1.1f, 3.f));
        c->AddState("run", stride("run", 42.f, 38.f, 0.6f, 12.f));
        // The shin's angle adds to the thigh's, so 85 cancels -85 and the lower legs hang straight
        // down.
        c->AddState("sit", pose("sit", kSeatedHips, -85.f, 85.f, -20.f));
        c->defaultState = "idle";
        return c;
    }();
    return states;
}

// The order of the draws is part of a figure's look: a draw added, removed or moved changes what
// follows it for the same seed.
GameObject& buildPerson(Transform* parent, uint32_t seed) {
    Dice rnd(seed);
    const int kind = rnd.Range(0, 10);  // 0-3 men, 4-7 women, 8-9 children
    const bool child = kind >= 8, woman = kind >= 4 && kind < 8;
    // Only one branch draws, so children and adults both use up one number here. Women come out
    // between 1.48 and 1.71.
    const float height = child ? rnd.Range(1.0f, 1.3f) : rnd.Range(1.55f, 1.78f) - (woman ? 0.07f : 0.f);

    GameObject& root = GameObject::Create(child ? "Anak" : woman ? "Perempuan" : "Lelaki", parent);
    // The joints are laid out for a figure one unit tall; this scales it to its height.
    GameObject& figure = GameObject::Create("Tubuh", &root.transform());
    // Hips at 0.5 on a figure scaled to 1.6 stand 0.8 above the root; the clips' hip heights are
    // scaled the same way.
    figure.transform().setLocalScale({height, height, height});
    const int skinI = rnd.Range(0, static_cast<int>(kSkins.size()));
    const auto skin = colour("Kulit", skinI, kSkins[static_cast<size_t>(skinI)]);
    const int shirtI = rnd.Range(0, static_cast<int>(kShirts.size()));
    const auto shirt = colour("Baju", shirtI, kShirts[static_cast<size_t>(shirtI)]);
    const int legI = rnd.Range(0, static_cast<int>(kLegs.size()));
    const auto legs = colour("Celana", legI, kLegs[static_cast<size_t>(legI)]);
    const auto dark = paint("Rambut", Color(0.06f, 0.05f, 0.05f), 0.2f);

    GameObject& hips = joint(figure.transform(), "Pinggul", {0.f, kHips, 0.f});
    // The trunk has its own joint at the hips' position, so it can lean without tilting the
    // thighs, which hang from the hips directly.
    GameObject& body = joint(hips.transform(), "Badan", {0.f, 0.f, 0.f});
    const float broad = child ? 0.24f : woman ? 0.22f : 0.26f;
    limb(body.transform(), "Dada", unitBox(), {0.f, 0.19f, 0.f}, {broad, 0.38f, 0.14f}, shirt);
    limb(body.transform(), "Leher", unitCylinder(), {0.f, 0.39f, 0.f}, {0.06f, 0.03f, 0.06f}, skin);
    // Children get a larger head for their height. The 0.55 below lifts the centre by just over
    // half the head, so its underside clears the neck at either size.
    const float head = child ? 0.2f : 0.15f;
    limb(body.transform(), "Kepala", unitSphere(), {0.f, 0.41f + head * 0.55f, 0.01f}, {head * 0.85f, head, head * 0.9f}, skin);
    if (woman && rnd.Range(0, 2) == 0) {
        // A headscarf over the hair and the shoulders.
        const int sI = rnd.Range(0, static_cast<int>(kScarves.size()));
        const auto scarf = colour("Jilbab", sI, kScarves[static_cast<size_t>(sI)]);
        // Larger than the head but set further back, so the face shows: the head's front reaches
        // 0.0775, the scarf's 0.065.
        limb(body.transform(), "Jilbab", unitSphere(), {0.f, 0.42f + head * 0.55f, -0.01f}, {head * 0.95f, head * 1.08f, head}, scarf);
        limb(body.transform(), "Jilbab bahu", unitBox(), {0.f, 0.36f, 0.f}, {broad + 0.03f, 0.08f, 0.16f}, scarf);
    } else {
        limb(body.transform(), "Rambut", unitSphere(), {0.f, 0.43f + head * 0.7f, -0.01f}, {head * 0.88f, head * 0.6f, head * 0.92f}, dark);
    }
    for (int side = -1; side <= 1; side += 2) {
        const bool left = side < 0;
        const float sx = static_cast<float>(side);
        GameObject& arm = joint(body.transform(), left ? "LenganKiri" : "LenganKanan", {sx * (broad * 0.5f + 0.035f), 0.36f, 0.f});
        // Boxes are centred on their position, so an offset of half the length puts the top at the
        // joint and the part swings from its end.
        limb(arm.transform(), "Lengan", unitBox(), {0.f, -0.12f, 0.f}, {0.06f, 0.24f, 0.07f}, shirt);
        limb(arm.transform(), "Tangan", unitBox(), {0.f, -0.3f, 0.f}, {0.05f, 0.12f, 0.06f}, skin);
        GameObject& thigh = joint(hips.transform(), left ? "PahaKiri" : "PahaKanan", {sx * 0.065f, 0.f, 0.f});
        limb(thigh.transform(), "Paha", unitBox(), {0.f, -0.12f, 0.f}, {0.09f, 0.25f, 0.1f}, legs);
        GameObject& shin = joint(thigh.transform(), "Betis", {0.f, -0.24f, 0.f});
        limb(shin.transform(), "Kaki", unitBox(), {0.f, -0.12f, 0.f}, {0.08f, 0.24f, 0.09f}, legs);
        // The sole ends 0.495 below the hips, which stand at 0.5, so the root's origin lies at
        // ground level.
        limb(shin.transform(), "Sandal", unitBox(), {0.f, -0.245f, 0.03f}, {0.08f, 0.02f, 0.14f}, dark);
    }
    // Follows from `kind` (5 and 7) without a draw. It hangs from the hips, so it stays put while
    // the thighs swing.
    if (woman && kind % 2) {
        // A sarong over the hips and thighs.
        limb(hips.transform(), "Sarung", unitBox(), {0.f, -0.08f, 0.f}, {broad + 0.03f, 0.2f, 0.16f}, shirt);
    }
    // One figure in three carries something, split evenly by two more draws between the colours
    // and between backpack and shoulder bag.
    if (rnd.Range(0, 3) == 0) {
        // A bag on the shoulder or a backpack.
        const bool brown = rnd.Range(0, 2) == 0;
        const auto bag = paint(brown ? "Tas coklat" : "Tas biru", brown ? Color(0.4f, 0.25f, 0.12f) : Color(0.15f, 0.2f, 0.35f), 0.2f);
        if (rnd.Range(0, 2))
            limb(body.transform(), "Ransel", unitBox(), {0.f, 0.2f, -0.12f}, {0.2f, 0.26f, 0.09f}, bag);
        else
            limb(body.transform(), "Tas", unitBox(), {-(broad * 0.5f + 0.08f), 0.04f, 0.04f}, {0.05f, 0.16f, 0.18f}, bag);
    }
    // The Animator belongs on the root because the clips' paths begin at its child "Tubuh".
    auto& anim = root.AddComponent<Animator>();
    anim.runtimeAnimatorController = personStates();
    return root;
}

}  // namespace lj::content
