#include "content/audio/Sounds.h"

#include "content/CacheVersions.h"
#include "content/audio/SoundSynth.h"
#include "platform/core/Log.h"

#include <map>
#include <system_error>

namespace lj::content {
namespace fs = std::filesystem;
namespace {

std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& library() {
    static auto* m = new std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>;
    return *m;
}

std::shared_ptr<AudioClip> makeClip(std::string_view name) {
    SynthSound s = SoundSynth::make(name);
    if (s.samples.empty()) return nullptr;
    return AudioClip::Create(s.name, std::move(s.samples), 1, s.rate);
}

}  // namespace

const std::vector<std::string>& Sounds::names() { return SoundSynth::names(); }

fs::path Sounds::cacheDir(const fs::path& dataDir) {
    return dataDir / "cache" / "sounds" / ("v" + std::to_string(SoundSynth::kVersion));
}

void Sounds::init(const fs::path& dataDir) {
    const fs::path dir = cacheDir(dataDir);
    static fs::path* readyFrom = new fs::path;
    const size_t all = names().size() + SoundSynth::trafficEngineNames().size();
    if (*readyFrom == dir && library().size() == all) return;  // already prepared
    std::error_code ec;
    fs::create_directories(dir, ec);
    bool canWrite = !ec;
    if (!canWrite) Debug::LogWarning("Sounds: cannot make the cache folder '{}': {}; sounds stay in memory", dir.string(), ec.message());
    else removeStaleCacheVersions(dir.parent_path(), dir);

    auto& lib = library();
    int made = 0;
    for (const std::string& name : names()) {
        const fs::path file = dir / (name + ".wav");
        std::shared_ptr<AudioClip> clip;
        if (canWrite && fs::is_regular_file(file, ec)) {
            clip = AudioClip::Load(file.string());
            if (clip && (clip->streamed() || clip->channels() != 1 || clip->frequency() != SoundSynth::kRate)) clip.reset();
            if (!clip) Debug::LogWarning("Sounds: cached '{}' is unusable; making it again", file.string());
        }
        if (!clip) {
            clip = makeClip(name);
            ++made;
            if (clip && canWrite) {
                // Written aside and renamed, so that a crash never leaves half a file in place.
                const fs::path tmp = dir / (name + ".wav.part");
                if (clip->SaveWav(tmp.string())) {
                    fs::rename(tmp, file, ec);
                    if (ec) Debug::LogWarning("Sounds: cannot store '{}': {}", file.string(), ec.message());
                } else {
                    // A full disk or a file-size limit: the game plays on with the sounds
                    // in memory. One line is enough for all of them.
                    fs::remove(tmp, ec);
                    canWrite = false;
                    Debug::LogWarning("Sounds: cannot write the cache in '{}'; the sounds stay in memory", dir.string());
                }
            }
        }
        if (clip) lib[name] = std::move(clip);
    }
    if (made > 0 && canWrite) Debug::Log("Sounds: made {} sounds into '{}'", made, dir.string());
    // The traffic's engines are quick to make and kept in memory, made here so that the
    // first car of the trip does not wait for them.
    for (const std::string& name : SoundSynth::trafficEngineNames())
        if (!lib.count(name))
            if (auto clip = makeClip(name)) lib[name] = std::move(clip);
    *readyFrom = dir;
}

std::shared_ptr<AudioClip> Sounds::get(std::string_view name) {
    auto& lib = library();
    if (auto it = lib.find(name); it != lib.end()) return it->second;
    auto clip = makeClip(name);
    if (!clip) {
        Debug::LogWarning("Sounds: no sound named '{}'", name);
        return nullptr;
    }
    lib.emplace(std::string(name), clip);
    return clip;
}

void Sounds::clear() { library().clear(); }

}  // namespace lj::content
