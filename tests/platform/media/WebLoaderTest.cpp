// The web loader fetches pictures from http and https addresses within its limits and
// opens nothing else; every refusal says why and leaves no texture.
#include "platform/core/Log.h"
#include "platform/media/ScreenCapture.h"
#include "platform/media/WebLoader.h"
#include "support/HttpServer.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lj::test {
namespace {

// Writes a real picture with the engine's own writer and returns its bytes. The file stays in the
// directory as p.png, which the file address test relies on.
std::string pngBytes(const TempDir& dir, int w, int h) {
    PixelImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w * h * 4), 200);
    const std::string path = dir.str() + "/p.png";
    EXPECT_TRUE(ScreenCapture::WritePng(path, img));
    return readBytes(path);
}

// A PNG header that claims a picture of w x h (the decoder reads the size first).
std::string claimedPng(uint32_t w, uint32_t h) {
    // The length is given explicitly here and for the bytes after the sides, since those hold
    // zeros at which a plain literal would be cut off.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends a number with its highest byte first, as PNG stores them: 13 becomes 00 00 00 0d.
    auto be = [&s](uint32_t v) {
        for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (k * 8)) & 0xff);
    };
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);
    return s + std::string(64, '\0');
}

TEST(WebLoaderTest, FetchesAPictureOverHttpAndTakesItsSize) {
    TempDir dir;
    const std::string png = pngBytes(dir, 64, 32);
    // The handler holds the picture by reference, so the picture is declared before the server and
    // outlives it.
    HttpServer server([&](const std::string&) { return HttpServer::Response{200, png, {{"Content-Type", "image/png"}}}; });
    const WebLoader::Result r = WebLoader::LoadTexture(server.url("/livery.png"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.texture->width(), 64);
    EXPECT_EQ(r.texture->height(), 32);
}

TEST(WebLoaderTest, RefusesWhatItMustNotOpen) {
    TempDir dir;
    const std::string png = pngBytes(dir, 8, 8);
    // Each path stands for one way an answer can go wrong, and paths not listed get a 404.
    HttpServer server([&](const std::string& path) -> HttpServer::Response {
        if (path == "/loop") return {302, "", {{"Location", "/loop"}}};
        if (path == "/to-file") return {302, "", {{"Location", "file:///etc/hostname"}}};
        if (path == "/to-ftp") return {302, "", {{"Location", "ftp://127.0.0.1/x.png"}}};
        if (path == "/slow") return {200, png, {}, 3000};
        // The body is a small valid picture, but the announced length is 2^40 bytes, so the
        // refusal has to come from the length alone.
        if (path == "/claims-huge") return {200, png, {}, 0, false, 1ll << 40};
        if (path == "/endless") return {200, "", {}, 0, true};
        if (path == "/text") return {200, "<html>not a picture</html>", {{"Content-Type", "text/html"}}};
        // The answer itself is tiny and well within the byte limit; only the 9000 x 9000 sides
        // claimed in its header exceed 8192. Decoded, they would need 324,000,000 bytes.
        if (path == "/huge-sides") return {200, claimedPng(9000, 9000)};
        return {404, "gone"};
    });
    WebLimits limits;
    // Well under the 3000 that the slow path waits, so that case ends by the timeout and not by an
    // answer.
    limits.timeoutMs = 600;
    limits.maxBytes = 256 * 1024;
    limits.maxRedirects = 3;
    struct Case {
        std::string url;
        std::string why;
        bool reachesServer;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/x.png", "only http, https and file", false},
        {"gopher://127.0.0.1/x", "only http, https and file", false},
        {"javascript:alert(1)", "only http, https and file", false},
        {"data:image/png;base64,AAAA", "only http, https and file", false},
        {"/etc/hostname", "only http, https and file", false},
        {"", "only http, https and file", false},
        {server.url("/loop"), "more than 3 redirects", true},
        {server.url("/to-file"), "not http or https", true},
        {server.url("/to-ftp"), "not http or https", true},
        {server.url("/claims-huge"), "larger than", true},
        {server.url("/endless"), "larger than", true},
        {server.url("/text"), "not a picture", true},
        {server.url("/huge-sides"), "larger than 8192", true},
        {server.url("/missing.png"), "answered 404", true},
        // Last: the server answers one connection at a time.
        {server.url("/slow"), "no answer within", true},
    };
    for (const Case& c : cases) {
        const int before = server.requests();
        const WebLoader::Result r = WebLoader::LoadTexture(c.url, limits);
        EXPECT_FALSE(r.ok()) << c.url;
        EXPECT_EQ(r.texture, nullptr) << c.url;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.url << ": " << r.error;
        // The request count shows where a refusal happened. A bad scheme must be turned down
        // before any connection, while a redirect to a file or ftp address is refused only after
        // the first request has reached the server.
        EXPECT_EQ(server.requests() > before, c.reachesServer) << c.url;
    }
}

TEST(WebLoaderTest, FileAddressesGoThroughTheLocalLoader) {
    TempDir dir;
    // Only the file left behind matters here, so the returned bytes are ignored.
    pngBytes(dir, 16, 8);
    const WebLoader::Result ok = WebLoader::LoadTexture("file://" + dir.str() + "/p.png");
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.texture->width(), 16);
    const WebLoader::Result gone = WebLoader::LoadTexture("file://" + dir.str() + "/gone.png");
    EXPECT_FALSE(gone.ok());
    // The device exists and can be opened, but reading it never ends, so it must be refused for
    // its kind and not for being missing.
    const WebLoader::Result device = WebLoader::LoadTexture("file:///dev/zero");
    EXPECT_FALSE(device.ok());
    EXPECT_NE(device.error.find("not a regular file"), std::string::npos) << device.error;
}

}  // namespace
}  // namespace lj::test
