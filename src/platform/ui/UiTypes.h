#pragma once
// Small value types shared by the widgets: textures, sprites, rectangles and the
// listener lists behind click and value-change events.
//
// Screen space of the user interface: pixels, origin at the bottom-left corner of the
// window, x to the right and y up (the input side turns the window's y-down mouse and
// touch positions into this).
#include "platform/math/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lj {

// A GL texture as the widgets see it. `glId` 0 draws plain white. Texture coordinates
// follow GL: v = 0 is the first row uploaded; `topDown` says that row is the picture's
// top (an image uploaded as decoded), so the widgets flip v for it.
struct UiTexture {
    unsigned glId = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    // Optional keep-alive for whoever owns the GL texture.
    std::shared_ptr<const void> owner;

    bool valid() const { return width > 0 && height > 0; }
    bool operator==(const UiTexture& o) const {
        return glId == o.glId && width == o.width && height == o.height && topDown == o.topDown;
    }
};

// Counts changes of the widget settings the layout depends on (LayoutValue below, a
// canvas group's alpha, a slider's value); the UI lays out again when it moves.
inline uint64_t g_uiSettingChanges = 1;

// A widget setting the layout depends on: it reads as its value, and assigning a
// different value tells the UI to lay out again. Only whole values are assigned (there
// is no writable `.x`), so no change goes unseen.
template <class T>
class LayoutValue {
public:
    LayoutValue() = default;
    LayoutValue(const T& v) : v_(v) {}
    LayoutValue(const LayoutValue&) = default;
    LayoutValue& operator=(const LayoutValue& o) { return *this = o.v_; }
    LayoutValue& operator=(const T& v) {
        if (!(v_ == v)) {
            v_ = v;
            ++g_uiSettingChanges;
        }
        return *this;
    }
    operator const T&() const { return v_; }
    const T& get() const { return v_; }

private:
    T v_{};
};

struct UiRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

// Part of a texture shown by an image. `rect` is in texture pixels measured from the
// bottom-left; `border` (left, bottom, right, top, pixels) enables nine-slice drawing.
struct Sprite {
    UiTexture texture;
    UiRect rect;
    Vector4 border{0.f, 0.f, 0.f, 0.f};
    Vector2 pivot{0.5f, 0.5f};

    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(const UiTexture& t);
    static std::shared_ptr<Sprite> Create(const UiTexture& t, const UiRect& rect, const Vector2& pivot = {0.5f, 0.5f},
                                          const Vector4& border = {0.f, 0.f, 0.f, 0.f});
};
using SpriteRef = std::shared_ptr<Sprite>;

// A list of listeners. Invoking copies each callable before calling it, so a listener
// may add or remove listeners (or destroy the widget) while it runs.
template <class... A>
class UiEvent {
public:
    using Fn = std::function<void(A...)>;
    void AddListener(Fn f) {
        if (f) listeners_.push_back(std::move(f));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke(A... a) {
        for (size_t i = 0; i < listeners_.size(); ++i) {
            Fn f = listeners_[i];
            f(a...);
        }
    }

private:
    std::vector<Fn> listeners_;
};

}  // namespace lj
