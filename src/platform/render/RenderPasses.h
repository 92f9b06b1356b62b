#pragma once
// The render system's inside, shared by the files that draw one frame: RenderSystem.cpp
// (set-up and the order of the passes), ShadowPass.cpp, CameraPass.cpp, TransparentPass.cpp,
// ScreenPass.cpp and GlPrograms.cpp. Only those include it.
#include "platform/render/Bounds.h"
#include "platform/render/Gl.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace lj {

namespace rendering {

using Clock = std::chrono::steady_clock;
inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr int kMaxLights = 8;

// The uniform block every program reads (std140; the layout of kFrameBlock in Shaders.inl).
struct FrameBlock {
    glm::mat4 view, proj, viewProj, shadowMat, invSkyViewProj;
    glm::vec4 camPos, sunDir, sunColor, ambientSky, ambientGround, fogColor, fogParams;
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights], lightDir[kMaxLights], lightMisc[kMaxLights];
    glm::ivec4 counts;
    glm::vec4 time;
};

struct Program {
    GLuint id = 0;
    GLint color = -1, mainST = -1, emissionColor = -1, emissionST = -1, hasEmission = -1,
          gloss = -1, lit = -1, cutoff = -1, receiveShadows = -1, lightViewProj = -1, mainSrgb = -1, bump = -1;
    GLint skyTop = -1, skyHorizon = -1, skyGround = -1, skySun = -1, skyMisc = -1, peaks = -1, peakCount = -1;

    // The values last sent to the surface uniforms: a program keeps its uniforms between
    // draws and frames, so a material that repeats what the one before set sends nothing.
    // NaN until first sent (it equals nothing).
    enum Vec4Slot { kColor, kMainST, kEmissionColor, kEmissionST, kVec4Slots };
    enum FloatSlot { kHasEmission, kGloss, kLit, kCutoff, kMainSrgb, kBump, kReceiveShadows, kFloatSlots };
    mutable std::array<glm::vec4, kVec4Slots> sent4;
    mutable std::array<float, kFloatSlots> sent1;
    void forgetSent() {
        sent4.fill(glm::vec4(std::numeric_limits<float>::quiet_NaN()));
        sent1.fill(std::numeric_limits<float>::quiet_NaN());
    }
    void set4(Vec4Slot s, GLint loc, const glm::vec4& v) const {
        glm::vec4& was = sent4[static_cast<size_t>(s)];
        if (loc < 0 || std::memcmp(&was, &v, sizeof v) == 0) return;
        was = v;
        glUniform4f(loc, v.x, v.y, v.z, v.w);
    }
    void set1(FloatSlot s, GLint loc, float v) const {
        float& was = sent1[static_cast<size_t>(s)];
        if (loc < 0 || std::memcmp(&was, &v, sizeof v) == 0) return;
        was = v;
        glUniform1f(loc, v);
    }

    void build(const char* vs, const char* fs, const char* what);
    void release();
};

// Where the screen cameras draw: a buffer at the quality level's resolution and samples,
// resolved and scaled onto the window afterwards.
struct ScreenTarget {
    GLuint fbo = 0, color = 0, depth = 0;   // multisampled or not
    GLuint resolveFbo = 0, resolveTex = 0;  // single-sampled, when scaling a multisampled buffer
    int w = 0, h = 0, samples = 0;

    void ensure(int width, int height, int wantSamples);
    void release();
};

struct ShadowMap {
    GLuint fbo = 0, tex = 0;
    int size = 0;
    void ensure(int s);
    void release();
};

struct Frustum {
    glm::vec4 planes[6];
    void from(const glm::mat4& m) {
        for (int i = 0; i < 3; ++i) {
            planes[i * 2] = glm::vec4(m[0][3] + m[0][i], m[1][3] + m[1][i], m[2][3] + m[2][i], m[3][3] + m[3][i]);
            planes[i * 2 + 1] = glm::vec4(m[0][3] - m[0][i], m[1][3] - m[1][i], m[2][3] - m[2][i], m[3][3] - m[3][i]);
        }
    }
    bool intersects(const Bounds& b) const {
        for (const glm::vec4& p : planes) {
            glm::vec3 n(p);
            float r = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
            if (glm::dot(n, glm::vec3(b.center)) + p.w + r < 0.f) return false;
        }
        return true;
    }
};

