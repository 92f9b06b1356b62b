// Each vehicle of the catalogue is a template that instantiates with every part the game
// reaches for, stands still on a flat road, and rolls its wheels when driven.
#include "content/scenes/Looks.h"
#include "content/scenes/Vehicles.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "support/Support.h"
#include "trip/SpawnManager.h"
#include "common/Keys.h"
#include "vehicle/PapanTrayek.h"
#include "vehicle/Pintu.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/VehiclelInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace lj;
using namespace lj::content;

namespace {

// A flat hard road of 400 x 400 m at height 0.
void flatRoad() {
    auto mesh = std::make_shared<CollisionMesh>();
    // Both triangles wind so that their faces look up: for 0, 1, 2 the edges (0, 0, 400) and (400,
    // 0, 400) have the cross product (0, 160000, 0), and 0, 2, 3 gives the same. Reordering the
    // corners or the indices would turn the road's face downwards.
    mesh->vertices = {{-200.f, 0.f, -200.f}, {-200.f, 0.f, 200.f}, {200.f, 0.f, 200.f}, {200.f, 0.f, -200.f}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    GameObject& g = GameObject::Create("Road");
    auto& mc = g.AddComponent<MeshCollider>();
    mc.mesh = mesh;
    mc.sharedMaterial = hardGround();
}

// The parameter is an index into the catalogue, so each TEST_P below runs once per vehicle. The
// range in INSTANTIATE_TEST_SUITE_P and the size asserted in HasSixBusesWithTheirOwnLooksAndPrices
// have to change together when a vehicle is added or taken away.
class VehicleTemplate : public test::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    const CatalogueEntry& entry() const { return vehicleCatalogue()[static_cast<size_t>(GetParam())]; }
};

TEST(VehicleCatalogue, HasSixBusesWithTheirOwnLooksAndPrices) {
    const auto& c = vehicleCatalogue();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].price, 0);  // the first vehicle is the one every player owns
    // Starts at 1 because each entry is compared with the one before it. Prices must rise
    // strictly, so the order of the catalogue is also its price order and two vehicles may not
    // cost the same.
    for (size_t i = 1; i < c.size(); ++i) {
        EXPECT_GT(c[i].price, c[i - 1].price) << c[i].name;
        EXPECT_NE(c[i].name, c[i - 1].name);
    }
    EXPECT_LT(c[0].tuning.mass, c[5].tuning.mass);
}

TEST(VehicleCatalogue, ABrokenFileFallsBackToOneCoach) {
    test::TempDir dir;
    const std::string path = dir.str() + "/vehicles.json";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the next line reads it. The same path is written again further
    // down, which truncates the old content.
    std::ofstream(path) << "{ not json";
    auto c = loadVehicleCatalogue(path);
    ASSERT_EQ(c.size(), 1u);
    auto missing = loadVehicleCatalogue(dir.str() + "/none.json");
    ASSERT_EQ(missing.size(), 1u);
    // This one parses, but its contents are wrong in three ways: a negative price comes out as 0,
    // a mass that is text leaves a positive mass, and the bare 7 still takes a place in the list,
    // which is why two entries are expected.
    std::ofstream(path) << R"({"vehicles":[{"name":"X","price":-5,"tuning":{"mass":"heavy"}}, 7]})";
    c = loadVehicleCatalogue(path);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].name, "X");
    EXPECT_EQ(c[0].price, 0);
    EXPECT_GT(c[0].tuning.mass, 0.f);
}

