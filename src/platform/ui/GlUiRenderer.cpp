/*
 * Turns a list of textured, coloured quads into OpenGL draw calls. Construction builds one shader
 * program and a ring of vertex arrays that share one index buffer; if the program fails, no
 * buffers or textures are made and drawing does nothing. For each frame, the vertices are copied
 * into the next ring buffer and the batches are drawn in list order, so later ones cover earlier
 * ones. Glyph atlases become GL textures the first time a batch needs them and stay cached until
 * destruction. Picture textures are made separately and owned by their handles, not by the
 * renderer.
 */
#include "platform/ui/GlUiRenderer.h"

#include "platform/core/Log.h"
#include "platform/ui/Font.h"

#include <epoxy/gl.h>

#include <string>

namespace lj {
namespace {

// Positions arrive in pixels with y up and are mapped to -1..1: on an 800 pixel wide screen x =
// 600 gives 600 / 800 * 2 - 1 = 0.5. The attribute locations must match those set up in the
// constructor. There is no version line here because compile() puts it in front.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out float vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The kind is a float, so it is tested against the midpoints 0.5 and 1.5 rather than for equality.
// A glyph takes its colour from the vertex and its alpha from coverage times the vertex alpha.
const char* kFragment = R"(
uniform sampler2D uTex;    // the batch's pictures
uniform sampler2D uAtlas;  // the batch's glyphs: coverage in red
in vec2 vUv;
in vec4 vColor;
flat in float vKind;  // 0 plain colour, 1 picture, 2 glyph
out vec4 fragColor;
void main() {
    // Both sampled outside any branch, so texture lookups stay in uniform control flow.
    vec4 picture = texture(uTex, vUv);
    float coverage = texture(uAtlas, vUv).r;
    vec4 t = vKind > 1.5 ? vec4(1.0, 1.0, 1.0, coverage) : (vKind > 0.5 ? picture : vec4(1.0));
    fragColor = t * vColor;
}
)";

// Prefixes the body with the version header of the running API, so one source serves desktop GL
// and GLES. Returns 0 after logging a failure; otherwise the caller owns the shader and must
// delete it.
GLuint compile(GLenum type, const char* body) {
    std::string src = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision mediump float;\n";
    src += body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError("UI renderer: shader does not compile: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlUiRenderer::GlUiRenderer() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok) {
            program_ = p;
        } else {
            char log[1024] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            Debug::LogError("UI renderer: shader does not link: {}", log);
            glDeleteProgram(p);
        }
    }
    // A shader attached to a linked program is only marked for deletion and lives as long as the
    // program, so both can be released here whether or not the link worked.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uAtlas_ = glGetUniformLocation(program_, "uAtlas");

