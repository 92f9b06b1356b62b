/*
 * Queues each screenshot request as a job, runs the jobs at the end of the frame and reports their
 * progress to registered listeners. The desktop job reads the screen, raises taken, writes the
 * file and then raises saved, followed by image saved if the write worked. The listeners, the
 * queue and the replaceable backends are function-local statics that live for the whole program,
 * and nothing here locks them. Sharing is separate: it copies a picture's path to the clipboard
 * and opens its folder.
 */
#include "platform/services/ScreenshotSaver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Display.h"
#include "platform/services/UserFolders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace lj {
namespace {

// One counter serves all three maps, so a token belongs to a single listener and Remove can erase
// it from each map without knowing its event.
struct Listeners {
    int next = 1;
    std::map<int, ScreenshotSaver::Taken> taken;
    std::map<int, ScreenshotSaver::Saved> saved;
    std::map<int, ScreenshotSaver::Saved> imageSaved;
};
Listeners& listeners() {
    static Listeners l;
    return l;
}

template <class M, class... A>
void raise(const M& m, const A&... a) {
    // A copy: a listener may remove itself (its component disabled) while it runs.
    M copy = m;
    // Runs in token order, which is the order of registration. Because of the copy, a listener
    // removed during the round is still called in it, and one added during the round waits for the
    // next event.
    for (auto& [id, f] : copy)
        if (f) f(a...);
}

std::shared_ptr<ScreenshotSaverBackend>& saverSlot() {
    static std::shared_ptr<ScreenshotSaverBackend> b;
    return b;
}
std::shared_ptr<ShareBackend>& shareSlot() {
    static std::shared_ptr<ShareBackend> b;
    return b;
}

// Two digits with a leading zero: 7 gives "07". The clamp keeps both characters digits.
std::string two(int v) {
    v = std::clamp(v, 0, 99);
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Captures wait for the end of the frame, where the whole picture is drawn.
class SaverSystem : public EngineSystem {
public:
    std::vector<std::function<void()>> pending;
    void endOfFrame() override {
        if (pending.empty()) return;
        std::vector<std::function<void()>> now;
        // The queue is emptied before the jobs run, so a listener may ask for another screenshot:
        // that request lands in pending for a later frame and does not disturb this loop.
        now.swap(pending);
        for (auto& job : now) job();
    }
    // Requests dropped here raise no events, so a listener must not count on an answer after a
    // reset.
    void onReset() override { pending.clear(); }
};
// The system is made and registered with the engine on first use; the static initialiser makes
// that happen once.
SaverSystem& saverSystem() {
    static SaverSystem* s = [] {
        auto* c = new SaverSystem();
        Engine::instance().addSystem(c);
        return c;
    }();
    return *s;
}

void captureNow(const std::string& baseName, const std::string& album, const std::string& ext) {
    PixelImage img = ScreenCapture::ReadScreen();
    // At least 1 by 1, so taken still carries a texture when the screen read gave no pixels.
    auto tex = std::make_shared<Texture2D>(std::max(img.width, 1), std::max(img.height, 1));
    tex->name = baseName;
    if (img.width > 0 && img.height > 0) tex->pixels() = img.rgba;
    tex->Apply();
    // Raised before the file is written, so taken does not mean that the picture was stored.
    ScreenshotSaver::RaiseTaken(tex);
    const std::string folder = DesktopScreenshotSaver::AlbumFolder(album);
    std::error_code ec;
    // A failure is not reported here, and ec keeps it from throwing; the result of the write below
    // decides which events follow.
    std::filesystem::create_directories(folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = ScreenshotSaver::FileNameFor(folder, baseName, local, ext);
    // The pixels were copied into the texture, not moved, because img is still needed here.
    const bool ok = ext == ".png" ? ScreenCapture::WritePng(path, img) : ScreenCapture::WriteJpg(path, img);
    if (!ok) {
        // The album refused the file: the event says so the way a refused gallery does.
        Debug::LogWarning("Screenshot: '{}' could not be stored", path);
        ScreenshotSaver::RaiseSaved("DENIED");
        return;
    }
    ScreenshotSaver::RaiseSaved(path);
    ScreenshotSaver::RaiseImageSaved(path);
}

}  // namespace

void ScreenshotSaver::SaveScreenshot(const std::string& baseName, const std::string& album, const std::string& type,
                                     const UiRect& area) {
    backend().saveScreenshot(baseName, album, type, area);
}

int ScreenshotSaver::OnTaken(Taken f) {
    int id = listeners().next++;
    listeners().taken[id] = std::move(f);
    return id;
}
int ScreenshotSaver::OnSaved(Saved f) {
    int id = listeners().next++;
    listeners().saved[id] = std::move(f);
    return id;
}
int ScreenshotSaver::OnImageSaved(Saved f) {
    int id = listeners().next++;
    listeners().imageSaved[id] = std::move(f);
    return id;
}
void ScreenshotSaver::Remove(int token) {
    listeners().taken.erase(token);
    listeners().saved.erase(token);
    listeners().imageSaved.erase(token);
}
void ScreenshotSaver::RaiseTaken(const std::shared_ptr<Texture2D>& t) { raise(listeners().taken, t); }
void ScreenshotSaver::RaiseSaved(const std::string& path) { raise(listeners().saved, path); }
void ScreenshotSaver::RaiseImageSaved(const std::string& path) { raise(listeners().imageSaved, path); }

std::string ScreenshotSaver::FileNameFor(const std::string& folder, const std::string& baseName, const std::tm& t,
                                         const std::string& ext) {
    // tm_mon counts from 0 and tm_year from 1900, hence the corrections. 5 March 2024 at 14:07:09
    // has month 2 and year 124 and gives "14-07-09_05-03-24".
    const std::string stamp = two(t.tm_hour) + "-" + two(t.tm_min) + "-" + two(t.tm_sec) + "_" + two(t.tm_mday) + "-" +
                              two(t.tm_mon + 1) + "-" + two((t.tm_year + 1900) % 100);
    const std::string stem = folder + "/" + baseName + "_" + stamp;
    std::string path = stem + ext;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone also counts as a
    // taken name. The second file of one second gets "_2".
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && n < 10000; ++n)
        path = stem + "_" + std::to_string(n) + ext;
    return path;
}

void ScreenshotSaver::setBackend(std::shared_ptr<ScreenshotSaverBackend> b) { saverSlot() = std::move(b); }
// An empty slot falls back to the desktop saver. The reference is into the object the slot holds,
// so do not keep it across setBackend.
ScreenshotSaverBackend& ScreenshotSaver::backend() {
    static DesktopScreenshotSaver desktop;
    return saverSlot() ? *saverSlot() : desktop;
}

void DesktopScreenshotSaver::saveScreenshot(const std::string& baseName, const std::string& album,
                                            const std::string& type, const UiRect& area) {
    if (area.width > 0.f || area.height > 0.f)
        Debug::Log("Screenshot: a part of the screen was asked; the whole screen is saved");
    std::string base = baseName.empty() ? std::string("Screenshot") : baseName;
    // The comparison is exact: "png" gives PNG, while "PNG" or an empty type gives JPEG.
    std::string ext = type == "png" ? std::string(".png") : std::string(".jpg");
    // The strings are captured by value because the job runs after this call has returned.
    saverSystem().pending.push_back([base, album, ext] { captureNow(base, album, ext); });
}

std::string DesktopScreenshotSaver::AlbumFolder(const std::string& album) {
    std::string name = album;
    // The album is one folder: no way out of the pictures folder.
    std::replace(name.begin(), name.end(), '/', '_');
    // "." and ".." hold no slash to replace, so they need a case of their own. "../x" has already
    // become ".._x", an ordinary folder name.
    if (name.empty() || name == "." || name == "..") name = "Screenshots";
    return UserFolders::Pictures() + "/" + name;
}

void ScriptedScreenshotSaver::saveScreenshot(const std::string& baseName, const std::string& album,
                                             const std::string& type, const UiRect& area) {
    requests.push_back({baseName, album, type, area});
    // Copied now, so a test may change its answers for the next request without altering one
    // already queued. An answer that is not empty is reported through saved alone, without image
    // saved.
    const std::string answer = savedAnswer, path = savedPath;
    saverSystem().pending.push_back([answer, path] {
        ScreenshotSaver::RaiseTaken(std::make_shared<Texture2D>(4, 4));
        if (!answer.empty()) {
            ScreenshotSaver::RaiseSaved(answer);
            return;
        }
        ScreenshotSaver::RaiseSaved(path);
        ScreenshotSaver::RaiseImageSaved(path);
    });
}

void Share::setBackend(std::shared_ptr<ShareBackend> b) { shareSlot() = std::move(b); }
ShareBackend& Share::backend() {
    static DesktopShare desktop;
    return shareSlot() ? *shareSlot() : desktop;
}

std::string DesktopShare::share(const ShareRequest& r) {
    std::error_code ec;
    if (r.file.empty() || !std::filesystem::is_regular_file(r.file, ec)) {
        Debug::LogWarning("Share: no picture to share ('{}')", r.file);
        return "Tidak ada gambar";
    }
    const std::string folder = std::filesystem::path(r.file).parent_path().string();
    // Done before the file manager is started, so the path is on the clipboard even if that fails.
    Display::SetClipboardText(r.file);
    // The file manager opens the folder; the game does not wait for it.
    if (const char* headless = std::getenv("SDL_VIDEODRIVER"); headless && std::string(headless) == "offscreen") {
        Debug::Log("Share: '{}' (headless: the file manager is not opened)", r.file);
    } else {
        // Stays 0 on the path where no process was started, and the wait below runs only for a
        // positive id.
        pid_t pid = 0;
        // argv takes pointers to writable characters, so the program name is an array and the
        // folder a local string; both must last until the spawn call returns.
        char prog[] = "xdg-open";
        std::string arg = folder;
        char* argv[] = {prog, arg.data(), nullptr};
        // posix_spawnp returns an error number, with 0 for success, and looks the program up in
        // PATH.
        if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
            Debug::LogWarning("Share: xdg-open could not be started");
        else
            Debug::Log("Share: opened '{}' in the file manager", folder);
        // Reaped off the main thread; xdg-open returns soon after handing over.
        if (pid > 0) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    return "Jalur gambar disalin: " + r.file;
}

bool ScriptedShare::isInstalled(const std::string& package) {
    return std::find(installed.begin(), installed.end(), package) != installed.end();
}

}  // namespace lj
