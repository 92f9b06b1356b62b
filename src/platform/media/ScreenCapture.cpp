/*
 * Queues screenshot requests during a frame and writes them when the engine calls the end-of-frame
 * hook, so that they show the finished picture. CaptureScreenshot only adds to the queue;
 * CaptureSystem then reads the screen once and passes the pixels to the PNG or JPEG writer. Pixels
 * travel as bottom-row-first RGBA and are turned over just before encoding. The texture capture
 * skips the queue and reads the screen at the moment of the call.
 */
#include "platform/media/ScreenCapture.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/UserFile.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lj {

namespace {

struct Request {
    std::string path;
    std::function<void(const std::string&)> done;
};

class CaptureSystem : public EngineSystem {
public:
    std::vector<Request> pending;
    void endOfFrame() override {
        if (pending.empty()) return;
        // The queue is emptied before any callback runs, so a `done` that asks for another
        // screenshot adds to the next batch instead of changing the list being walked.
        std::vector<Request> now;
        now.swap(pending);
        PixelImage img = ScreenCapture::ReadScreen();
        for (Request& r : now) {
            std::string ext = std::filesystem::path(r.path).extension().string();
            // tolower is undefined for negative values, which a plain char can hold for non-ASCII
            // bytes, hence the cast.
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            bool ok = (ext == ".jpg" || ext == ".jpeg") ? ScreenCapture::WriteJpg(r.path, img)
                                                        : ScreenCapture::WritePng(r.path, img);
            if (r.done) r.done(ok ? r.path : std::string());
        }
    }
    // Requests still waiting at a reset are dropped without their `done` being called.
    void onReset() override { pending.clear(); }
};

// Created and registered with the engine on first use, so the hook costs nothing until a
// screenshot is asked for.
CaptureSystem& system() {
    static CaptureSystem* s = [] {
        auto* c = new CaptureSystem();
        Engine::instance().addSystem(c);
        return c;
    }();
    return *s;
}

// stb writes top row first.
std::vector<uint8_t> topDown(const PixelImage& img, int channels) {
    size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    std::vector<uint8_t> out(w * h * static_cast<size_t>(channels));
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // With h = 2, output row 0 reads source row 1 and output row 1 reads row 0. The source
            // step is 4 bytes per pixel even when only 3 channels are copied.
            const uint8_t* src = &img.rgba[((h - 1 - y) * w + x) * 4];
            uint8_t* dst = &out[(y * w + x) * static_cast<size_t>(channels)];
            for (int c = 0; c < channels; ++c) dst[c] = src[c];
            if (channels == 4) dst[3] = 255;  // the screen is opaque
        }
    return out;
}

bool valid(const PixelImage& img, const std::string& path) {
    // topDown() indexes by width and height alone, so the buffer must hold exactly width * height
    // * 4 bytes.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4) {
        Debug::LogError("Screenshot '{}': no picture to write", path);
        return false;
    }
    // A pipe or device at that name would block or swallow the write.
    std::string why;
    if (!UserFile::writableAsRegular(path, why)) {
        Debug::LogError("Screenshot '{}' cannot be written: {}", path, why);
        return false;
    }
    // A directory that cannot be made is not reported here; the encoder then fails to open the
    // file and its caller logs that.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    return true;
}

}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int superSize, std::function<void(const std::string&)> done) {
    if (superSize > 1) Debug::LogWarning("Screenshot '{}': super size {} is not supported; writing screen size", path, superSize);
    if (path.empty()) {
        Debug::LogError("Screenshot: no file name");
        // This refusal calls `done` at once, inside the call, rather than at the end of the frame.
        if (done) done(std::string());
        return;
    }
    system().pending.push_back({path, std::move(done)});
}

PixelImage ScreenCapture::ReadScreen() {
    PixelImage img;
    img.rgba = RenderSystem::instance().readScreen(img.width, img.height);
    // No pixels came back, so an opaque black picture of the screen's size is built: zeros, then
    // 255 in every fourth byte.
    if (img.rgba.empty()) {
        img.width = Screen::width();
        img.height = Screen::height();
        img.rgba.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    }
    return img;
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    PixelImage img = ReadScreen();
    auto t = std::make_shared<Texture2D>(img.width, img.height);
    t->name = "Screenshot";
    t->pixels() = std::move(img.rgba);
    t->Apply();
    return t;
}

bool ScreenCapture::WritePng(const std::string& path, const PixelImage& img) {
    if (!valid(img, path)) return false;
    std::vector<uint8_t> data = topDown(img, 4);
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, data.data(), img.width * 4)) {
        Debug::LogError("Screenshot '{}' cannot be written", path);
        return false;
    }
    return true;
}

bool ScreenCapture::WriteJpg(const std::string& path, const PixelImage& img, int quality) {
    if (!valid(img, path)) return false;
    std::vector<uint8_t> data = topDown(img, 3);
    if (!stbi_write_jpg(path.c_str(), img.width, img.height, 3, data.data(), std::clamp(quality, 1, 100))) {
        Debug::LogError("Screenshot '{}' cannot be written", path);
        return false;
    }
    return true;
}

}  // namespace lj
