#include "RenderFixture.h"

#include "platform/render/Mesh.h"

namespace lj::test {

// The emission map with a scale-offset shows one cell of a 4 × 2 atlas. With (0.25, 0.5)
// for scale and (0.5, 0) for offset the quad shows column 2 of the bottom row.
TEST_F(RenderTest, EmissionScaleOffsetShowsOneAtlasCell) {
    camera({0.f, 0.f, -2.f}, Vector3::zero());
    std::vector<Color> cells = {Color::red(),  Color::green(), Color::blue(),  Color(1, 1, 0),   // top row
                                Color(0, 1, 1), Color(1, 0, 1), Color(1, 1, 1), Color(0.5f, 0.25f, 0)};  // bottom row
    auto atlas = Texture2D::Atlas(16, 4, 2, cells);
    auto mat = std::make_shared<Material>("Standard", "lamp");
    mat->setColor(Color::black());
    mat->SetTexture("_EmissionMap", atlas);
    mat->SetColor("_EmissionColor", Color::white());
    mat->SetVector("_EmissionMapScaleOffset", Vector4(0.25f, 0.5f, 0.5f, 0.f));
    GameObject& q = object(MeshBuilder::Quad(1.f, 1.f), std::make_shared<Material>(*mat), Vector3::zero());
    auto& r = *q.GetComponent<MeshRenderer>();
    r.setSharedMaterial(mat);
    Pixels p = renderFrame();
    Color c = p.mean(kW / 2, kH / 2, 3);
    EXPECT_NEAR(c.r, 1.f, 0.05f);  // white: column 2 of the bottom row
    EXPECT_NEAR(c.g, 1.f, 0.05f);
    EXPECT_NEAR(c.b, 1.f, 0.05f);
    // The strobe's first frame, offset (0, 1 - 0.5): the top-left cell, red; green colour tint.
    r.material()->SetVector("_EmissionMapScaleOffset", Vector4(0.25f, 0.5f, 0.f, 0.5f));
    r.material()->SetColor("_EmissionColor", Color(1.f, 1.f, 0.f));
    p = renderFrame();
    c = p.mean(kW / 2, kH / 2, 3);
    EXPECT_NEAR(c.r, 1.f, 0.05f);
    EXPECT_NEAR(c.g, 0.f, 0.05f);
    EXPECT_NEAR(c.b, 0.f, 0.05f);
    // The instance took the change; the shared material kept its own.
    EXPECT_EQ(mat->GetVector("_EmissionMapScaleOffset"), Vector4(0.25f, 0.5f, 0.5f, 0.f));
}

// The renderer remembers which textures its units hold from one material to the next. A
// texture first uploaded while a material is bound is bound on the active unit by its
// upload: the material after one that shares its main texture must still show that main
// texture, not the emission map just uploaded. Queues fix the order of the two.
TEST_F(RenderTest, ATextureUploadedMidPassDoesNotReplaceTheNextMaterialsTexture) {
    camera({0.f, 0.f, -4.f}, Vector3::zero());
    auto red = std::make_shared<Texture2D>(4, 4, Color::red());
    auto blue = std::make_shared<Texture2D>(4, 4, Color::blue());  // not uploaded before the frame
    auto first = unlit(Color::white());
    first->setMainTexture(red);
    auto second = unlit(Color::white());
    second->setMainTexture(red);
    second->SetTexture("_EmissionMap", blue);
    second->SetColor("_EmissionColor", Color::black());  // the map is only loaded, not shown
    second->renderQueue = 2001;
    auto quad = MeshBuilder::Quad(1.f, 1.f);
    GameObject& a = object(quad, first, {-1.f, 0.f, 0.f});
    GameObject& b = object(quad, second, {1.f, 0.f, 0.f});
    for (int frame = 0; frame < 2; ++frame) {  // the upload's frame, and the one after
        Pixels p = renderFrame();
        for (GameObject* g : {&a, &b}) {
            Vector3 s = Camera::main()->WorldToScreenPoint(g->transform().position());
            Color c = p.mean(static_cast<int>(s.x), static_cast<int>(s.y));
            EXPECT_GT(c.r, 0.9f) << g->name() << " in frame " << frame;
            EXPECT_LT(c.b, 0.1f) << g->name() << " in frame " << frame;
        }
    }
}

// Shared materials change every renderer that uses them; an instance changes only its own.
TEST_F(RenderTest, SharedMaterialAndInstance) {
    camera({0.f, 0.f, -4.f}, Vector3::zero());
    auto shared = unlit(Color::red());
    auto quad = MeshBuilder::Quad(1.f, 1.f);
    GameObject& a = object(quad, shared, {-1.f, 0.f, 0.f});
    GameObject& b = object(quad, shared, {1.f, 0.f, 0.f});
    shared->setColor(Color::green());
    b.GetComponent<MeshRenderer>()->material()->setColor(Color::blue());
    Pixels p = renderFrame();
    Vector3 sa = Camera::main()->WorldToScreenPoint(a.transform().position());
    Vector3 sb = Camera::main()->WorldToScreenPoint(b.transform().position());
    Color ca = p.mean(static_cast<int>(sa.x), static_cast<int>(sa.y)), cb = p.mean(static_cast<int>(sb.x), static_cast<int>(sb.y));
    EXPECT_GT(ca.g, 0.9f);
    EXPECT_LT(ca.b, 0.1f);
    EXPECT_GT(cb.b, 0.9f);
    EXPECT_LT(cb.g, 0.1f);
    EXPECT_EQ(shared->color(), Color::green());
}

TEST(MaterialProperties, NamedPropertiesAndDefaults) {
    Material m;
    EXPECT_EQ(m.shader(), Shader::Find("Standard"));
    EXPECT_EQ(m.color(), Color::white());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::black());
    EXPECT_EQ(m.GetVector("_EmissionMapScaleOffset"), Vector4(1.f, 1.f, 0.f, 0.f));
    EXPECT_TRUE(m.HasProperty("_EmissionMap"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    m.SetColor("_EmissionColor", Color(2.f, 2.f, 2.f, 2.f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(2.f, 2.f, 2.f, 2.f));
    EXPECT_EQ(m.GetTexture("_EmissionMap"), nullptr);
    m.setShader(Shader::Find("Unlit"));
    EXPECT_EQ(m.shader()->name(), "Unlit");
    LogCapture log;
    m.setShader(Shader::Find("NoSuchShader"));
    EXPECT_EQ(m.shader()->name(), "Unlit");
    EXPECT_TRUE(log.contains("NoSuchShader"));
}

}  // namespace lj::test
