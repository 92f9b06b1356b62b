#pragma once
// Screen capture: the final frame (3-D view and user interface) written to a PNG or JPEG
// file at the end of the frame, or read back as a texture.
#include "platform/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // bottom row first
};

class ScreenCapture {
public:
    // Writes the frame being made to `path` at its end (after the end-of-frame routines).
    // ".jpg"/".jpeg" gives JPEG, anything else PNG. `superSize` above 1 is not supported
    // and is treated as 1. `done` (optional) receives the path, or "" when writing failed.
    static void CaptureScreenshot(const std::string& path, int superSize = 1,
                                  std::function<void(const std::string&)> done = {});
    // The frame as drawn so far (call from an end-of-frame routine for the whole frame).
    // Headless runs give a black picture of the screen's size.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
    static PixelImage ReadScreen();

    // Encoders, also used for other pictures. False (with a log line) when the file
    // cannot be written.
    static bool WritePng(const std::string& path, const PixelImage& image);
    static bool WriteJpg(const std::string& path, const PixelImage& image, int quality = 90);
};

}  // namespace lj
