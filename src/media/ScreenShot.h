#pragma once
// The screenshot button: asks the saver for a picture of the screen in the album, hides
// the on-screen interface and shows the chosen frame for the moment of the capture, puts
// the result in a thumbnail and remembers the stored file under "Gallery". A refused
// save ("DENIED", "TIMEOUT") is logged and the last good path is kept.
#include "platform/core/Component.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

class ScreenShot : public lj::Behaviour {
public:
    bool hideGUI = true;
    std::shared_ptr<lj::Texture2D> texture;
    lj::Ref<lj::Text> console;
    lj::Ref<lj::CanvasGroup> ui;
    lj::Ref<lj::CanvasGroup> template_;  // the frame overlays
    lj::Ref<lj::Image> screenshot;

    void OnSaveScreenshotPress();
    void ScreenshotTaken(const std::shared_ptr<lj::Texture2D>& image);
    void ScreenshotSaved(const std::string& path);
    void ImageSaved(const std::string& path);

    void OnEnable() override;
    void OnDisable() override;
    std::span<const lj::Operation> operations() const override;

private:
    int tokens_[3] = {0, 0, 0};
};

// A texture as the widgets draw it (uploaded now when there is a GL context).
lj::SpriteRef SpriteOf(const std::shared_ptr<lj::Texture2D>& t);
