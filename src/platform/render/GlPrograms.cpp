// The GL side of the renderer: the context flags, the shaders by name, the programs behind
// them, and the GL objects and state caches the passes share.
#include "platform/core/Log.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace lj {

#include "platform/render/Shaders.inl"

// ------------------------------------------------------------------ GL availability

namespace gl {
namespace {
bool g_available = false;
bool g_es = false;
// Starts at 0 and becomes 1 with the first context.
unsigned g_generation = 0;
unsigned g_textureBindings = 0;
}  // namespace
unsigned textureBindings() { return g_textureBindings; }
void countTextureBinding() { ++g_textureBindings; }
bool available() { return g_available; }
// Only a change from off to on counts as a new context: on, on, off, on gives generation 2.
// Turning it off leaves the number alone.
void setAvailable(bool on) {
    if (on && !g_available) ++g_generation;
    g_available = on;
}
unsigned generation() { return g_generation; }
void setEs(bool es) { g_es = es; }
// GLSL wants #version ahead of everything else, so compile() puts this text first. ES has no
// default precision for floats in fragment shaders or for sampler2DShadow, hence the extra lines.
// The flag is read at each compile, so setEs() must come before the programs are built.
const char* versionHeader() {
    return g_es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                : "#version 330 core\n";
}
}  // namespace gl

// ------------------------------------------------------------------ shaders by name

Shader* Shader::Find(std::string_view name) {
    static const std::vector<std::string_view> surface = {"_Color", "_MainTex", "_MainTex_ST", "_EmissionColor",
                                                          "_EmissionMap", "_EmissionMapScaleOffset", "_Glossiness",
                                                          "_Cutoff"};
    static const std::vector<std::string_view> sky = {"_SkyTop", "_SkyHorizon", "_SkyGround", "_SunSize", "_Stars",
                                                      "_Exposure", "_SunColor", "_LightScale", "_AmbientSky",
                                                      "_AmbientGround", "_FogColor"};
    // The four surface shaders share one GL program; whether a surface is lit reaches it as a
    // uniform in bindMaterial(). The array is static, so the returned pointers stay valid and
    // callers do not own them.
    static std::array<Shader, 6> all = {
        Shader("Standard", Program::Standard, true, false, 2000, surface),
        Shader("Unlit", Program::Standard, false, false, 2000, surface),
        Shader("Transparent", Program::Standard, true, true, 3000, surface),
        Shader("Unlit/Transparent", Program::Standard, false, true, 3000, surface),
        Shader("Skybox", Program::Sky, false, false, 1000, sky),
        Shader("Particles", Program::Particles, false, true, 3100, {"_Color", "_MainTex"}),
    };
    // Names must match exactly, including case. An unknown one gives null, so callers have to test
    // the result.
    for (Shader& s : all)
        if (s.name() == name) return &s;
    Debug::LogWarning("Shader '{}' not found", name);
    return nullptr;
}

// ------------------------------------------------------------------ programs

namespace rendering {

namespace {

// The source is the version header, then the shared frame block, then the body, so a body must not
// carry its own #version line. A shader that fails is still returned: the link then fails and is
// logged too, and the game goes on running.
GLuint compile(GLenum type, const char* body, const char* what) {
    std::string src = std::string(gl::versionHeader()) + kFrameBlock + body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError("Shader '{}' does not compile: {}", what, log);
    }
    return s;
}

}  // namespace

