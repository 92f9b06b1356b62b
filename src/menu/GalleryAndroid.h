#pragma once
// The device's pictures as thumbnails for a livery. On its first frame it lists the image
// store (PNG and JPEG files only), writes "N images found", then loads the pictures one
// after another, one per frame, each shrunk to a thumbnail of at most `thumbnailSize` a
// side, so the list grows while the player watches. Tapping a thumbnail paints that
// picture on the bus on the stand and stores it as that bus's livery.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

class MenuManager;

class GalleryAndroid : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> contentHolder;  // the list's container
    lj::Ref<lj::Text> jumlahGambar;         // the count line
    lj::Prefab Kuda;                        // one thumbnail item, carrying a raw image (and a button)
    lj::Ref<MenuManager> menu;              // the garage that wears the picture

    // ---- settings
    std::string folder;  // the image store's folder; empty: the user's pictures folder
    int thumbnailSize = 128;
    int columns = 3, rows = 4;  // thumbnails per page
    float cellSize = 150.f;

    const std::vector<std::string>& paths() const { return paths_; }
    int page() const { return page_; }
    // The pages of thumbnails, forward or back by `step` (clamped).
    void Halaman(int step);
    // A tap on thumbnail `index`.
    void PilihGambar(int index);

    // A copy of `picture` at most `maxSide` pixels a side, its shape kept (box filter).
    static std::shared_ptr<lj::Texture2D> Thumbnail(const lj::Texture2D& picture, int maxSide);

    void Start() override;
    std::span<const lj::Operation> operations() const override;

private:
    lj::Routine Collect();
    void placeItem(lj::GameObject& item, int index);
    std::vector<std::string> paths_;
    std::vector<lj::Ref<lj::GameObject>> items_;
    int page_ = 0;
};
