/*
 * Keeps textures as plain CPU state and creates their GL objects on demand, when a GL name or
 * framebuffer is asked for. A picture's pixels carry a version number, and glId uploads them when
 * that differs from the version last sent. Render textures instead compare the wanted size with
 * the built one and remake their storage. Both remember which context generation their names
 * belong to, so after the context is replaced they start again without touching the old names.
 * Sampling settings are cached too, and sent when they change.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/UserFile.h"
#include "platform/render/Gl.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

namespace lj {

namespace {
// Adding a half rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }
// A compressed picture of kMaxSize a side stays far below this.
constexpr std::uint64_t kMaxPictureFileBytes = 128u << 20;
}  // namespace

// The name is deleted only in the context generation that made it; in a later one the same number
// could belong to another texture.
Texture::~Texture() {
    if (id_ && gl::available() && glGen_ == gl::generation()) glDeleteTextures(1, &id_);
}

// A true result tells the subclass to forget its own GL state as well, such as the uploaded
// version or the framebuffer. The old names are dropped without being deleted, as they went with
// their context.
bool Texture::checkContext() {
    if (glGen_ == gl::generation()) return false;
    glGen_ = gl::generation();
    id_ = 0;
    appliedWrap_ = appliedFilter_ = 0;
    return true;
}

unsigned Texture::glId() { return id_; }

namespace {
unsigned wrapOf(TextureWrapMode m) { return m == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; }
// Folds both inputs into one number so that a change in either is noticed: Point without mipmaps
// is 1, Trilinear with them is 2 + 10 + 1 = 13.
unsigned filterOf(FilterMode m, bool mipmaps) { return static_cast<unsigned>(m) + (mipmaps ? 10u : 0u) + 1u; }  // 0 means "not set yet"
}  // namespace

// Acts on whatever is bound to GL_TEXTURE_2D, so the caller must bind this texture first. GL
// stores these parameters in the texture object, which is why the cached values hold until a new
// object is made.
void Texture::applySampling(bool mipmaps) {
    unsigned wrap = wrapOf(wrapMode);
    unsigned filter = filterOf(filterMode, mipmaps);
    if (wrap != appliedWrap_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
        appliedWrap_ = wrap;
    }
    if (filter != appliedFilter_) {
        GLint mag = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // Without mipmaps the minifying filter must not ask for them: GL treats such a texture as
        // incomplete, and its default filter does ask.
        GLint min = mag;
        if (mipmaps && filterMode == FilterMode::Trilinear) min = GL_LINEAR_MIPMAP_LINEAR;
        else if (mipmaps && filterMode == FilterMode::Bilinear) min = GL_LINEAR_MIPMAP_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        appliedFilter_ = filter;
    }
}

// ------------------------------------------------------------------ Texture2D

Texture2D::Texture2D(int w, int h, const Color& fill) {
    // Resize clamps the sides, so the fill below runs over the real pixel count rather than w
    // times h.
    Resize(w, h);
    uint8_t c[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        for (int k = 0; k < 4; ++k) pixels_[i + static_cast<size_t>(k)] = c[k];
}

// The old picture is discarded, not scaled: the pixels become opaque white. Sides are held to
// 1..kMaxSize, so a texture has at least one pixel.
void Texture2D::Resize(int w, int h) {
    width_ = Mathf::Clamp(w, 1, kMaxSize);
    height_ = Mathf::Clamp(h, 1, kMaxSize);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
    Apply();
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    std::string why;
    if (DecodeImage(bytes, why)) return true;
    Debug::LogWarning("Texture '{}': {}", name, why);
    return false;
}

bool Texture2D::DecodeImage(std::span<const uint8_t> bytes, std::string& why) {
    // stb takes the length as an int, so larger inputs are refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        why = "no picture data";
        return false;
    }
    int w = 0, h = 0, n = 0;
    int len = static_cast<int>(bytes.size());
    // Reads just the header, so an oversized picture is refused before memory is taken for its
    // pixels. At the limit, 8192 x 8192 x 4 is 256 MiB.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &n)) {
        why = std::string("not a picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) {
        why = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " + std::to_string(kMaxSize) +
              " pixels a side; not loaded";
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), len, &w, &h, &n, 4);
    if (!data) {
        why = std::string("picture could not be decoded (") + stbi_failure_reason() + ")";
        return false;
    }
    // The members change from here on, after the last failure return, so a refused picture leaves
    // the texture as it was.
    width_ = w;
    height_ = h;
    // Pictures are stored top row first; GL wants the bottom row first.
    size_t row = static_cast<size_t>(w) * 4;
    pixels_.resize(row * static_cast<size_t>(h));
    // For three rows, y 0 copies source row 2, y 1 copies row 1 and y 2 copies row 0.
    for (int y = 0; y < h; ++y)
        std::copy(data + row * static_cast<size_t>(h - 1 - y), data + row * static_cast<size_t>(h - y),
                  pixels_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    stbi_image_free(data);
    Apply();
    return true;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
    // The path comes from stored or user data (a livery): only a regular file of a
    // picture's size is read.
    std::string why;
    const auto text = UserFile::readRegular(path, kMaxPictureFileBytes, why);
    if (!text) {
        Debug::LogWarning("Texture file '{}' cannot be opened: {}", path, why);
        return nullptr;
    }
    std::vector<uint8_t> bytes(text->begin(), text->end());
    // The 2 x 2 size is a placeholder that decoding replaces.
    auto t = std::make_shared<Texture2D>(2, 2);
    // Set before decoding so that a warning from LoadImage names the path.
    t->name = path;
    if (!t->LoadImage(bytes)) return nullptr;
    return t;
}

// Writes outside the picture are ignored. The version is left alone, so call Apply after a batch
// of writes or the GPU keeps the old pixels.
void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Four bytes a pixel, row by row: in a texture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = toByte(c.r);
    pixels_[i + 1] = toByte(c.g);
    pixels_[i + 2] = toByte(c.b);
    pixels_[i + 3] = toByte(c.a);
}

// Coordinates outside give the nearest edge pixel, unlike SetPixel, which ignores them.
Color Texture2D::GetPixel(int x, int y) const {
    x = Mathf::Clamp(x, 0, width_ - 1);
    y = Mathf::Clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return Color::Bytes(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    auto wrap = [&](int i, int n) {
        if (wrapMode == TextureWrapMode::Clamp) return Mathf::Clamp(i, 0, n - 1);
        // The remainder keeps the sign in C++, so -1 % 4 is -1 and needs n added to reach 3.
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    // Converting NaN or infinity to int is undefined, so these stop here.
    if (!std::isfinite(u) || !std::isfinite(v)) return GetPixel(0, 0);
    // Pixel centres lie at half steps. With a width of 4, u 0.5 gives 1.5, an even mix of pixels 1
    // and 2; u 0 gives -0.5, which mixes pixel 0 with pixel 3 when repeating, or with itself when
    // clamping.
    float fx = u * static_cast<float>(width_) - 0.5f, fy = v * static_cast<float>(height_) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    Color a = GetPixel(wrap(x0, width_), wrap(y0, height_)), b = GetPixel(wrap(x0 + 1, width_), wrap(y0, height_));
    Color c = GetPixel(wrap(x0, width_), wrap(y0 + 1, height_)), d = GetPixel(wrap(x0 + 1, width_), wrap(y0 + 1, height_));
    return Color::Lerp(Color::Lerp(a, b, tx), Color::Lerp(c, d, tx), ty);
}

unsigned Texture2D::glId() {
    if (!gl::available()) return 0;
    // version_ starts at 1, so an uploaded_ of 0 forces the pixels to be sent to the new context.
    if (checkContext()) uploaded_ = 0;
    bool mips = filterMode != FilterMode::Point;
    // Nothing to send: no binding either (a material's textures are asked for at every
    // bind, and the renderer binds them on their units itself).
    if (id_ && uploaded_ == version_ && uploadedSrgb_ == sRGB && appliedWrap_ == wrapOf(wrapMode) &&
        appliedFilter_ == filterOf(filterMode, mips))
        return id_;
    bool fresh = !id_;
    if (fresh) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    gl::countTextureBinding();
    // sRGB selects the internal format, so switching it needs a new upload even with unchanged
    // pixels.
    if (uploaded_ != version_ || uploadedSrgb_ != sRGB) {
        uploaded_ = version_;
        uploadedSrgb_ = sRGB;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    }
    applySampling(mips);
    return id_;
}

// Built at the first call and shared by all callers, so a change to its pixels or settings shows
// everywhere it is used.
const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    static auto t = [] {
        auto x = std::make_shared<Texture2D>(4, 4, Color::white());
        x->name = "white";
        return x;
    }();
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static auto t = [] {
        auto x = std::make_shared<Texture2D>(4, 4, Color::black());
        x->name = "black";
        return x;
    }();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Checker(int size, int cells, const Color& a, const Color& b) {
    auto t = std::make_shared<Texture2D>(size, size);
    t->name = "checker";
    cells = std::max(1, cells);
    // With size 64 and 8 cells, s is 8: pixel (9, 0) falls in cell 1 + 0, which is odd and takes
    // b, while (9, 8) gives 1 + 1 and takes a. More cells than pixels gives squares of one pixel.
    int s = std::max(1, t->width() / cells);
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, ((x / s + y / s) % 2) ? b : a);
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Atlas(int cellSize, int cols, int rows, const std::vector<Color>& cells) {
    cellSize = Mathf::Clamp(cellSize, 1, 512);
    cols = Mathf::Clamp(cols, 1, 64);
    rows = Mathf::Clamp(rows, 1, 64);
    auto t = std::make_shared<Texture2D>(cellSize * cols, cellSize * rows, Color::black());
    t->name = "atlas";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            size_t i = static_cast<size_t>(r * cols + c);
            // Cells beyond the end of the list are black.
            Color col = i < cells.size() ? cells[i] : Color::black();
            // Pixel rows count from the bottom: with 3 rows of 16 pixels, row 0 starts at y 32 and
            // row 2 at y 0.
            int y0 = (rows - 1 - r) * cellSize;  // row 0 at the top of the picture
            for (int y = 0; y < cellSize; ++y)
                for (int x = 0; x < cellSize; ++x) t->SetPixel(c * cellSize + x, y0 + y, col);
        }
    // Point filtering keeps neighbouring cells from bleeding into each other.
    t->filterMode = FilterMode::Point;
    t->Apply();
    return t;
}

// ------------------------------------------------------------------ RenderTexture

RenderTexture::RenderTexture(int w, int h, int depthBits) : depthBits_(depthBits) {
    width_ = Mathf::Clamp(w, 1, 8192);
    height_ = Mathf::Clamp(h, 1, 8192);
    wrapMode = TextureWrapMode::Clamp;
    filterMode = FilterMode::Bilinear;
}

// Frees the framebuffer and depth buffer; the base destructor then deletes the colour texture.
RenderTexture::~RenderTexture() {
    if (gl::available() && glGen_ == gl::generation()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
}

// Just records the size. The next build sees that it differs from builtW_ and builtH_ and remakes
// the storage, losing the picture.
void RenderTexture::Resize(int w, int h) {
    width_ = Mathf::Clamp(w, 1, 8192);
    height_ = Mathf::Clamp(h, 1, 8192);
}

// Needs a GL context, which the callers check. A rebuild leaves this framebuffer bound and the
// early return does not, so callers must not count on either.
void RenderTexture::build() {
    if (checkContext()) fbo_ = depth_ = 0;
    if (fbo_ && builtW_ == width_ && builtH_ == height_) return;
    if (!id_) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    gl::countTextureBinding();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Zeroed so that applySampling sends all its parameters.
    appliedWrap_ = appliedFilter_ = 0;
    applySampling(false);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id_, 0);
    // Any positive depthBits_ gives a 24-bit buffer; zero leaves colour alone.
    if (depthBits_ > 0) {
        if (!depth_) glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("Render texture '{}' ({}x{}) is incomplete", name, width_, height_);
    builtW_ = width_;
    builtH_ = height_;
}

unsigned RenderTexture::glId() {
    if (!gl::available()) return 0;
    GLint prev = 0;
    // build may bind its own framebuffer, so the current one is saved and put back; asking for the
    // texture does not redirect the caller's drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    build();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    glBindTexture(GL_TEXTURE_2D, id_);
    gl::countTextureBinding();
    applySampling(false);
    return id_;
}

// Returns the name without promising that it is bound; the caller binds it.
unsigned RenderTexture::framebuffer() {
    if (!gl::available()) return 0;
    build();
    return fbo_;
}

std::vector<uint8_t> RenderTexture::ReadPixels() {
    std::vector<uint8_t> out;
    if (!gl::available()) return out;
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    build();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Sized after build, from the same width and height that the read uses, so the buffer holds
    // the whole picture.
    out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
    return out;
}

}  // namespace lj