void Program::build(const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // GL only marks attached shaders for deletion and frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        Debug::LogError("Shader '{}' does not link: {}", what, log);
    }
    // A newly linked program has its uniforms at their defaults, so nothing remembered from an
    // earlier one may count as already sent.
    forgetSent();
    // Version 330 shaders cannot name a block's binding point themselves, so it is set here. Point
    // 0 must match the one uploadFrameBlock() binds to.
    GLuint block = glGetUniformBlockIndex(id, "Frame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(id, block, 0);
    // glUniform calls write to the program in use, so this has to precede the sampler settings
    // below. The program stays in use afterwards.
    glUseProgram(id);
    // One list of names serves every program. A uniform the program lacks gives -1, which
    // glUniform calls silently ignore.
    auto loc = [&](const char* n) { return glGetUniformLocation(id, n); };
    color = loc("uColor");
    mainST = loc("uMainST");
    emissionColor = loc("uEmissionColor");
    emissionST = loc("uEmissionST");
    hasEmission = loc("uHasEmissionMap");
    gloss = loc("uGloss");
    lit = loc("uLit");
    mainSrgb = loc("uMainTexSrgb");
    bump = loc("uBumpScale");
    cutoff = loc("uCutoff");
    receiveShadows = loc("uReceiveShadows");
    lightViewProj = loc("uLightViewProj");
    skyTop = loc("uSkyTop");
    skyHorizon = loc("uSkyHorizon");
    skyGround = loc("uSkyGround");
    skySun = loc("uSkySun");
    skyMisc = loc("uSkyMisc");
    peaks = loc("uPeaks");
    peakCount = loc("uPeakCount");
    // Sampler units stay with the program, so setting them once is enough. Units 0 and 1 must
    // agree with the bindUnit() calls in bindMaterial().
    if (GLint t = loc("uMainTex"); t >= 0) glUniform1i(t, 0);
    if (GLint t = loc("uEmissionMap"); t >= 0) glUniform1i(t, 1);
    if (GLint t = loc("uShadowMap"); t >= 0) glUniform1i(t, 2);
}

void Program::release() {
    if (id) glDeleteProgram(id);
    id = 0;
}

}  // namespace rendering

// ------------------------------------------------------------------ GL objects and state

void RenderSystem::Impl::initGl() {
    // The flag is raised before building, so a program that fails is not rebuilt and logged again
    // on each call. releaseGl() clears it, and the next call then builds everything anew.
    if (glReady) return;
    glReady = true;
    standard.build(kStandardVS, kStandardFS, "Standard");
    sky.build(kSkyVS, kSkyFS, "Skybox");
    particles.build(kParticleVS, kParticleFS, "Particles");
    shadow.build(kShadowVS, kShadowFS, "Shadow");
}

void RenderSystem::Impl::releaseGl() {
    // Without this a run that never built anything would still make GL calls, which need a current
    // context.
    if (!glReady) return;
    standard.release();
    sky.release();
    particles.release();
    shadow.release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    emptyVao = 0;
    releaseStreams(instanceRing);
    releaseStreams(blockRing);
    // Only a copy of a name owned by instanceRing, whose buffers were just deleted, so it is reset
    // and not deleted again.
    instanceVbo = 0;
    screen.release();
    shadowMap.release();
    glReady = false;
}

// Picks this frame's set of buffers and starts both rings at its first one. With three sets, frame
// 7 uses set 1, last written in frame 4, which gives the GPU time to finish reading before the
// data is overwritten. Must run before the frame's first upload.
void RenderSystem::Impl::beginStreamFrame(long frame) {
    ringFrame = static_cast<int>(frame % kFramesInFlight);
    instanceRing.used = 0;
    blockRing.used = 0;
}

