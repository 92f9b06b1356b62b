/*
 * Asks the saver for a picture and reacts to its three callbacks, which are registered only while
 * the component is enabled. The press hides the interface and shows the frame; ScreenshotTaken
 * turns both back and fills the thumbnail. ScreenshotSaved then records where the gallery has to
 * look.
 */
#include "media/ScreenShot.h"

#include "common/Keys.h"
#include "platform/core/Log.h"
#include "platform/render/Display.h"
#include "platform/services/ScreenshotSaver.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/GlUiRenderer.h"

using lj::Debug;

lj::SpriteRef SpriteOf(const std::shared_ptr<lj::Texture2D>& t) {
    if (!t) return nullptr;
    lj::UiTexture ut;
    // Without a GL context or pixels nothing can be uploaded, so only the size is filled in.
    if (lj::Display::hasGl() && !t->pixels().empty()) {
        ut = lj::GlUiRenderer::CreateTexture(t->width(), t->height(), t->pixels().data());
    } else {
        ut.width = t->width();
        ut.height = t->height();
    }
    if (!ut.valid()) return nullptr;
    // The whole texture, pivot at the centre.
    return lj::Sprite::Create(ut, lj::UiRect{0.f, 0.f, static_cast<float>(t->width()), static_cast<float>(t->height())},
                              {0.5f, 0.5f});
}

void ScreenShot::OnEnable() {
    tokens_[0] = lj::ScreenshotSaver::OnTaken([this](const std::shared_ptr<lj::Texture2D>& t) { ScreenshotTaken(t); });
    tokens_[1] = lj::ScreenshotSaver::OnSaved([this](const std::string& p) { ScreenshotSaved(p); });
    tokens_[2] = lj::ScreenshotSaver::OnImageSaved([this](const std::string& p) { ImageSaved(p); });
}

// The callbacks hold `this`, so they must be removed before the object goes away.
void ScreenShot::OnDisable() {
    for (int& t : tokens_) {
        lj::ScreenshotSaver::Remove(t);
        t = 0;
    }
}

void ScreenShot::OnSaveScreenshotPress() {
    lj::ScreenshotSaver::SaveScreenshot("Kalvor", "Kalvor STUDIO", "jpeg", lj::UiRect{});
    if (hideGUI && ui) ui->setAlpha(0.f);
    if (template_) template_->setAlpha(1.f);
}

void ScreenShot::ScreenshotTaken(const std::shared_ptr<lj::Texture2D>& image) {
    if (lj::Image* s = screenshot.get()) {
        // If no sprite can be made the former picture stays in the thumbnail.
        if (lj::SpriteRef sp = SpriteOf(image)) s->sprite = sp;
        s->color = lj::Color(1.f, 1.f, 1.f, 1.f);
    }
    if (ui) ui->setAlpha(1.f);
    if (template_) template_->setAlpha(0.f);
}

void ScreenShot::ScreenshotSaved(const std::string& path) {
    if (lj::Text* c = console.get()) c->text += "\nScreenshot saving to " + path;
    // The album's refusals come as words in place of a path; the gallery keeps the last
    // folder that worked.
    if (path == "DENIED" || path == "TIMEOUT" || path.empty() || path.find('/') == std::string::npos) {
        Debug::LogWarning("Screenshot: the album did not take the picture ({}); the gallery keeps '{}'", path,
                          lj::PersistentStore::GetString(Keys::Gallery));
        return;
    }
    lj::PersistentStore::SetString(Keys::Gallery, path);
}

// Only adds a line to the console; the stored gallery path is left alone.
void ScreenShot::ImageSaved(const std::string& path) {
    if (lj::Text* c = console.get())
        c->text += "\n" + (texture ? texture->name : std::string()) + " finished saving to " + path;
}

std::span<const lj::Operation> ScreenShot::operations() const {
    static constexpr lj::Operation ops[] = {
        lj::operation<&ScreenShot::OnSaveScreenshotPress>("OnSaveScreenshotPress")};
    return ops;
}
