#pragma once
// Textures: RGBA8 pictures kept on the CPU and uploaded when first used after a change,
// and render textures that cameras draw into.
#include "platform/math/Math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lj {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Trilinear;
    // The pixels are sRGB colours: the GPU decodes them to linear light when sampling
    // (lit surfaces work in linear light). Off for pictures shown as they are.
    bool sRGB = false;

    int width() const { return width_; }
    int height() const { return height_; }
    // The GL texture name, uploading first if needed; 0 without a GL context.
    virtual unsigned glId();

protected:
    Texture() = default;
    int width_ = 0, height_ = 0;
    unsigned id_ = 0;
    unsigned appliedWrap_ = 0, appliedFilter_ = 0;
    unsigned glGen_ = 0;
    void applySampling(bool mipmaps);
    // Forgets GL names made in an earlier context; true when they were forgotten.
    bool checkContext();
};

class Texture2D : public Texture {
public:
    // The largest side accepted from a picture file; larger ones are refused.
    static constexpr int kMaxSize = 8192;

    Texture2D(int width, int height, const Color& fill = Color::white());

    // Decodes PNG, JPEG, BMP, TGA or GIF bytes; the texture takes the picture's size.
    // Corrupt or oversized data leaves the texture as it was, logs, and returns false.
    bool LoadImage(std::span<const uint8_t> bytes);
    // The same without the log line: the reason goes to `why`. Safe on a worker thread for
    // a texture no one else holds yet (it touches only the pixels, not GL).
    bool DecodeImage(std::span<const uint8_t> bytes, std::string& why);
    // Reads a picture file; nullptr (with a log line) when it cannot.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    // Texture coordinates 0..1 (wrapping as the texture does), bilinear.
    Color GetPixelBilinear(float u, float v) const;
    // Row-major RGBA8 from the bottom row up, as GL reads them.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void Resize(int width, int height);
    // Marks the pixels changed; the GPU copy is refreshed before the next draw.
    void Apply() { ++version_; }
    unsigned glId() override;

    // Shared plain textures for materials without a picture.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();
    // A two-colour checker of `cells` × `cells` squares.
    static std::shared_ptr<Texture2D> Checker(int size, int cells, const Color& a, const Color& b);
    // An atlas of cols × rows cells, each filled with its own colour from `cells` (row 0 at the top).
    static std::shared_ptr<Texture2D> Atlas(int cellSize, int cols, int rows, const std::vector<Color>& cells);

private:
    std::vector<uint8_t> pixels_;
    unsigned version_ = 1, uploaded_ = 0;
    bool uploadedSrgb_ = false;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    ~RenderTexture() override;
    unsigned glId() override;
    // The framebuffer to draw into; 0 without GL.
    unsigned framebuffer();
    // Reads the texture back (RGBA8, bottom row first); empty without GL.
    std::vector<uint8_t> ReadPixels();
    void Resize(int width, int height);

private:
    int depthBits_;
    unsigned fbo_ = 0, depth_ = 0;
    int builtW_ = 0, builtH_ = 0;
    void build();
};

}  // namespace lj