// Each call within a frame hands out a different buffer, so a later pass does not overwrite data
// that an earlier pass's draws still need. The buffer is left bound to target, and the upload
// methods rely on that.
GLuint RenderSystem::Impl::nextStreamBuffer(StreamRing& ring, GLenum target, size_t bytes) {
    std::vector<StreamBuffer>& set = ring.frames[static_cast<size_t>(ringFrame)];
    if (ring.used == set.size()) set.push_back({});  // a frame with more passes than before
    StreamBuffer& b = set[ring.used++];
    if (!b.id) glGenBuffers(1, &b.id);
    glBindBuffer(target, b.id);
    // A new buffer gets storage even for zero bytes, at least 256. A first request of 1000 bytes
    // allocates 1500; a later one of 1600 takes max(2400, 3000, 256) = 3000.
    if (bytes > b.capacity || !b.capacity) {
        // Room to grow, so a scene that gains a few objects does not re-create it again.
        b.capacity = std::max({bytes + bytes / 2, b.capacity * 2, size_t{256}});
        // Allocates without filling and drops the old contents, which is fine because the callers
        // write their data right after.
        glBufferData(target, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    return b.id;
}

void RenderSystem::Impl::releaseStreams(StreamRing& ring) {
    for (std::vector<StreamBuffer>& set : ring.frames) {
        for (StreamBuffer& b : set)
            if (b.id) glDeleteBuffers(1, &b.id);
        // Dropping the entries too makes nextStreamBuffer() generate new names instead of using
        // deleted ones.
        set.clear();
    }
    ring.used = 0;
}

void RenderSystem::Impl::uploadInstances() {
    size_t bytes = instances.size() * sizeof(rendering::Instance);
    // The name changes from one upload to the next, so vertex attributes must be pointed at the
    // new instanceVbo before drawing. An empty list still takes a buffer and only skips the copy.
    instanceVbo = nextStreamBuffer(instanceRing, GL_ARRAY_BUFFER, bytes);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void RenderSystem::Impl::uploadFrameBlock() {
    GLuint b = nextStreamBuffer(blockRing, GL_UNIFORM_BUFFER, sizeof(rendering::FrameBlock));
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(rendering::FrameBlock), &block);
    // Draws issued from here on read this block; earlier draws keep the buffer they were issued
    // with.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, b);
}

// Program p must already be in use, since the uniforms go to the current program.
void RenderSystem::Impl::bindMaterial(const Program& p, Material* m) {
    // While a material stays bound, a change to it reaches GL only if its version() changes.
    if (boundMaterial == m && boundMaterialVersion == m->version()) return;
    boundMaterial = m;
    boundMaterialVersion = m->version();
    Shader* s = m->shader();
    // glId() may upload, which binds on the active unit: take every id first, and forget
    // what the units held if one did.
    const unsigned bindings = gl::textureBindings();
    // Held as a shared pointer because sRGB is still read from it further down.
    std::shared_ptr<Texture> main = m->mainTexture();
    GLuint mainId = main ? main->glId() : 0;
    // A missing texture, or one without a GL name, is replaced by white, since sampling an empty
    // unit would give black.
    if (!mainId) mainId = Texture2D::whiteTexture()->glId();
    GLuint emId = 0, emBound = 0;
    if (&p == &standard) {
        std::shared_ptr<Texture> em = m->GetTexture("_EmissionMap");
        emId = em ? em->glId() : 0;
        emBound = emId ? emId : Texture2D::blackTexture()->glId();
    }
    // If an upload ran while unit 1 was active, unit 1 now holds that texture whatever the cache
    // says, and bindUnit() could wrongly skip a binding.
    if (gl::textureBindings() != bindings) forgetUnits();
    if (&p == &standard) bindUnit(1, emBound);
    bindUnit(0, mainId);
    // Unit 0 is left active even if no binding had to change, so a later upload lands on a known
    // unit.
    if (activeUnit != 0) {
        glActiveTexture(GL_TEXTURE0);
        activeUnit = 0;
    }
    Color c = m->color();
    p.set4(Program::kColor, p.color, {c.r, c.g, c.b, c.a});
    Vector4 st = m->GetVector("_MainTex_ST");
    p.set4(Program::kMainST, p.mainST, {st.x, st.y, st.z, st.w});
    if (&p == &standard) {
        p.set1(Program::kHasEmission, p.hasEmission, emId ? 1.f : 0.f);
        Color e = m->GetColor("_EmissionColor");
        p.set4(Program::kEmissionColor, p.emissionColor, {e.r, e.g, e.b, e.a});
        Vector4 est = m->GetVector("_EmissionMapScaleOffset");
        p.set4(Program::kEmissionST, p.emissionST, {est.x, est.y, est.z, est.w});
        p.set1(Program::kGloss, p.gloss, Mathf::Clamp01(m->GetFloat("_Glossiness", 0.2f)));
        p.set1(Program::kLit, p.lit, s && s->lit() ? 1.f : 0.f);
        // Without a cutoff the value is -1, below the whole 0 to 1 range of alpha.
        p.set1(Program::kCutoff, p.cutoff, m->GetFloat("_Cutoff", -1.f));
        p.set1(Program::kMainSrgb, p.mainSrgb, main && main->sRGB ? 1.f : 0.f);
        p.set1(Program::kBump, p.bump, m->GetFloat("_BumpScale", 0.f));
    }
    setCull(!m->doubleSided);
}

}  // namespace lj
