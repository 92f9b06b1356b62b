#pragma once
// The screenshot saver: captures the screen at the end of the frame into an album of the
// user's pictures and reports three events — taken (the picture as a texture), saved (the
// stored file's full path, or "DENIED"/"TIMEOUT" when the album refused it) and image
// saved (the path again, once the file is complete).
#include "platform/render/Texture.h"
#include "platform/ui/UiTypes.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lj {

class ScreenshotSaverBackend {
public:
    virtual ~ScreenshotSaverBackend() = default;
    // `type` "png" writes PNG, anything else JPEG; an all-zero `area` is the whole screen.
    virtual void saveScreenshot(const std::string& baseName, const std::string& album, const std::string& type,
                                const UiRect& area) = 0;
};

class ScreenshotSaver {
public:
    using Taken = std::function<void(const std::shared_ptr<Texture2D>&)>;
    using Saved = std::function<void(const std::string&)>;

    static void SaveScreenshot(const std::string& baseName, const std::string& album, const std::string& type,
                               const UiRect& area = {});

    // Listeners; each returns a token to remove it with.
    static int OnTaken(Taken f);
    static int OnSaved(Saved f);
    static int OnImageSaved(Saved f);
    static void Remove(int token);

    // Backends raise the events through these.
    static void RaiseTaken(const std::shared_ptr<Texture2D>& t);
    static void RaiseSaved(const std::string& path);
    static void RaiseImageSaved(const std::string& path);

    // The file a capture at local time `t` gets in `folder`: base + "_" + HH-mm-ss_dd-MM-yy
    // + ext, the hour on the 24-hour clock; when that name is taken, "_2", "_3"... before
    // the extension, so no capture overwrites another.
    static std::string FileNameFor(const std::string& folder, const std::string& baseName, const std::tm& t,
                                   const std::string& ext);

    // Null restores the desktop saver.
    static void setBackend(std::shared_ptr<ScreenshotSaverBackend> b);
    static ScreenshotSaverBackend& backend();
};

// The desktop: the album is a folder of that name in the user's XDG pictures folder.
class DesktopScreenshotSaver : public ScreenshotSaverBackend {
public:
    void saveScreenshot(const std::string& baseName, const std::string& album, const std::string& type,
                        const UiRect& area) override;
    // The album's folder (made when missing on the first save).
    static std::string AlbumFolder(const std::string& album);
};

// Tests: records each request and answers at the end of the frame with what the test sets.
class ScriptedScreenshotSaver : public ScreenshotSaverBackend {
public:
    struct Request {
        std::string baseName, album, type;
        UiRect area;
    };
    std::vector<Request> requests;
    // What saved reports; empty: the path `savedPath`.
    std::string savedAnswer;
    std::string savedPath = "/tmp/Kalvor STUDIO/Kalvor_00-00-00_01-01-24.jpg";
    void saveScreenshot(const std::string& baseName, const std::string& album, const std::string& type,
                        const UiRect& area) override;
};

// Sharing a picture with other applications.
struct ShareRequest {
    std::string file;
    std::string subject;
    std::string text;
    std::string targetPackage;  // empty: let the player choose
};

class ShareBackend {
public:
    virtual ~ShareBackend() = default;
    // Returns a short note for the player ("" for none).
    virtual std::string share(const ShareRequest& r) = 0;
    virtual bool isInstalled(const std::string& package) = 0;
};

class Share {
public:
    static std::string Send(const ShareRequest& r) { return backend().share(r); }
    static bool IsInstalled(const std::string& package) { return backend().isInstalled(package); }
    static void setBackend(std::shared_ptr<ShareBackend> b);
    static ShareBackend& backend();
};

// The desktop has no share sheet: the picture's folder opens in the file manager and its
// path goes to the clipboard. No phone application is installed here.
class DesktopShare : public ShareBackend {
public:
    std::string share(const ShareRequest& r) override;
    bool isInstalled(const std::string&) override { return false; }
};

class ScriptedShare : public ShareBackend {
public:
    std::vector<ShareRequest> shared;
    std::vector<std::string> installed;
    std::string share(const ShareRequest& r) override {
        shared.push_back(r);
        return "Dibagikan";
    }
    bool isInstalled(const std::string& package) override;
};

}  // namespace lj
