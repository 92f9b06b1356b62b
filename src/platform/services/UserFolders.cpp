/*
 * Finds the user's folders by trying the environment variable, then the user-dirs.dirs file, then
 * a usual name under the home folder. The first value that is not empty wins, so an empty string
 * means "not set" throughout.
 */
#include "platform/services/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace lj::UserFolders {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Reads one XDG_*_DIR line of user-dirs.dirs: XDG_MUSIC_DIR="$HOME/Musik".
std::string fromUserDirs(std::string_view key) {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) config = Home() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    // A missing file leaves the stream failed, so the loop does not run and the caller falls back.
    while (std::getline(in, line)) {
        // The '=' must follow the key directly, so a longer name with the same start does not
        // match.
        if (line.rfind(key, 0) != 0 || line.size() <= key.size() || line[key.size()] != '=') continue;
        std::string v = line.substr(key.size() + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
        // "$HOME/" alone means the folder is switched off: fall back to the usual name.
        if (v.empty() || v == Home() || v == Home() + "/") return {};
        return v;
    }
    return {};
}

// Trailing slashes go, so that "/" and a name can be appended; a lone "/" stays.
std::string folder(const char* key, const char* usual) {
    std::string v = env(key);
    if (v.empty()) v = fromUserDirs(key);
    if (v.empty()) v = Home() + "/" + usual;
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
}

}  // namespace

std::string Home() {
    std::string h = env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}
std::string Music() { return folder("XDG_MUSIC_DIR", "Music"); }
std::string Videos() { return folder("XDG_VIDEOS_DIR", "Videos"); }
std::string Pictures() { return folder("XDG_PICTURES_DIR", "Pictures"); }

}  // namespace lj::UserFolders