// One renderer as this frame sees it; its matrices stay on the renderer (Renderer::DrawCache).
// What the culls and the batching read is copied here, so they walk this list alone
// instead of reaching into every renderer again (a cache miss each, thousands a frame).
struct Item {
    Renderer* r;
    Mesh* mesh;
    const glm::mat4* model;
    const glm::mat3* normalMat;
    Bounds bounds;
    float nearDistance, farDistance;
    int layer;
    bool flip;  // mirrored by its own scale
    bool castShadows, receiveShadows, worldSpace;
};

struct Instance {
    float model[16];
    float normal[9];
};
static_assert(sizeof(Instance) == 25 * sizeof(float));

struct Draw {
    uint64_t key;
    float dist;
    int item;
    int sub;
    Material* material;
};

// Materials from this queue on draw after the sky, back to front.
constexpr int kTransparentQueue = 2500;

// What the passes of one frame hand on to each other.
struct FrameContext {
    const QualityPreset& q;
    bool useGl;
    long frame;
    RenderSystem::Stats& stats;
    Light* sun = nullptr;
    int targetW = 0, targetH = 0;  // the screen buffer's size
    double submitMs = 0.0;         // time spent issuing GL calls so far
};

// One camera's matrices for the frame.
struct CameraView {
    glm::mat4 view, proj, viewProj;
    Vector3 camPos;
    bool fog = true;  // the camera takes the scene's fog
    float drawDistance = std::numeric_limits<float>::infinity();  // metres; none for a map from above
};

// The state one camera's scene draws carry from the opaque draws to the transparent ones.
struct ScenePass {
    bool invert = false;    // the inverted-culling flag, read once per pass
    bool blending = false;  // blend state currently set
    bool skyPending = false;
};

}  // namespace rendering

struct RenderSystem::Impl {
    using Program = rendering::Program;

    bool glReady = false;
    Program standard, sky, particles, shadow;
    GLuint emptyVao = 0;
    // Per-frame data goes into buffers kept from frame to frame and rewritten in place:
    // each pass of a frame has its own, and a frame's set is reused kFramesInFlight frames
    // later, when the GPU is done reading it. Re-creating the storage every pass (orphaning)
    // made the driver allocate every frame; writing a buffer a draw of this frame still
    // reads made it wait.
    static constexpr int kFramesInFlight = 3;
    struct StreamBuffer {
        GLuint id = 0;
        size_t capacity = 0;
    };
    struct StreamRing {
        std::array<std::vector<StreamBuffer>, kFramesInFlight> frames;
        size_t used = 0;  // buffers handed out this frame
    };
    StreamRing instanceRing, blockRing;
    int ringFrame = 0;
    GLuint instanceVbo = 0;  // this pass's instances
    std::vector<rendering::Instance> instances;
    rendering::ScreenTarget screen;
    rendering::ShadowMap shadowMap;
    std::vector<rendering::Item> items;
    std::vector<rendering::Draw> draws;
    std::vector<int> visible;
    std::vector<Camera*> order;
    rendering::FrameBlock block{};
    glm::mat4 shadowMat{1.f};
    bool shadowsOn = false;

    // State caches for one pass.
    const Material* boundMaterial = nullptr;
    unsigned boundMaterialVersion = 0;
    const Program* boundProgram = nullptr;
    Mesh* boundMesh = nullptr;
    int cullState = -1;  // 0 none, 1 back
    int frontState = -1;
    // The textures of units 0 and 1 as the materials left them (0: unknown), and the
    // active unit (-1: unknown).
    std::array<GLuint, 2> unitTexture{};
    int activeUnit = -1;
    void forgetUnits() {
        unitTexture.fill(0);
        activeUnit = -1;
    }
    void bindUnit(int unit, GLuint id) {
        GLuint& held = unitTexture[static_cast<size_t>(unit)];
        if (held == id) return;
        if (activeUnit != unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            activeUnit = unit;
        }
        glBindTexture(GL_TEXTURE_2D, id);
        held = id;
    }

