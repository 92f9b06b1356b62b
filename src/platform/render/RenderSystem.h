#pragma once
// The renderer: draws every enabled camera at frame step 6, then the overlay (the user
// interface), and keeps each renderer's visibility. Without a GL context (headless runs)
// it still culls, so visibility tests work, but draws nothing.
#include "platform/core/Engine.h"
#include "platform/render/Bounds.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lj {

class Renderer;
class Camera;
class Light;
class Material;
class Mesh;

class RenderSystem : public EngineSystem {
public:
    // The one renderer; created and added to the engine on first use.
    static RenderSystem& instance();

    // Called after every camera with the screen framebuffer bound, the GL context current
    // and the viewport covering the whole drawable (Screen::width() × Screen::height()).
    void setOverlayDrawer(std::function<void()> draw) { overlay_ = std::move(draw); }

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int instancedRuns = 0;  // draw calls that drew more than one renderer
        int instances = 0;      // renderers (times sub-meshes) the draw calls drew
        int visibleRenderers = 0;
        int triangles = 0;
        double cpuPrepareMs = 0.0;  // culling, sorting, light choice: before any GL call
        double cpuSubmitMs = 0.0;   // issuing the GL calls
        // The whole pass's CPU time on the frame's own thread: on a shared machine the wall
        // times above also hold the time other programs had the core.
        double threadCpuMs = 0.0;
        // Parts of the preparation: every renderer's matrix and box, the cameras' and the
        // shadow's culls, the draw lists with their sorts.
        int renderers = 0;
        double collectMs = 0.0, cullMs = 0.0, drawListMs = 0.0;
        // When render() began and ended, to tell its share of a frame's step from the UI's.
        std::chrono::steady_clock::time_point began, ended;
    };
    const Stats& stats() const { return stats_; }
    long renderedFrames() const { return frame_; }
    // Pixel size the screen cameras render at (the screen's, scaled by the quality level).
    int internalWidth() const;
    int internalHeight() const;

    // Reads the screen framebuffer (RGBA8, bottom row first); empty without GL.
    std::vector<uint8_t> readScreen(int& width, int& height) const;

    // Registration by the components.
    void add(Renderer* r);
    void remove(Renderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    void render() override;
    void onReset() override;

    // Drops every GL object (the context is going away).
    void releaseGl();
    ~RenderSystem() override;

private:
    RenderSystem();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::function<void()> overlay_;
    Stats stats_;
    long frame_ = 0;
};

}  // namespace lj
