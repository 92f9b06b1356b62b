/*
 * Keeps a material's shader and its named values, which live in one flat list searched by name and
 * kind. Setters go through slot(), which finds or adds the entry and bumps the version; getters go
 * through find() and fall back to a default when nothing was set. Colours, vectors and floats
 * share the Vector kind, so a float is just the x of a vector.
 */
#include "platform/render/Material.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace lj {

Material::Material(Shader* shader, std::string n) : name(std::move(n)) {
    shader_ = shader ? shader : Shader::Find("Standard");
}

Material::Material(std::string_view shaderName, std::string n) : name(std::move(n)) {
    shader_ = Shader::Find(shaderName);
    if (!shader_) shader_ = Shader::Find("Standard");
}

// Null is refused so that a working shader is not lost; the version then stays as it was.
void Material::setShader(Shader* s) {
    if (!s) {
        Debug::LogWarning("Material '{}': no shader given; keeping '{}'", name, shader_ ? shader_->name() : "");
        return;
    }
    shader_ = s;
    ++version_;
}

const Material::Prop* Material::find(std::string_view n, Kind k) const {
    for (const Prop& p : props_)
        if (p.kind == k && p.name == n) return &p;
    return nullptr;
}

// The version goes up even if the caller writes the same value again. The returned reference
// points into props_, so write through it before the next slot() call, which may move the entries.
Material::Prop& Material::slot(std::string_view n, Kind k) {
    ++version_;
    for (Prop& p : props_)
        if (p.kind == k && p.name == n) return p;
    props_.push_back(Prop{std::string(n), k, Vector4(0.f), nullptr});
    return props_.back();
}

void Material::SetTexture(std::string_view prop, std::shared_ptr<Texture> t) { slot(prop, Kind::Texture).texture = std::move(t); }

std::shared_ptr<Texture> Material::GetTexture(std::string_view prop) const {
    const Prop* p = find(prop, Kind::Texture);
    return p ? p->texture : nullptr;
}

// Stored as a plain vector under the same name, so GetFloat on a colour gives its red.
void Material::SetColor(std::string_view prop, const Color& c) { slot(prop, Kind::Vector).value = Vector4(c.r, c.g, c.b, c.a); }

Color Material::GetColor(std::string_view prop) const {
    const Prop* p = find(prop, Kind::Vector);
    if (!p) return prop == "_Color" ? Color::white() : Color::black();
    return {p->value.x, p->value.y, p->value.z, p->value.w};
}

void Material::SetVector(std::string_view prop, const Vector4& v) { slot(prop, Kind::Vector).value = v; }

Vector4 Material::GetVector(std::string_view prop) const {
    const Prop* p = find(prop, Kind::Vector);
    if (p) return p->value;
    if (prop == "_MainTex_ST" || prop == "_EmissionMapScaleOffset") return Vector4(1.f, 1.f, 0.f, 0.f);
    return Vector4(0.f);
}

void Material::SetFloat(std::string_view prop, float f) { slot(prop, Kind::Vector).value = Vector4(f, 0.f, 0.f, 0.f); }

float Material::GetFloat(std::string_view prop, float fallback) const {
    const Prop* p = find(prop, Kind::Vector);
    return p ? p->value.x : fallback;
}

// Matches by name alone, whatever the kind; a texture set to null still counts as set.
bool Material::HasProperty(std::string_view prop) const {
    if (shader_) {
        const auto& ps = shader_->properties();
        if (std::find(ps.begin(), ps.end(), prop) != ps.end()) return true;
    }
    for (const Prop& p : props_)
        if (p.name == prop) return true;
    return false;
}

bool Material::HasValue(std::string_view prop) const {
    for (const Prop& p : props_)
        if (p.name == prop) return true;
    return false;
}

Vector2 Material::mainTextureScale() const {
    Vector4 st = GetVector("_MainTex_ST");
    return {st.x, st.y};
}
Vector2 Material::mainTextureOffset() const {
    Vector4 st = GetVector("_MainTex_ST");
    return {st.z, st.w};
}
// Scale and offset share one vector, so the offset is read back first and kept.
void Material::setMainTextureScale(const Vector2& s) {
    Vector4 st = GetVector("_MainTex_ST");
    SetVector("_MainTex_ST", Vector4(s.x, s.y, st.z, st.w));
}
void Material::setMainTextureOffset(const Vector2& o) {
    Vector4 st = GetVector("_MainTex_ST");
    SetVector("_MainTex_ST", Vector4(st.x, st.y, o.x, o.y));
}

}  // namespace lj