    // GL objects (GlPrograms.cpp).
    void initGl();
    void releaseGl();
    // Starts the frame's set of stream buffers.
    void beginStreamFrame(long frame);
    // This frame's next buffer of the ring, grown to hold `bytes`, bound to `target`.
    GLuint nextStreamBuffer(StreamRing& ring, GLenum target, size_t bytes);
    void releaseStreams(StreamRing& ring);
    // One upload per pass, into the pass's own buffer.
    void uploadInstances();
    // This camera's frame block into its own buffer, bound to the block's binding point.
    void uploadFrameBlock();
    void bindMaterial(const Program& p, Material* m);

    void pushInstance(const rendering::Item& it) {
        rendering::Instance in;
        std::memcpy(in.model, glm::value_ptr(*it.model), sizeof in.model);
        std::memcpy(in.normal, glm::value_ptr(*it.normalMat), sizeof in.normal);
        instances.push_back(in);
    }
    void resetPassState() {
        boundMaterial = nullptr;
        boundProgram = nullptr;
        boundMesh = nullptr;
        cullState = -1;
        frontState = -1;
        forgetUnits();
    }
    void setCull(bool on) {
        int s = on ? 1 : 0;
        if (s == cullState) return;
        cullState = s;
        if (on) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
    }
    void setFront(bool cw) {
        int s = cw ? 1 : 0;
        if (s == frontState) return;
        frontState = s;
        glFrontFace(cw ? GL_CW : GL_CCW);
    }
    void useProgram(const Program& p) {
        if (boundProgram == &p) return;
        boundProgram = &p;
        boundMaterial = nullptr;
        glUseProgram(p.id);
    }

    // Frame set-up (RenderSystem.cpp).
    void collectItems(const std::vector<Renderer*>& renderers);
    void orderCameras(const std::vector<Camera*>& cameras);

    // Shadows from the sun (ShadowPass.cpp).
    void shadowPass(rendering::FrameContext& f);

    // One camera (CameraPass.cpp): what it sees, in which order, under which lights, into
    // which target; then its opaque draws.
    void cull(const Camera& cam, const rendering::CameraView& v, rendering::FrameContext& f);
    void buildDrawList(const Camera& cam, const rendering::CameraView& v);
    void fillFrameBlock(const rendering::CameraView& v, const rendering::FrameContext& f, const std::vector<Light*>& lights);
    // Binds the camera's target, viewport and frame block and clears; false when its
    // rectangle covers no pixels. skyPass: the sky is drawn behind the scene.
    bool bindTarget(const Camera& cam, rendering::FrameContext& f, bool& skyPass);
    rendering::ScenePass beginScene(bool skyPass);
    // Draws up to the first draw of the transparent queue and returns its index.
    size_t drawOpaque(rendering::ScenePass& pass, rendering::FrameContext& f);
    // Draws the list from begin on, stopping before the transparent queue when asked;
    // returns where it stopped.
    size_t submitDraws(rendering::ScenePass& pass, size_t begin, bool stopAtTransparentQueue, rendering::FrameContext& f);
    void endScene();

    // After the opaque queue (TransparentPass.cpp).
    void drawSky(rendering::ScenePass& pass, rendering::FrameContext& f);
    // The rest of the list from begin, where drawOpaque stopped.
    void drawTransparent(rendering::ScenePass& pass, size_t begin, rendering::FrameContext& f);
    void setBlending(rendering::ScenePass& pass, bool on);

    // The screen buffer and the overlay (ScreenPass.cpp).
    void prepareScreen(rendering::FrameContext& f, int width, int height);
    void presentScreen(rendering::FrameContext& f);
    void drawOverlay(const std::function<void()>& overlay);
};

}  // namespace lj
