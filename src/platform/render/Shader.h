#pragma once
// Shaders by name. A material names one; the renderer owns the GL programs behind them.
//
//   "Standard"              lit by the sun, local lights and the sky's ambient; fog; shadows
//   "Unlit"                 colour and texture only (screens, lamp glow); fog
//   "Transparent"           "Standard" blended over what is behind it
//   "Unlit/Transparent"     "Unlit" blended (text, glass decals)
//   "Skybox"                the sky gradient with sun disc and stars
//   "Particles"             soft additive-free streaks and billboards, blended
#include <string>
#include <string_view>
#include <vector>

namespace lj {

class Shader {
public:
    enum class Program { Standard, Sky, Particles };

    // The shader of that name, or nullptr (with a warning) when there is none.
    static Shader* Find(std::string_view name);

    const std::string& name() const { return name_; }
    Program program() const { return program_; }
    bool lit() const { return lit_; }
    bool transparent() const { return transparent_; }
    int renderQueue() const { return queue_; }
    // Property names the shader reads (HasProperty answers true for these).
    const std::vector<std::string_view>& properties() const { return props_; }

    Shader(std::string name, Program p, bool lit, bool transparent, int queue, std::vector<std::string_view> props)
        : name_(std::move(name)), program_(p), lit_(lit), transparent_(transparent), queue_(queue), props_(std::move(props)) {}

private:
    std::string name_;
    Program program_;
    bool lit_, transparent_;
    int queue_;
    std::vector<std::string_view> props_;
};

}  // namespace lj
