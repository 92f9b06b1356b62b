#pragma once
// The generated-asset caches (sounds, textures) keep one folder per recipe version under
// <data>/cache/<kind>/: "v" and digits. Older versions' folders are ours to remove.
#include <filesystem>
#include <string>
#include <system_error>

namespace lj::content {

inline void removeStaleCacheVersions(const std::filesystem::path& kindDir, const std::filesystem::path& keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::directory_iterator(kindDir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string n = p.filename().string();
        if (p == keep || n.size() < 2 || n[0] != 'v' || !it->is_directory(ec)) continue;
        if (n.find_first_not_of("0123456789", 1) != std::string::npos) continue;
        std::error_code rmEc;
        fs::remove_all(p, rmEc);
    }
}

}  // namespace lj::content
