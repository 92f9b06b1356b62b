#pragma once
// Materials: a shader and named properties. Materials are shared (a change shows on every
// renderer that uses one); a renderer's material() makes an instance of its own.
//
// Properties the shaders read: "_Color", "_MainTex" (with "_MainTex_ST" scale and offset),
// "_EmissionColor", "_EmissionMap", "_EmissionMapScaleOffset" (scale x, scale y, offset x,
// offset y), "_Glossiness", "_Cutoff", "_BumpScale" (relief read from the main texture's
// brightness: 0 flat, about 1 for coarse grain); sky materials "_SkyTop", "_SkyHorizon", "_SkyGround",
// "_SunSize", "_Stars", "_Exposure".
#include "platform/math/Math.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

class Material {
public:
    explicit Material(Shader* shader = nullptr, std::string name = "Material");
    explicit Material(std::string_view shaderName, std::string name = "Material");
    // A copy with its own properties (the textures themselves stay shared).
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    // -1: the shader's queue (opaque 2000, transparent 3000).
    int renderQueue = -1;
    bool doubleSided = false;

    Shader* shader() const { return shader_; }
    void setShader(Shader* s);
    int queue() const { return renderQueue >= 0 ? renderQueue : (shader_ ? shader_->renderQueue() : 2000); }

    Color color() const { return GetColor("_Color"); }
    void setColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureScale() const;
    Vector2 mainTextureOffset() const;
    void setMainTextureScale(const Vector2& s);
    void setMainTextureOffset(const Vector2& o);

    void SetTexture(std::string_view prop, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(std::string_view prop) const;
    void SetColor(std::string_view prop, const Color& c);
    // Unset colours read as white for "_Color", black otherwise.
    Color GetColor(std::string_view prop) const;
    void SetVector(std::string_view prop, const Vector4& v);
    Vector4 GetVector(std::string_view prop) const;
    void SetFloat(std::string_view prop, float f);
    float GetFloat(std::string_view prop, float fallback = 0.f) const;
    // True when the shader reads the property or it has been set on this material.
    bool HasProperty(std::string_view prop) const;
    // True only when the property was set on this material.
    bool HasValue(std::string_view prop) const;

    // Bumped on every change, so the renderer rebinds only what changed.
    unsigned version() const { return version_; }

private:
    enum class Kind { Texture, Vector };
    struct Prop {
        std::string name;
        Kind kind;
        Vector4 value;
        std::shared_ptr<Texture> texture;
    };
    const Prop* find(std::string_view n, Kind k) const;
    Prop& slot(std::string_view n, Kind k);
    Shader* shader_ = nullptr;
    std::vector<Prop> props_;
    unsigned version_ = 1;
};

}  // namespace lj
