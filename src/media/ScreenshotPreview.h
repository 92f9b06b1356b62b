#pragma once
// The gallery: lists the JPEG files of the folder of the last saved screenshot, shows one
// at a time, steps through them with wrap-around, and shares the shown one.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

class ScreenshotPreview : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> canvas;  // carries the image that shows the picture
    std::vector<std::string> files;
    int whichScreenShotIsShown = 0;
    lj::Ref<lj::Text> dataPath;
    lj::Ref<lj::Text> urlFile;
    std::string pathToFile;
    lj::Ref<lj::Text> note;  // what sharing did, for a few seconds; may be absent
    lj::Ref<lj::GameObject> emptyNote;  // shown while there is no picture; may be absent

    void NextPicture();
    void PreviousPicture();
    void TombolShare();
    void TombolShareWA();
    void TombolShareIG();
    void GetPictureAndShowIt();
    static std::shared_ptr<lj::Texture2D> GetScreenshotImage(const std::string& filePath);
    // Lists the folder of the stored "Gallery" path again (the first frame does it).
    void Refresh();

    void Start() override;
    void Update() override;
    std::span<const lj::Operation> operations() const override;

private:
    lj::Routine Share();
    lj::Routine ShareWA();
    lj::Routine ShareIG();
    void showNote(const std::string& s);
    float noteUntil_ = -1.f;
};
