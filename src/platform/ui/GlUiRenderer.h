#pragma once
// Draws the user interface's draw list with OpenGL 3.3 core (or GLES 3): one small
// shader, one streamed vertex buffer, one draw per batch. Needs the GL context of the
// window (or of an offscreen surface) current on this thread while it lives.
//
// It draws into whatever framebuffer is bound, over what is there, with alpha
// blending, and leaves depth testing and face culling off.
#include "platform/ui/UiSystem.h"

#include <cstdint>
#include <vector>

namespace lj {

class GlUiRenderer final : public UiRenderer {
public:
    GlUiRenderer();
    ~GlUiRenderer() override;
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // False when the shader could not be built (logged); draw() then does nothing.
    bool ok() const { return program_ != 0; }
    void draw(const UiDrawList& list) override;

    // Uploads an RGBA picture (rows from the bottom unless topDown) as a texture the
    // widgets can show; the GL texture is deleted when the last copy of the handle goes.
    static UiTexture CreateTexture(int width, int height, const uint8_t* rgba, bool topDown = false);

private:
    unsigned atlasTexture(const FontAtlas& atlas);
    static constexpr int kRing = 3;
    unsigned program_ = 0, ebo_ = 0, white_ = 0;
    unsigned vaos_[kRing] = {}, vbos_[kRing] = {};
    int uScreen_ = -1, uTex_ = -1, uAtlas_ = -1;
    size_t vboBytes_[kRing] = {};
    int ring_ = 0;
    size_t indexQuads_ = 0;
    struct Atlas {
        uint64_t serial;
        unsigned id;
    };
    std::vector<Atlas> atlases_;
};

}  // namespace lj