    glGenVertexArrays(kRing, vaos_);
    glGenBuffers(kRing, vbos_);
    glGenBuffers(1, &ebo_);
    // Each vertex array remembers its own vertex buffer and attribute layout, so draw() switches
    // both with a single bind. The index buffer binding is also stored in the vertex array, and as
    // the name is shared, refilling that buffer later serves the whole ring.
    for (int i = 0; i < kRing; ++i) {
        glBindVertexArray(vaos_[i]);
        glBindBuffer(GL_ARRAY_BUFFER, vbos_[i]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        // GL_TRUE normalises the four colour bytes, so 255 reaches the shader as 1.0. They are
        // read in memory order as red, green, blue, alpha.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, kind)));
    }
    glBindVertexArray(0);

    // One white texel stands in where a batch has no picture or no atlas, since the shader samples
    // both textures for every fragment.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; without this setting the one-level texture
    // would be incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlUiRenderer::~GlUiRenderer() {
    for (const Atlas& a : atlases_) glDeleteTextures(1, &a.id);
    if (white_) glDeleteTextures(1, &white_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    // The names of a ring are generated together, so the first one tells whether the whole array
    // exists.
    if (vbos_[0]) glDeleteBuffers(kRing, vbos_);
    if (vaos_[0]) glDeleteVertexArrays(kRing, vaos_);
    if (program_) glDeleteProgram(program_);
}

// Finds the texture by the atlas's serial, or uploads it on first use. The upload changes the 2D
// binding of the active texture unit, so callers must bind their own textures afterwards.
unsigned GlUiRenderer::atlasTexture(const FontAtlas& atlas) {
    for (const Atlas& a : atlases_)
        if (a.serial == atlas.serial) return a.id;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Atlas rows are packed at one byte per texel. With the default alignment of 4, a row 510
    // texels wide would be read as 512 bytes and the following rows would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlases_.push_back({atlas.serial, id});
    return id;
}

// Draws the whole list in one pass. Blending stays enabled and the viewport stays at the list's
// screen size afterwards; the caller's previous values are not restored.
void GlUiRenderer::draw(const UiDrawList& list) {
    if (!program_ || list.vertices.empty() || list.screenWidth <= 0 || list.screenHeight <= 0) return;
    const size_t quads = list.quadCount();

    // Frames take the buffers of the ring in turn and overwrite them in place: no new
    // storage each frame (orphaning made the driver allocate), and the buffer written
    // is not the one the previous frames may still be drawing from.
    ring_ = (ring_ + 1) % kRing;
    glBindVertexArray(vaos_[ring_]);
    glBindBuffer(GL_ARRAY_BUFFER, vbos_[ring_]);
    size_t bytes = list.vertices.size() * sizeof(UiVertex);
    // Storage doubles beyond the need, so a slowly growing interface does not reallocate every
    // frame. Each ring buffer tracks its own capacity, and one that has not had its turn still has
    // zero.
    if (bytes > vboBytes_[ring_]) {
        vboBytes_[ring_] = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_[ring_]), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.vertices.data());
    // Indices depend only on the quad number, so they are rebuilt just when a list outgrows them.
    // Quad 2 owns vertices 8 to 11 and gets the triangles 8, 9, 10 and 8, 10, 11. Going from 0 to
    // 100 quads writes indices for 200.
    if (quads > indexQuads_) {
        indexQuads_ = quads * 2;
        std::vector<uint32_t> idx(indexQuads_ * 6);
        for (size_t q = 0; q < indexQuads_; ++q) {
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* p = &idx[q * 6];
            p[0] = b; p[1] = b + 1; p[2] = b + 2;
            p[3] = b; p[4] = b + 2; p[5] = b + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    }

    glViewport(0, 0, list.screenWidth, list.screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so that the target's own alpha accumulates correctly.
    // Half-transparent over opaque gives 0.5 + 1 * 0.5 = 1; with the colour factors it would drop
    // to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight));
    glUniform1i(uTex_, 0);
    glUniform1i(uAtlas_, 1);
    for (const UiBatch& b : list.batches) {
        if (!b.quadCount) continue;
        // The atlas first: uploading a new one binds it on the active unit.
        unsigned glyphs = b.atlas ? atlasTexture(*b.atlas) : white_;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, glyphs);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_);
        // The last argument is a byte offset into the bound index buffer: a batch starting at quad
        // 10 begins at 10 * 6 * 4 = 240 bytes.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
    }
    // Unbinding keeps later index buffer binds elsewhere from being recorded in this vertex array.
    glBindVertexArray(0);
    glUseProgram(0);
}

// Rows are uploaded in the order given; topDown is just recorded in the handle, and whoever builds
// texture coordinates flips v from it. Bad sizes or null pixels give a default handle without
// touching GL.
UiTexture GlUiRenderer::CreateTexture(int width, int height, const uint8_t* rgba, bool topDown) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) {
        Debug::LogError("UI: refusing a {} x {} texture", width, height);
        return {};
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    UiTexture t{id, width, height, topDown};
    // The shared pointer holds null but still has a control block, so its deleter runs when the
    // last copy goes. The deleter captures the name by value, and a GL context that knows the
    // texture must be current at that moment.
    t.owner = std::shared_ptr<const void>(nullptr, [id](const void*) {
        GLuint n = id;
        glDeleteTextures(1, &n);
    });
    return t;
}

}  // namespace lj
