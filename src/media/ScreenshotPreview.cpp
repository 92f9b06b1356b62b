/*
 * Refresh finds the folder from the stored screenshot path, fills `files` and shows the first
 * entry. The step methods move whichScreenShotIsShown and call GetPictureAndShowIt, which sets
 * pathToFile, the file that the share routines send. The outcome of a share goes through showNote,
 * and Update hides the note when its time is up.
 */
#include "media/ScreenshotPreview.h"

#include "common/Keys.h"
#include "media/ScreenShot.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/MediaLoader.h"
#include "platform/services/FileBrowser.h"
#include "platform/services/ScreenshotSaver.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Graphic.h"

#include <filesystem>

namespace fs = std::filesystem;

void ScreenshotPreview::Start() { Refresh(); }

void ScreenshotPreview::Refresh() {
    files.clear();
    whichScreenShotIsShown = 0;
    const std::string stored = lj::PersistentStore::GetString(Keys::Gallery);
    // A stored "/a/b/shot.jpg" gives the folder "/a/b".
    const std::string folder = fs::path(stored).parent_path().string();
    if (lj::Text* t = dataPath.get()) t->text = folder;
    // Shown before the folder is read, so the early returns below leave it visible; the last line
    // hides it once a picture was found.
    if (lj::GameObject* e = emptyNote.get()) e->SetActive(true);
    if (folder.empty()) return;
    std::error_code ec;
    fs::directory_iterator it(folder + "/", ec);
    if (ec) {
        lj::Debug::LogWarning("Gallery: folder '{}' cannot be read: {}", folder, ec.message());
        return;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // The comparison minds the case, so "a.JPG" is left out, and so is a file named just
        // ".jpg".
        const std::string name = it->path().filename().string();
        // Only ".jpg", as the saver names them: a ".jpeg" or ".png" is not one of ours.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) files.push_back(it->path().string());
    }
    if (!files.empty()) GetPictureAndShowIt();
    if (lj::GameObject* e = emptyNote.get()) e->SetActive(files.empty());
}

void ScreenshotPreview::GetPictureAndShowIt() {
    // The index and the list are public, so the range is checked here and not left to the callers.
    if (whichScreenShotIsShown < 0 || static_cast<size_t>(whichScreenShotIsShown) >= files.size()) return;
    pathToFile = files[static_cast<size_t>(whichScreenShotIsShown)];
    if (lj::Text* t = urlFile.get()) t->text = pathToFile;
    auto tex = GetScreenshotImage(pathToFile);
    if (!tex) return;  // gone since the listing: the picture stays as it was
    lj::GameObject* c = canvas.get();
    if (!c) return;
    if (lj::Image* img = c->GetComponent<lj::Image>()) {
        // When no sprite can be made from the texture, the image keeps the one it had.
        if (lj::SpriteRef s = SpriteOf(tex)) img->sprite = s;
        img->color = lj::Color::white();
    }
}

// Null tells the caller to leave the shown picture alone; a file deleted after the listing ends up
// here.
std::shared_ptr<lj::Texture2D> ScreenshotPreview::GetScreenshotImage(const std::string& filePath) {
    std::error_code ec;
    if (!fs::exists(filePath, ec)) return nullptr;
    return lj::MediaLoader::LoadTexture(filePath).texture;
}

// With three files, 2 becomes 3 and wraps to 0. An index that was out of range also restarts at 0.
void ScreenshotPreview::NextPicture() {
    if (files.empty()) return;
    ++whichScreenShotIsShown;
    if (whichScreenShotIsShown >= static_cast<int>(files.size()) || whichScreenShotIsShown < 0) whichScreenShotIsShown = 0;
    GetPictureAndShowIt();
}

// With three files, 0 becomes -1 and wraps to 2, the last one.
void ScreenshotPreview::PreviousPicture() {
    if (files.empty()) return;
    --whichScreenShotIsShown;
    if (whichScreenShotIsShown < 0 || whichScreenShotIsShown >= static_cast<int>(files.size()))
        whichScreenShotIsShown = static_cast<int>(files.size()) - 1;
    GetPictureAndShowIt();
}

void ScreenshotPreview::TombolShare() { startRoutine(Share()); }
void ScreenshotPreview::TombolShareWA() { startRoutine(ShareWA()); }
void ScreenshotPreview::TombolShareIG() { startRoutine(ShareIG()); }

// An empty text hides the note. Each call restarts the four seconds, counted in unscaled time so
// that a changed game speed does not stretch them: a note set at 10 is hidden after 14.
void ScreenshotPreview::showNote(const std::string& s) {
    if (lj::Text* t = note.get()) {
        t->text = s;
        t->gameObject().SetActive(!s.empty());
    }
    noteUntil_ = lj::Time::unscaledTime() + 4.f;
}

void ScreenshotPreview::Update() {
    // A negative noteUntil_ means no note is waiting to be hidden, so the hiding is done once for
    // each note.
    if (noteUntil_ >= 0.f && lj::Time::unscaledTime() > noteUntil_) {
        noteUntil_ = -1.f;
        if (lj::Text* t = note.get()) t->gameObject().SetActive(false);
    }
}

// The path is checked after the wait, so the file sent is the one shown at the end of the frame.
// Send returns the text for the note.
lj::Routine ScreenshotPreview::Share() {
    co_await lj::EndOfFrame{};
    if (pathToFile.empty()) co_return;
    lj::ShareRequest r;
    r.file = pathToFile;
    r.subject = lj::Application::productName();
    r.text = "Hello world!";
    showNote(lj::Share::Send(r));
}

// Ends without a note when the app is not installed. The package name limits the request to that
// app.
lj::Routine ScreenshotPreview::ShareWA() {
    co_await lj::EndOfFrame{};
    if (pathToFile.empty() || !lj::Share::IsInstalled("com.whatsapp")) co_return;
    lj::ShareRequest r;
    r.file = pathToFile;
    r.text = lj::Application::productName();
    r.targetPackage = "com.whatsapp";
    showNote(lj::Share::Send(r));
}

// Works like ShareWA, but sends the picture without any text.
lj::Routine ScreenshotPreview::ShareIG() {
    co_await lj::EndOfFrame{};
    if (pathToFile.empty() || !lj::Share::IsInstalled("com.instagram.android")) co_return;
    lj::ShareRequest r;
    r.file = pathToFile;
    r.targetPackage = "com.instagram.android";
    showNote(lj::Share::Send(r));
}

std::span<const lj::Operation> ScreenshotPreview::operations() const {
    static constexpr lj::Operation ops[] = {
        lj::operation<&ScreenshotPreview::NextPicture>("NextPicture"),
        lj::operation<&ScreenshotPreview::PreviousPicture>("PreviousPicture"),
        lj::operation<&ScreenshotPreview::TombolShare>("TombolShare"),
        lj::operation<&ScreenshotPreview::TombolShareWA>("TombolShareWA"),
        lj::operation<&ScreenshotPreview::TombolShareIG>("TombolShareIG"),
    };
    return ops;
}
