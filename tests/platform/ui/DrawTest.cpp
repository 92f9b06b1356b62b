/*
 * Builds small scenes of widgets and checks the vertices and batches that come out as a
 * UiDrawList, where each run of four vertices is one quad. Most tests set up an Image, RawImage or
 * Text, call ui().buildDrawList() and then read positions, texture coordinates or the text's own
 * measurements. Those measurements are taken after a build, so a test that changes a property
 * builds again before it reads them. The batching test is the exception: it feeds quads straight
 * into a list of its own. DrawTest and TextTest are two names for the same UiTest fixture.
 */
#include "UiFixture.h"

#include <cmath>
#include <vector>

namespace lj::test {
namespace {

using DrawTest = UiTest;

// Covered area and bounds of the draw list's quads (each a convex polygon; a triangle
// repeats its last corner).
struct Coverage {
    // A sum over quads, so places where quads overlap count more than once. Checking it together
    // with the bounds catches both gaps and overlaps.
    float area = 0.f;
    UiRect bounds;
    float uMax = 0.f, vMax = 0.f;
};
// Takes each quad's area by the shoelace formula, halving the absolute sum so that either winding
// counts as positive. A triangle's repeated corner adds a zero term and does no harm. An empty
// list leaves the starting limits in place and gives a negative width and height, so the bounds
// mean something only when there is at least one quad.
Coverage coverage(const UiDrawList& l) {
    Coverage c;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t q = 0; q < l.quadCount(); ++q) {
        const UiVertex* v = &l.vertices[q * 4];
        float a = 0.f;
        for (int i = 0; i < 4; ++i) {
            const UiVertex& p = v[i];
            const UiVertex& n = v[(i + 1) % 4];
            a += p.x * n.y - n.x * p.y;
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
            c.uMax = std::max(c.uMax, p.u);
            c.vMax = std::max(c.vMax, p.v);
        }
        c.area += std::fabs(a) * 0.5f;
    }
    c.bounds = {x0, y0, x1 - x0, y1 - y0};
    return c;
}

TEST_F(DrawTest, AFilledImageDrawsItsFillAmount) {
    // A 200 x 100 bar whose lower-left corner is at (100, 100).
    GameObject& bar = widget("loadingBar", nullptr, {0.f, 0.f}, {200.f, 100.f}, {100.f, 100.f});
    Image& img = bar.AddComponent<Image>();
    img.type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float area;
        UiRect bounds;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.5f, 10000.f, {100.f, 100.f, 100.f, 100.f}},
        {FillMethod::Horizontal, 1, 0.5f, 10000.f, {200.f, 100.f, 100.f, 100.f}},
        {FillMethod::Horizontal, 0, 0.25f, 5000.f, {100.f, 100.f, 50.f, 100.f}},
        {FillMethod::Vertical, 0, 0.5f, 10000.f, {100.f, 100.f, 200.f, 50.f}},
        {FillMethod::Vertical, 1, 0.5f, 10000.f, {100.f, 150.f, 200.f, 50.f}},
        // Half a turn clockwise from the top covers the right half.
        {FillMethod::Radial360, 2, 0.5f, 10000.f, {200.f, 100.f, 100.f, 100.f}},
        // A quarter turn from the bottom clockwise: the lower-left quarter.
        {FillMethod::Radial360, 0, 0.25f, 5000.f, {100.f, 100.f, 100.f, 50.f}},
        {FillMethod::Radial360, 0, 1.f, 20000.f, {100.f, 100.f, 200.f, 100.f}},
        {FillMethod::Horizontal, 0, 1.5f, 20000.f, {100.f, 100.f, 200.f, 100.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        Coverage cov = coverage(ui().buildDrawList());
        EXPECT_NEAR(cov.area, c.area, 1.f);
        EXPECT_NEAR(cov.bounds.x, c.bounds.x, 1e-2);
        EXPECT_NEAR(cov.bounds.y, c.bounds.y, 1e-2);
        EXPECT_NEAR(cov.bounds.width, c.bounds.width, 1e-2);
        EXPECT_NEAR(cov.bounds.height, c.bounds.height, 1e-2);
    }
    img.fillMethod = FillMethod::Horizontal;
    img.fillOrigin = 0;
    img.fillAmount = 0.5f;
    // With no sprite the full image spans u from 0 to 1. Half a bar must stop at u = 0.5; a
    // squeezed picture would still reach 1.
    EXPECT_NEAR(coverage(ui().buildDrawList()).uMax, 0.5f, 1e-5) << "the picture is cut, not squeezed";
    // NaN is listed because it fails every ordered comparison, so a check such as "amount <= 0"
    // alone would not stop it.
    for (float none : {0.f, -1.f, std::nanf("")}) {
        img.fillAmount = none;
        EXPECT_EQ(ui().buildDrawList().quadCount(), 0u) << none;
    }
}

TEST_F(DrawTest, SpritesAndTexturesMapTheirRectangles) {
    UiTexture tex{7, 256, 128};
    GameObject& a = widget("Icon", nullptr, {0.f, 0.f}, {64.f, 64.f});
    Image& img = a.AddComponent<Image>();
    // The sprite's rectangle is in texture pixels: u runs from 64/256 = 0.25 to 128/256 = 0.5, and
    // v from 32/128 = 0.25 to 96/128 = 0.75.
    img.sprite = Sprite::Create(tex, {64.f, 32.f, 64.f, 64.f});
    GameObject& b = widget("Camera", nullptr, {1.f, 1.f}, {100.f, 100.f});
    RawImage& raw = b.AddComponent<RawImage>();
    // The last value marks a texture whose rows are stored top first, which swaps v = 0 and v = 1
    // in the checks on the second quad.
    raw.texture = {9, 512, 512, true};

    const UiDrawList& l = ui().buildDrawList();
    ASSERT_EQ(l.batches.size(), 2u);
    EXPECT_EQ(l.batches[0].texture, 7u);
    EXPECT_EQ(l.batches[1].texture, 9u);
    // Within a quad, vertex 0 is the lower-left corner and vertex 2 the upper-right. The second
    // image's quad therefore has these corners at 4 and 6.
    const UiVertex& bl = l.vertices[0];
    const UiVertex& tr = l.vertices[2];
    EXPECT_FLOAT_EQ(bl.u, 0.25f);
    EXPECT_FLOAT_EQ(bl.v, 0.25f);
    EXPECT_FLOAT_EQ(tr.u, 0.5f);
    EXPECT_FLOAT_EQ(tr.v, 0.75f);
    // A texture stored top row first is flipped so the picture stands upright.
    EXPECT_FLOAT_EQ(l.vertices[4].v, 1.f);
    EXPECT_FLOAT_EQ(l.vertices[6].v, 0.f);
}

// A square sprite in a 300 x 100 rectangle is limited by the height: it becomes 100 x 100 and
// stays centred, with 100 units left free on either side.
TEST_F(DrawTest, PreserveAspectFitsTheSpriteInsideItsRectangle) {
    GameObject& w = widget("Setir", nullptr, {0.5f, 0.5f}, {300.f, 100.f});
    w.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    Image& img = w.AddComponent<Image>();
    img.sprite = Sprite::Create(UiTexture{5, 64, 64});
    img.preserveAspect = true;
    Coverage c = coverage(ui().buildDrawList());
    EXPECT_NEAR(c.bounds.width, 100.f, 1e-3);
    EXPECT_NEAR(c.bounds.height, 100.f, 1e-3);
    EXPECT_NEAR(c.bounds.center().x, 640.f, 1e-3);
}

TEST_F(DrawTest, ASlicedSpriteKeepsItsBorders) {
    UiTexture tex{3, 64, 64};
    GameObject& p = widget("Panel", nullptr, {0.f, 0.f}, {300.f, 100.f});
    Image& img = p.AddComponent<Image>();
    img.type = ImageType::Sliced;
    img.sprite = Sprite::Create(tex, {0.f, 0.f, 64.f, 64.f}, {0.5f, 0.5f}, {16.f, 16.f, 16.f, 16.f});
    const UiDrawList& l = ui().buildDrawList();
    // Three columns by three rows. With borders of 16 the middle piece stretches to 268 x 68,
    // while the corners keep their size.
    ASSERT_EQ(l.quadCount(), 9u);
    // The lower-left corner piece: 16 units square, a quarter of the texture's width.
    EXPECT_FLOAT_EQ(l.vertices[2].x - l.vertices[0].x, 16.f);
    EXPECT_FLOAT_EQ(l.vertices[2].u, 0.25f);
    // 300 x 100 is 30000, so the nine pieces together fill the panel with nothing doubled or left
    // out.
    EXPECT_NEAR(coverage(l).area, 30000.f, 0.5f);
}

TEST_F(DrawTest, QuadsFollowDrawOrderAndShareBatches) {
    for (int i = 0; i < 3; ++i) widget("P", nullptr, {0.5f, 0.5f}, {10.f, 10.f}, {i * 20.f, 0.f}).AddComponent<Image>();
    const UiDrawList& l = ui().buildDrawList();
    EXPECT_EQ(l.quadCount(), 3u);
    ASSERT_EQ(l.batches.size(), 1u);
    // Vertices 0, 4 and 8 begin the three quads. The widgets stand 20 units apart in the order
    // they were made, so rising x shows that the quads kept that order.
    EXPECT_LT(l.vertices[0].x, l.vertices[4].x);
    EXPECT_LT(l.vertices[4].x, l.vertices[8].x);
}

// Plain quads, pictures and glyphs mix in one batch; only another texture or another
// atlas than the batch already uses begins a new one. Each vertex says what it shows.
TEST_F(DrawTest, BatchesBreakOnlyForAnotherTextureOrAtlas) {
    Font font(Font::kDefaultPath);
    const FontAtlas* A = font.atlas(20);
    const FontAtlas* B = font.atlas(30);
    // The two sizes must give different atlases, or the cases that expect a break between A and B
    // would prove nothing.
    ASSERT_TRUE(A && B && A != B);
    // Texture 0 and a null atlas mean that the quad needs none, so it fits into whatever batch is
    // open.
    struct Quad {
        unsigned texture;
        const FontAtlas* atlas;
    };
    // The expected batch; first and count are in quads, not vertices. A batch takes on a texture
    // or atlas when the first quad needing one arrives. In "two sizes on one picture", A and then
    // 7 share a batch, B clashes with A and opens the next, and the second 7 joins B there.
    struct Batch {
        unsigned texture;
        const FontAtlas* atlas;
        uint32_t first, count;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        std::vector<Batch> batches;
    } cases[] = {
        {"plain quads", {{0, nullptr}, {0, nullptr}}, {{0, nullptr, 0, 2}}},
        {"a panel, a picture, a label, a panel", {{0, nullptr}, {7, nullptr}, {0, A}, {0, nullptr}}, {{7, A, 0, 4}}},
        {"two pictures", {{7, nullptr}, {9, nullptr}}, {{7, nullptr, 0, 1}, {9, nullptr, 1, 1}}},
        {"two text sizes", {{0, A}, {0, B}}, {{0, A, 0, 1}, {0, B, 1, 1}}},
        {"labels on two pictures", {{7, nullptr}, {0, A}, {9, nullptr}, {0, A}}, {{7, A, 0, 2}, {9, A, 2, 2}}},
        {"two sizes on one picture", {{0, A}, {7, nullptr}, {0, B}, {7, nullptr}}, {{7, A, 0, 2}, {7, B, 2, 2}}},
    };
    const glm::mat4 m(1.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiDrawList l;
        for (const Quad& q : c.quads) l.addRect(m, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0xffffffffu, q.texture, q.atlas);
        ASSERT_EQ(l.batches.size(), c.batches.size());
        for (size_t i = 0; i < c.batches.size(); ++i) {
            EXPECT_EQ(l.batches[i].texture, c.batches[i].texture) << i;
            EXPECT_EQ(l.batches[i].atlas, c.batches[i].atlas) << i;
            EXPECT_EQ(l.batches[i].firstQuad, c.batches[i].first) << i;
            EXPECT_EQ(l.batches[i].quadCount, c.batches[i].count) << i;
        }
        for (size_t q = 0; q < c.quads.size(); ++q) {
            // The atlas is tested before the texture, and a quad with neither is plain. The kind
            // belongs to the quad, not its batch: a panel inside a batch with texture 7 still has
            // to be plain.
            float want = c.quads[q].atlas ? UiVertex::kGlyph : c.quads[q].texture ? UiVertex::kPicture : UiVertex::kPlain;
            for (size_t v = 0; v < 4; ++v) EXPECT_EQ(l.vertices[q * 4 + v].kind, want) << q;
        }
    }
}

// ---------------------------------------------------------------- text

using TextTest = UiTest;

TEST_F(TextTest, WrapsAlignsAndReportsItsLines) {
    GameObject& go = widget("Rute", nullptr, {0.f, 0.f}, {120.f, 200.f});
    Text& t = go.AddComponent<Text>();
    t.fontSize = 20;
    t.text = "Jakarta Bandung";
    auto* rt = go.GetComponent<RectTransform>();
    ui().buildDrawList();
    EXPECT_EQ(t.lineCount(), 2) << "two words that do not fit one line of 120";
    // Seven letters in each word; the space is not counted.
    EXPECT_EQ(t.visibleGlyphCount(), 14);
    EXPECT_LE(t.textWidth(), 120.f);

    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    ui().buildDrawList();
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_GT(t.textWidth(), 120.f);

    // Explicit line breaks still count while horizontal overflow is on.
    t.text = "a\nb\nc";
    ui().buildDrawList();
    EXPECT_EQ(t.lineCount(), 3);

    // Alignment: the right-aligned line ends at the rectangle's right edge.
    t.text = "Solo";
    t.alignment = TextAnchor::UpperRight;
    const UiDrawList& l = ui().buildDrawList();
    float right = 0.f;
    for (const UiVertex& v : l.vertices) right = std::max(right, v.x);
    // The tolerance is there because a glyph's quad need not end exactly where the line's measured
    // width does.
    EXPECT_NEAR(right, rt->screenRect().xMax(), 3.f);
    // The rectangle is 120 wide and starts at x = 0, so a left-aligned line would give a
    // difference near 0.
    EXPECT_GT(right - t.textWidth(), 50.f);
}

TEST_F(TextTest, DrawsLatinOnePunctuationAndSurvivesBadUtf8) {
    GameObject& go = widget("Uang", nullptr, {0.f, 0.f}, {800.f, 100.f});
    Text& t = go.AddComponent<Text>();
    t.fontSize = 24;
    t.text = "Rp 1.000 \xE2\x80\x93 \xC2\xB1 caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D \xE2\x82\xAC";  // – ± café “ok” €
    ui().buildDrawList();
    // Without the spaces: 2 for "Rp", 5 for "1.000", the dash, the sign, 4 for the word, 4 for the
    // quoted "ok" and 1 for the euro sign.
    EXPECT_EQ(t.visibleGlyphCount(), 18);
    ASSERT_FALSE(ui().drawList().batches.empty());
    EXPECT_NE(ui().drawList().batches[0].atlas, nullptr);

    // Seven bytes give six glyphs: a, b, one replacement for FF, one for the lone C3, the bracket,
    // and one for the cut E2 82. The bracket must not be swallowed by the C3 before it.
    t.text = std::string("ab\xFF\xC3(\xE2\x82", 7);  // stray and cut sequences
    ui().buildDrawList();
    EXPECT_EQ(t.visibleGlyphCount(), 6) << "each bad sequence shows one replacement";
}

TEST_F(TextTest, LaysOutAgainOnlyWhenSomethingChanged) {
    GameObject& go = widget("Speed", nullptr, {0.5f, 0.5f}, {200.f, 60.f});
    Text& t = go.AddComponent<Text>();
    t.text = "120";
    ui().buildDrawList();
    // Later counts are compared with this one, so the test does not depend on how many layouts the
    // first build needs.
    uint32_t n = t.layoutCount();
    ui().buildDrawList();
    EXPECT_EQ(t.layoutCount(), n);
    t.text = "121";
    ui().buildDrawList();
    EXPECT_EQ(t.layoutCount(), n + 1);
    // Only the width changes, from 200 to 300; the height is read back because the whole vector is
    // assigned at once.
    go.GetComponent<RectTransform>()->sizeDelta = Vector2(300.f, go.GetComponent<RectTransform>()->sizeDelta.get().y);
    ui().buildDrawList();
    EXPECT_EQ(t.layoutCount(), n + 2);
    go.transform().setLocalScale({0.95f, 0.95f, 1.f});  // a press animation is not a new layout
    ui().buildDrawList();
    EXPECT_EQ(t.layoutCount(), n + 2);
    ui().setScreenSize(2560, 1440);  // a sharper atlas for the bigger screen
    ui().buildDrawList();
    EXPECT_EQ(t.layoutCount(), n + 3);
}

TEST_F(TextTest, KerningPairsSitCloser) {
    GameObject& go = widget("K", nullptr, {0.5f, 0.5f}, {400.f, 60.f});
    Text& t = go.AddComponent<Text>();
    t.fontSize = 40;
    // Builds after setting the string, because textWidth() reports the latest layout.
    auto width = [&](const char* s) {
        t.text = s;
        ui().buildDrawList();
        return t.textWidth();
    };
    EXPECT_LT(width("AV"), width("A") + width("V") - 1.f);
    // A pair without kerning is exactly twice one letter, which shows that the narrower "AV" comes
    // from the pair and not from general spacing.
    EXPECT_NEAR(width("HH"), 2.f * width("H"), 1e-3);
}

TEST_F(TextTest, BestFitShrinksToTheRectangle) {
    GameObject& go = widget("Title", nullptr, {0.5f, 0.5f}, {100.f, 30.f});
    Text& t = go.AddComponent<Text>();
    t.text = "Lintas Jawa Bus Simulator";
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 4;
    t.resizeTextMaxSize = 60;
    // Without wrapping, the width of 100 has to hold all 25 characters on one line. That forces
    // the size well below what the height of 30 would allow.
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    ui().buildDrawList();
    EXPECT_LT(t.usedFontSize(), 12);
    EXPECT_GE(t.usedFontSize(), 4);
    EXPECT_LE(t.textWidth(), 100.f + 1e-3f);
    EXPECT_EQ(t.lineCount(), 1);
}

TEST_F(TextTest, AMissingFontDrawsNothingAndSaysSo) {
    // The capture must exist before the font, whose constructor logs the failure.
    LogCapture log;
    Font missing("/nonexistent/font.ttf");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(log.contains("cannot read"));
    GameObject& go = widget("T", nullptr, {0.5f, 0.5f}, {100.f, 30.f});
    Text& t = go.AddComponent<Text>();
    t.font = &missing;
    t.text = "x";
    // The label must not fall back to another font: no quads at all, rather than placeholder
    // boxes.
    EXPECT_EQ(ui().buildDrawList().quadCount(), 0u);
}

}  // namespace
}  // namespace lj::test