// A player's edit of the catalogue with a value of the wrong kind or size costs that
// field its default and one warning naming the file, the entry and the field.
TEST(VehicleCatalogue, AFieldOfTheWrongKindOrRangeKeepsItsDefault) {
    // One faulty entry: the text goes between the braces of a single vehicle, and the predicate
    // tells whether the parsed entry came out as it should.
    struct Case {
        const char* entry;
        const char* field;  // named in the warning
        std::function<bool(const CatalogueEntry&)> holds;
    };
    // A default-built entry gives the expected values for size and colours, so these rows keep
    // holding if the defaults are changed. The seats, price and style rows spell their defaults
    // out. Some lambdas hold this object by reference, so it must outlive the table.
    const CatalogueEntry d;
    // Two outcomes are mixed here. Values of the wrong kind give the default, and a name falls
    // back to the id, which itself falls back to one made from the entry's position (vehicle0).
    // Tuning numbers that are merely too large or small are clamped instead: a mass of 1e308
    // becomes 100000, a top speed of -1e308 becomes 0. The 1e39 in a size is a valid double but
    // beyond the range of a float.
    const Case cases[] = {
        {R"("name": 5, "id": "elf")", "'name'", [](const CatalogueEntry& e) { return e.name == "elf"; }},
        {R"("id": null)", "'id'", [](const CatalogueEntry& e) { return e.id == "vehicle0" && e.name == "vehicle0"; }},
        {R"("price": "cheap")", "'price'", [](const CatalogueEntry& e) { return e.price == 0; }},
        {R"("price": 1e300)", "'price'", [](const CatalogueEntry& e) { return e.price == 0; }},
        {R"("style": ["coach"])", "'style'", [](const CatalogueEntry& e) { return e.style == "coach"; }},
        {R"("size": [2, "tall", 9])", "'size'", [&](const CatalogueEntry& e) { return e.size == d.size; }},
        {R"("size": [2, 1e39, 9])", "'size'", [&](const CatalogueEntry& e) { return e.size == d.size; }},
        {R"("seats": -3)", "'seats'", [](const CatalogueEntry& e) { return e.seats == 40; }},
        {R"("seats": 2.5)", "'seats'", [](const CatalogueEntry& e) { return e.seats == 40; }},
        {R"("colors": "red")", "'colors'", [&](const CatalogueEntry& e) { return e.body == d.body; }},
        {R"("colors": {"body": [1, 0, "x"]})", "'body'", [&](const CatalogueEntry& e) { return e.body == d.body; }},
        {R"("tuning": [1])", "'tuning'", [](const CatalogueEntry& e) { return e.tuning.mass == VehicleTuning{}.mass; }},
        {R"("tuning": {"mass": 1e308})", "mass", [](const CatalogueEntry& e) { return e.tuning.mass == 100000.f; }},
        {R"("tuning": {"topSpeed": -1e308, "bodySize": [1e300, 2, 3]})", "bodySize, topSpeed",
         [](const CatalogueEntry& e) { return e.tuning.topSpeed == 0.f && e.tuning.bodySize.x == 40.f; }},
        {R"("tuning": {"torqueCurve": []})", "'torqueCurve' is empty",
         [](const CatalogueEntry& e) { return !e.tuning.torqueCurve.empty(); }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that the count of exactly one line below covers this parse
        // alone.
        LogCapture log;
        // The row "seats": -3 becomes {"vehicles": [{"seats": -3}]}. The second argument is the
        // name the warning must quote; no file is opened under it here.
        const auto cat = parseVehicleCatalogue(std::string(R"({"vehicles": [{)") + c.entry + "}]}", "my-vehicles.json");
        ASSERT_EQ(cat.size(), 1u) << c.entry;
        EXPECT_TRUE(c.holds(cat[0])) << c.entry;
        // One warning per entry, even when two fields are at fault: the row with topSpeed and
        // bodySize expects both names in the same line. The assertion also guards the access to
        // the first line below.
        ASSERT_EQ(log.lines().size(), 1u) << c.entry;
        const std::string& line = log.lines()[0].text;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning) << line;
        EXPECT_NE(line.find("my-vehicles.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
    }
}

TEST_P(VehicleTemplate, HasEveryPartTheGameReachesFor) {
    GameObject* bus = Instantiate(vehiclePrefab(entry()), Vector3::zero(), Quaternion::identity());
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->tag(), "Player");
    auto* vm = bus->GetComponent<VehicleManager>();
    ASSERT_NE(vm, nullptr);
    // The lists hold pointers to the manager's own fields, so an empty one shows up as a failed
    // check and the rest are still looked at.
    for (const Ref<Renderer>* r : {&vm->LampuBelakang, &vm->LampuDepan, &vm->LampuRetingKanan, &vm->LampuRetingKiri,
                                   &vm->LampuBelakangG, &vm->LampuRetingKananG, &vm->LampuRetingKiriG, &vm->StroboLamp,
                                   &vm->StroboList})
        EXPECT_TRUE(*r);
    for (const Ref<GameObject>* g :
         {&vm->steeringWheel, &vm->PintuKanan, &vm->PintuAtas, &vm->PintuBawah, &vm->LampuNyalaDepan,
          &vm->LampuNyalaBelakang, &vm->LampuJauh, &vm->Reting, &vm->WiperKiri, &vm->WiperKanan, &vm->SuaraWiper,
          &vm->driverView})
        EXPECT_TRUE(*g);
    // The kerb door: one leaf on the buses, the angkot's pair of leaves on the minibus.
    if (auto* pair = bus->GetComponent<PintuAngkotPart>()) {
        EXPECT_FALSE(vm->PintuKiri);  // worked by its own component, not the bus door rule
        EXPECT_TRUE(pair->Pintu1 && pair->Pintu2);
        EXPECT_NE(bus->GetComponentInChildren<PintuAngkot>(), nullptr);
    } else {
        EXPECT_TRUE(vm->PintuKiri);
    }
    for (const std::shared_ptr<Material>* m : {&vm->LampuMati, &vm->LampuKuning, &vm->LampuMerah, &vm->LampuPutih,
                                               &vm->LampuStroboOff, &vm->LampuStroboOn})
        EXPECT_TRUE(*m);
    ASSERT_TRUE(vm->WiperKiri && vm->WiperKanan);
    EXPECT_NE(vm->WiperKiri->GetComponent<Animator>(), nullptr);
    EXPECT_NE(vm->WiperKanan->GetComponent<Animator>(), nullptr);
    EXPECT_TRUE(vm->WiperKiri->GetComponent<Animator>()->HasState("Wipe"));
    // Lamps start off; light sources start dark.
    EXPECT_EQ(vm->LampuDepan->sharedMaterial(), vm->LampuMati);
    EXPECT_FALSE(vm->LampuNyalaDepan->activeSelf());
    EXPECT_NE(bus->GetComponent<VehiclePhysics>(), nullptr);
    EXPECT_NE(bus->GetComponent<VehiclelInput>(), nullptr);
    EXPECT_NE(bus->GetComponent<SpawnManager>(), nullptr);
    EXPECT_NE(bus->GetComponentInChildren<AudioSource>(), nullptr);
    // The driver's eye is in the cab: ahead of the middle, on the right, above the floor.
    const Vector3 eye = bus->transform().InverseTransformPoint(vm->driverView->transform().position());
    EXPECT_GT(eye.z, entry().tuning.bodySize.z * 0.25f);
    EXPECT_GT(eye.x, 0.f);
    EXPECT_GT(eye.y, 1.2f);
    // Two trigger volumes at most come from the template, and none reaches the road.
    int triggers = 0;
    for (Collider* col : bus->GetComponentsInChildren<Collider>(true)) {
        if (!col->isTrigger) continue;
        ++triggers;
        auto* box = dynamic_cast<BoxCollider*>(col);
        ASSERT_NE(box, nullptr);
        // Adding the box's local centre to a world height works because the bus stands unrotated
        // at the origin; a tilted or scaled parent would need the full transform. With the object
        // at 0, a centre at 1.5 and a height of 1.6, the bottom lies at 0.7, above the 0.5 limit.
        const float bottom = col->transform().position().y + box->center.y - box->size.y * 0.5f;
        EXPECT_GT(bottom, 0.5f);
    }
    EXPECT_EQ(triggers, 1);
}

TEST_P(VehicleTemplate, StandsStillOnAFlatRoadAndRollsWhenDriven) {
    flatRoad();
    GameObject* bus = Instantiate(vehiclePrefab(entry()), Vector3::zero(), Quaternion::identity());
    ASSERT_NE(bus, nullptr);
    auto* vp = bus->GetComponent<VehiclePhysics>();
    ASSERT_NE(vp, nullptr);
    // The first two seconds let the bus drop onto its springs; only the movement in the two after
    // that counts as drift. Height is left out of the drift and has its own, looser limit.
    advance(2.f);
    const Vector3 settled = bus->transform().position();
    advance(2.f);
    const Vector3 later = bus->transform().position();
    Vector3 drift = later - settled;
    drift.y = 0.f;
    EXPECT_LT(drift.magnitude(), 0.05f) << entry().name;
    // The y of the up vector is the cosine of the tilt, so 0.995 allows a lean of a little under 6
    // degrees.
    EXPECT_GT(bus->transform().up().y, 0.995f);
    EXPECT_NEAR(later.y, 0.f, 0.3f);
    for (int i = 0; i < vp->wheelCount(); ++i) EXPECT_TRUE(vp->wheelGrounded(i));

    // The wheel models sit on their colliders and turn as the bus pulls away.
    std::vector<std::pair<Transform*, WheelCollider*>> wheels;
    // A wheel's model is found by name: the collider's object name followed by " model". The pairs
    // keep the order of the physics wheels, and the size check below catches a renamed model,
    // which would otherwise just be left out.
    for (auto& w : vp->wheels)
        for (Transform* t : bus->transform().descendants())
            if (t->gameObject().name() == w.collider->gameObject().name() + " model") wheels.push_back({t, w.collider.get()});
    ASSERT_EQ(wheels.size(), static_cast<size_t>(vp->wheelCount()));
    ASSERT_GE(wheels.size(), 4u);
    const Quaternion before = wheels[2].first->rotation();
    // The axis is static state that stays pressed until it is set again, so it is released
    // straight after the drive and before the checks.
    VirtualInput::SetAxis("Vertical", 1.f);
    advance(3.f);
    VirtualInput::SetAxis("Vertical", 0.f);
    EXPECT_GT(vp->speed(), 1.f) << entry().name;
    // Angle compares two orientations and does not add up whole turns, so it can only show that
    // the wheel has moved, not how far it rolled. The distance travelled is covered by the speed
    // check.
    EXPECT_GT(Quaternion::Angle(before, wheels[2].first->rotation()), 1.f);
    // Checked after driving, not at rest, so that a model left behind by its moving collider would
    // be noticed: 1 cm is all it may be off.
    for (auto& [model, collider] : wheels) {
        Vector3 p;
        Quaternion q;
        collider->GetWorldPose(p, q);
        EXPECT_LT(Vector3::Distance(model->position(), p), 0.01f);
    }
}

TEST_P(VehicleTemplate, WipersSweepWhenSwitchedOnAndDoorsSwingAboutTheirHinges) {
    flatRoad();
    GameObject* bus = Instantiate(vehiclePrefab(entry()), Vector3::zero(), Quaternion::identity());
    auto* vm = bus->GetComponent<VehicleManager>();
    advance(0.5f);
    Animator* anim = vm->WiperKiri->GetComponent<Animator>();
    EXPECT_FALSE(anim->enabled());  // still until the dashboard starts them
    // The pose is taken while the animator is disabled and serves twice: first to show that
    // nothing moves without it, then as the start from which the sweep is measured.
    const Quaternion rest = vm->WiperKiri->transform().localRotation();
    advance(0.3f);
    EXPECT_LT(Quaternion::Angle(rest, vm->WiperKiri->transform().localRotation()), 0.01f);
    anim->setEnabled(true);
    advance(0.3f);
    EXPECT_GT(Quaternion::Angle(rest, vm->WiperKiri->transform().localRotation()), 5.f);
    // A kerb-door leaf turned half its swing about its hinge stays attached there and
    // swings out to the left, clear of the body.
    std::vector<std::pair<Transform*, float>> leaves;
    // Each leaf is paired with its full swing in degrees. The signs differ because the two leaves
    // of the pair turn opposite ways, yet all of them must end up on the left side.
    if (auto* pair = bus->GetComponent<PintuAngkotPart>())
        leaves = {{&pair->Pintu1->transform(), -90.f}, {&pair->Pintu2->transform(), 175.f}};
    else
        leaves = {{&vm->PintuKiri->transform(), 75.f}};
    for (auto [leaf, swing] : leaves) {
        // The leaf's origin is its hinge, so its own position says nothing about the swing. The
        // first child stands in for the leaf's edge, and a leaf without children could not be
        // measured.
        ASSERT_GT(leaf->childCount(), 0);
        const Vector3 hinge = leaf->position();
        const Vector3 edge = leaf->GetChild(0)->position();
        const Quaternion shut = leaf->localRotation();
        // Multiplying on the right applies the turn in the leaf's own frame, on top of its shut
        // pose, so a leaf that does not rest at identity still swings about its own upright axis.
        leaf->setLocalRotation(shut * Quaternion::AngleAxis(swing * 0.5f, Vector3::up()));
        EXPECT_LT(Vector3::Distance(leaf->position(), hinge), 1e-4f);
        const Vector3 open = leaf->GetChild(0)->position();
        // Left is negative x, so moving outward means a smaller x: an edge at -1.2 when shut has
        // to be beyond -1.35 at half swing.
        EXPECT_LT(bus->transform().InverseTransformPoint(open).x, bus->transform().InverseTransformPoint(edge).x - 0.15f)
            << leaf->gameObject().name() << ": the kerb door opens outward to the left";
        leaf->setLocalRotation(shut * Quaternion::AngleAxis(swing, Vector3::up()));
        // At full swing the limit is the body's side itself: for a body 2.5 m wide, x must be
        // below -1.25.
        EXPECT_LT(bus->transform().InverseTransformPoint(leaf->GetChild(0)->position()).x, -vm->m_vehicle->tuning.bodySize.x * 0.5f)
            << leaf->gameObject().name() << ": open, the leaf lies outside the body";
        // Shut again before the next leaf is tried, so each one is measured with the other closed.
        leaf->setLocalRotation(shut);
    }
}

// The city bus's middle door opens and shuts with the kerb door, its two leaves parting
// outward to the left.
class CityBusDoors : public test::EngineTest {};

TEST_F(CityBusDoors, TheMiddleDoorOpensAndShutsWithTheKerbDoor) {
    flatRoad();
    const CatalogueEntry* city = nullptr;
    for (const CatalogueEntry& c : vehicleCatalogue())
        if (c.style == "city") city = &c;
    ASSERT_NE(city, nullptr);
    GameObject* bus = Instantiate(vehiclePrefab(*city), Vector3::zero(), Quaternion::identity());
    auto* vm = bus->GetComponent<VehicleManager>();
    ASSERT_TRUE(vm && vm->PintuKiri);
    std::vector<Transform*> middle;
    // rfind with a start of 0 can only match at the beginning, which makes this a prefix test: it
    // picks up both leaves whatever follows in their names.
    for (Transform* t : bus->transform().descendants())
        if (t->gameObject().name().rfind("PintuTengah", 0) == 0) middle.push_back(t);
    ASSERT_EQ(middle.size(), 2u);
    advance(0.2f);
    std::vector<Vector3> shut;
    // Measured in the bus's space, because frames run between this and the later readings and the
    // bus may still be settling on its springs.
    for (Transform* t : middle) shut.push_back(bus->transform().InverseTransformPoint(t->GetChild(0)->position()));
    Transform& kerb = vm->PintuKiri->transform();
    const Quaternion rest = kerb.localRotation();
    // Only the kerb leaf is turned by hand. The middle leaves have to follow it by themselves
    // within the short advance that comes next.
    kerb.setLocalRotation(rest * Quaternion::AngleAxis(75.f, Vector3::up()));
    advance(0.05f);
    const float side = -city->tuning.bodySize.x * 0.5f;
    for (size_t i = 0; i < middle.size(); ++i) {
        const Vector3 open = bus->transform().InverseTransformPoint(middle[i]->GetChild(0)->position());
        EXPECT_LT(open.x, side - 0.15f) << middle[i]->gameObject().name() << " swings out to the left";
        // The distance between the two shut leaves is the yardstick: if their measured points are
        // 0.8 m apart, neither may shift 0.8 m or more along the bus as it opens.
        EXPECT_LT(std::fabs(open.z - shut[i].z), std::fabs(shut[0].z - shut[1].z)) << "and stays by its doorway";
    }
    // Putting the kerb leaf back must bring the middle ones to within a millimetre of where they
    // began, so the link works both ways and leaves no offset behind.
    kerb.setLocalRotation(rest);
    advance(0.05f);
    for (size_t i = 0; i < middle.size(); ++i)
        EXPECT_LT(Vector3::Distance(bus->transform().InverseTransformPoint(middle[i]->GetChild(0)->position()), shut[i]), 1e-3f);
}

// A modder's glTF body: worn in place of the modelled one when it reads, its glass part
// in the window material; a broken one or one outside the catalogue's folder is logged
// and the bus keeps its modelled body.
class ModelBody : public test::EngineTest {};

TEST_F(ModelBody, AGoodModelIsWornABadOneLeavesTheModelledBody) {
    test::TempDir dir;
    const std::string d = dir.str();
    std::filesystem::create_directories(d + "/models");
    {
        // A square of four corners and two triangles. The sizes must agree with the glTF text
        // below: 12 floats are 48 bytes, 6 short indices are 12, together the 60 given as
        // byteLength, with the indices starting at offset 48. The enclosing braces close the file
        // before anything reads it.
        const float pos[12] = {-1, 0.5f, 0, 1, 0.5f, 0, 1, 2, 0, -1, 2, 0};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        std::ofstream f(d + "/models/quad.bin", std::ios::binary);
        f.write(reinterpret_cast<const char*>(pos), sizeof pos);
        f.write(reinterpret_cast<const char*>(idx), sizeof idx);
    }
    std::ofstream(d + "/models/bus.gltf") << R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
 "materials": [{"name": "Window glass"}], "buffers": [{"uri": "quad.bin", "byteLength": 60}],
 "bufferViews": [{"buffer": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 12}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
               {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
    std::ofstream(d + "/models/broken.gltf") << "{ half a model";
    // Model paths are relative to the folder of the catalogue file. The three entries are a good
    // model, one that does not parse, and one that points out of that folder.
    std::ofstream(d + "/vehicles.json") << R"({"vehicles": [
        {"id": "a", "name": "Model A", "model": "models/bus.gltf"},
        {"id": "b", "name": "Model B", "model": "models/broken.gltf"},
        {"id": "c", "name": "Model C", "model": "../elsewhere.gltf"}]})";
    // Has to exist before the catalogue is loaded, since the path outside the folder is reported
    // during loading. It stays open to the end for the message about the broken model.
    LogCapture log;
    const auto cat = loadVehicleCatalogue(d + "/vehicles.json");
    ASSERT_EQ(cat.size(), 3u);
    EXPECT_TRUE(log.contains("../elsewhere.gltf"));
    // The refused path is cleared from the entry, so building the prefab later sees a vehicle
    // without a model.
    EXPECT_TRUE(cat[2].model.empty());

    auto bodyOf = [](GameObject& bus) -> Transform* {
        for (Transform* t : bus.transform().descendants())
            if (t->gameObject().name() == "Badan") return t;
        return nullptr;
    };
    GameObject* a = Instantiate(vehiclePrefab(cat[0]), Vector3::zero(), Quaternion::identity());
    Transform* body = bodyOf(*a);
    ASSERT_NE(body, nullptr);
    // The file's single primitive becomes a single child under the body. Its four vertices below
    // prove that the mesh is the square written above and not the modelled shell.
    ASSERT_EQ(body->childCount(), 1);
    auto* part = body->GetChild(0)->gameObject().GetComponent<MeshFilter>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->sharedMesh->vertexCount(), 4);
    // The material's name in the file, "Window glass", is what marks this part as glass. The
    // comparison is by identity, so busLooks must return the same shared material for an entry
    // each time, not an equal copy.
    EXPECT_EQ(body->GetChild(0)->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(), busLooks(cat[0]).glass);

    for (const CatalogueEntry* e : {&cat[1], &cat[2]}) {
        GameObject* b = Instantiate(vehiclePrefab(*e), Vector3(10.f, 0.f, 0.f), Quaternion::identity());
        Transform* modelled = bodyOf(*b);
        ASSERT_NE(modelled, nullptr);
        // A modelled shell has its mesh on the body object itself, while a worn model has it on a
        // child. The vertex count then rules out a token mesh such as the square with its 4.
        ASSERT_NE(modelled->gameObject().GetComponent<MeshFilter>(), nullptr) << e->name << " keeps its modelled shell";
        EXPECT_GT(modelled->gameObject().GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 100);
    }
    EXPECT_TRUE(log.contains("broken.gltf"));
}

