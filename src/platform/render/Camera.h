#pragma once
// Cameras draw the scene to the screen or into a render texture, within a viewport rect.
//
// The view and projection follow GL's conventions (the camera looks down -Z of its view
// space), so worldToCameraMatrix flips the engine's forward. A component may set either
// matrix; Reset* returns it to the one the camera computes from its fields.
//
// Components on the camera's object that also derive from CameraListener are called
// before the camera culls, before it renders and after it renders.
#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Texture.h"

#include <memory>
#include <vector>

namespace lj {

class Camera;

class CameraListener {
public:
    virtual ~CameraListener() = default;
    virtual void OnPreCull(Camera&) {}
    virtual void OnPreRender(Camera&) {}
    virtual void OnPostRender(Camera&) {}
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the height in metres
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 1.f);
    Rect rect = Rect(0.f, 0.f, 1.f, 1.f);  // viewport, normalised
    float depth = 0.f;                     // lower draws first
    int cullingMask = -1;                  // layers drawn
    bool fog = true;                       // the scene's fog applies (a map seen from above turns it off)
    bool useDrawDistance = true;           // the quality level's draw distance cuts the view (a map's does not)
    std::shared_ptr<RenderTexture> targetTexture;

    glm::mat4 projectionMatrix() const;
    void setProjectionMatrix(const glm::mat4& m);
    void ResetProjectionMatrix() { customProjection_ = false; }
    glm::mat4 worldToCameraMatrix() const;
    void setWorldToCameraMatrix(const glm::mat4& m);
    void ResetWorldToCameraMatrix() { customView_ = false; }

    // Width over height of the viewport.
    float aspect() const;
    // Viewport in pixels of the target.
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }

    // Screen points are pixels from the lower-left corner of the target; z is depth in metres.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

    // The first enabled camera tagged "MainCamera".
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;

private:
    bool customProjection_ = false, customView_ = false;
    glm::mat4 projection_{1.f}, view_{1.f};
};

// Global GL state the game may flip while one camera renders.
class GL {
public:
    // Swaps which faces are culled (mirrors render with a mirrored projection).
    static inline bool invertCulling = false;
};

}  // namespace lj
