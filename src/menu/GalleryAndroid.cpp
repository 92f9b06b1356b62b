/*
 * Turns the device's pictures into small thumbnail items laid out in pages. Start launches
 * Collect, which handles one path per frame and puts each new item on its page, so Halaman may
 * change the page while the list is still growing. A tap hands an index to PilihGambar, which
 * passes the path of the full picture, not the thumbnail, to the menu.
 */
#include "menu/GalleryAndroid.h"

#include "menu/MenuManager.h"
#include "platform/core/Log.h"
#include "platform/media/MediaLoader.h"
#include "platform/render/Display.h"
#include "platform/services/ImageStore.h"
#include "platform/ui/GlUiRenderer.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

void GalleryAndroid::Start() { startRoutine(Collect()); }

std::shared_ptr<lj::Texture2D> GalleryAndroid::Thumbnail(const lj::Texture2D& picture, int maxSide) {
    const int w = picture.width(), h = picture.height();
    maxSide = std::max(1, maxSide);
    // Capped at 1, so small pictures are not enlarged: 4000 by 3000 with a limit of 128 gives
    // 0.032 and a copy of 128 by 96, while 100 by 50 keeps its size.
    const float scale = std::min(1.f, static_cast<float>(maxSide) / static_cast<float>(std::max(w, h)));
    const int tw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    // At least one row: 4000 by 10 would otherwise round 0.32 down to a height of 0.
    const int th = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    auto out = std::make_shared<lj::Texture2D>(tw, th);
    const auto& src = picture.pixels();
    auto& dst = out->pixels();
    for (int y = 0; y < th; ++y) {
        // The source rows behind this output row, y1 excluded. From 300 rows to 128, row 1
        // averages rows 2 and 3, and row 2 averages rows 4 to 6. The max guarantees one row, which
        // keeps the divisor n above zero.
        const int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
        for (int x = 0; x < tw; ++x) {
            const int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4 +
                                      static_cast<size_t>(k)];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            // The mean of each channel with the fraction dropped: four samples adding up to 1019
            // give 254.
            for (int k = 0; k < 4; ++k)
                dst[(static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)] =
                    static_cast<uint8_t>(sum[k] / n);
        }
    }
    out->name = picture.name;
    out->Apply();
    return out;
}

lj::Routine GalleryAndroid::Collect() {
    paths_ = folder.empty() ? lj::ImageStore::Pictures() : lj::ImageStore::Pictures(folder);
    const std::string count = std::to_string(paths_.size()) + " images found";
    lj::Debug::Log("{}", count);
    if (lj::Text* t = jumlahGambar.get()) t->text = count;
    for (size_t i = 0; i < paths_.size(); ++i) {
        // Waiting before each picture spreads the loading over frames. The container and the
        // prefab are tested after the wait, since either may have gone in the meantime.
        co_await lj::NextFrame{};
        lj::GameObject* holder = contentHolder.get();
        if (!holder || !Kuda) co_return;
        // A picture that cannot be read (gone, broken, too large) is logged by the loader
        // and leaves an empty place, so every thumbnail keeps its path.
        auto r = lj::MediaLoader::LoadTexture("file://" + paths_[i]);
        lj::GameObject* item = lj::Instantiate(Kuda, &holder->transform());
        if (!item) continue;
        item->setName("Kuda " + std::to_string(i));
        if (r.ok()) {
            auto thumb = Thumbnail(*r.texture, thumbnailSize);
            if (auto* raw = item->GetComponentInChildren<lj::RawImage>(true)) {
                lj::UiTexture ut;
                // Without GL there is nothing to upload to, so the texture carries only its size.
                if (lj::Display::hasGl()) {
                    ut = lj::GlUiRenderer::CreateTexture(thumb->width(), thumb->height(), thumb->pixels().data());
                } else {
                    ut.width = thumb->width();
                    ut.height = thumb->height();
                }
                raw->texture = ut;
                raw->color = lj::Color::white();
                // The picture keeps its shape inside the item's square.
                if (auto* rt = raw->gameObject().GetComponent<lj::RectTransform>())
                    rt->sizeDelta = {static_cast<float>(thumb->width()), static_cast<float>(thumb->height())};
            }
        }
        if (auto* b = item->GetComponentInChildren<lj::Button>(true)) {
            // The listener copies the index and a Ref, because a tap can come long after this loop
            // has ended.
            const int index = static_cast<int>(i);
            lj::Ref<GalleryAndroid> self = this;
            b->onClick.AddListener([self, index] {
                if (GalleryAndroid* g = self.get()) g->PilihGambar(index);
            });
        }
        items_.push_back(*item);
        placeItem(*item, static_cast<int>(i));
    }
}

void GalleryAndroid::placeItem(lj::GameObject& item, int index) {
    // With 3 columns and 4 rows a page holds 12: index 17 is place 5 on page 1, so column 2, row
    // 1, and cells of 150 put it at (375, -225). The half cell centres the item, and y is negative
    // because rows run downwards.
    const int perPage = std::max(1, columns * rows);
    const int onPage = index % perPage;
    item.SetActive(index / perPage == page_);
    if (auto* rt = item.GetComponent<lj::RectTransform>()) {
        const float col = static_cast<float>(onPage % std::max(1, columns)), row = static_cast<float>(onPage / std::max(1, columns));
        rt->anchoredPosition = {cellSize * (col + 0.5f), -cellSize * (row + 0.5f)};
    }
}

void GalleryAndroid::Halaman(int step) {
    const int perPage = std::max(1, columns * rows);
    // Rounded up: 25 pictures at 12 a page make 3 pages. An empty list still counts as one page,
    // so the clamp's upper bound does not fall below 0.
    const int pages = std::max(1, (static_cast<int>(paths_.size()) + perPage - 1) / perPage);
    page_ = std::clamp(page_ + step, 0, pages - 1);
    for (size_t i = 0; i < items_.size(); ++i)
        if (lj::GameObject* g = items_[i].get()) placeItem(*g, static_cast<int>(i));
}

void GalleryAndroid::PilihGambar(int index) {
    if (index < 0 || static_cast<size_t>(index) >= paths_.size()) return;
    if (MenuManager* m = menu.get()) m->PilihGambar(paths_[static_cast<size_t>(index)]);
}

std::span<const lj::Operation> GalleryAndroid::operations() const { return {}; }
