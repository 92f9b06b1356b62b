#pragma once
// The screen: the drawable size in pixels (the window's, or the headless size).
namespace lj {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    static bool fullScreen() { return fullScreen_; }
    // Set by the display when the window opens or changes size; tests may set it too.
    static void setSize(int w, int h) {
        width_ = w > 0 ? w : 1;
        height_ = h > 0 ? h : 1;
    }
    static void setDpi(float d) { dpi_ = d > 0.f ? d : 96.f; }
    static void setFullScreenFlag(bool f) { fullScreen_ = f; }

private:
    static inline int width_ = 1280, height_ = 720;
    static inline float dpi_ = 96.f;
    static inline bool fullScreen_ = false;
};

}  // namespace lj
