/*
 * Holds the path and index helpers that take all they need as arguments and keep no state.
 * Failures come back as null or false, and the file system queries use error codes instead of
 * exceptions.
 */
#include "media/Playlist.h"

#include "platform/services/FileBrowser.h"

namespace fs = std::filesystem;

namespace media {

std::string StemOf(const std::string& path) { return fs::path(path).stem().string(); }

const fs::path* At(const std::vector<fs::path>& files, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return nullptr;
    return &files[static_cast<std::size_t>(index)];
}

// With three files, on takes 2 to 0 and back takes 0 to 2. A stored 7 goes to 0 or 2, and an empty
// list gives 0.
void StepIndex(int& index, std::size_t count, bool forward) {
    // Compared before stepping, so no stored value can overflow the int.
    const long long n = static_cast<long long>(count), i = index;
    if (n == 0) index = 0;
    else if (forward) index = (i >= 0 && i + 1 < n) ? index + 1 : 0;
    else index = (i >= 1 && i <= n) ? index - 1 : static_cast<int>(n - 1);
}

bool TargetDir(const std::string& dir, fs::path& out) {
    if (dir.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        out = dir;
        return true;
    }
    const std::string url = "file://" + dir;
    if (fs::is_directory(url, ec)) {
        out = url;
        return true;
    }
    return false;
}

// Appends to `out` without clearing it, so the caller empties it first.
bool ListFolder(const fs::path& folder, const std::string& ext, std::vector<fs::path>& out, std::string& why) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            why = ec.message();
            return false;
        }
        // An entry whose type cannot be read is not skipped as a folder; its extension decides.
        std::error_code e2;
        if (it->is_directory(e2)) continue;
        if (lj::LowerExtension(it->path().filename().string()) == ext) out.push_back(it->path());
    }
    return true;
}

}  // namespace media