// The route board names the route the player chose; a stored name that is no city gives
// way to the default route's.
class RouteBoard : public test::EngineTest {};

TEST_F(RouteBoard, NamesTheChosenRoute) {
    struct Case {
        const char* from;
        const char* to;
        const char* shown;
    };
    // Each end of the route falls back separately: "Atlantis" is replaced by Jakarta while Malang
    // is kept. A null leaves the key unset, which gives the default for both ends.
    const Case cases[] = {
        {"Semarang", "Surabaya", "Semarang - Surabaya"},
        {"Atlantis", "Malang", "Jakarta - Malang"},
        {nullptr, nullptr, "Jakarta - Bandung"},
    };
    for (const Case& c : cases) {
        // Without this the last row would still find the cities stored by the row before it and
        // show Malang instead of Bandung.
        PersistentStore::DeleteAll();
        if (c.from) PersistentStore::SetString(Keys::KotaAsal, c.from);
        if (c.to) PersistentStore::SetString(Keys::KotaTujuan, c.to);
        GameObject* bus = Instantiate(vehiclePrefab(vehicleCatalogue()[2]), Vector3::zero(), Quaternion::identity());
        // The cities are stored before the bus is made, and the board gets one frame to write its
        // text before it is read.
        frames(1);
        auto* board = bus->GetComponentInChildren<PapanTrayek>();
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->text);
        EXPECT_EQ(board->text->text, c.shown);
        Destroy(bus);
        frames(1);
    }
}

// The end of Range is exclusive, so this gives the indices 0 to 5. The catalogue ids become part
// of the test names, and GoogleTest accepts only unique names made of letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Catalogue, VehicleTemplate, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return vehicleCatalogue()[static_cast<size_t>(p.param)].id;
                         });

}  // namespace
