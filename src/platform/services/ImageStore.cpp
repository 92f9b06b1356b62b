/*
 * Collects picture paths in two steps: the root folder first, which also yields its subfolders,
 * then each subfolder without going deeper. Both steps append to one list, which is cut to
 * kMaxPictures at the end.
 */
#include "platform/services/ImageStore.h"

#include "platform/core/Log.h"
#include "platform/services/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace lj::ImageStore {
namespace {

// One folder's picture files and, when asked, its subfolders.
void list(const fs::path& folder, std::vector<std::string>& files, std::vector<fs::path>* subfolders) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        Debug::LogWarning("Image store: folder '{}' cannot be read: {}", folder.string(), ec.message());
        return;
    }
    std::vector<std::string> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            Debug::LogWarning("Image store: listing '{}' stopped: {}", folder.string(), ec.message());
            break;
        }
        // A separate error code, so that an entry whose type cannot be read is passed over without
        // touching the loop's own ec.
        std::error_code e2;
        if (it->is_directory(e2)) {
            if (subfolders) subfolders->push_back(it->path());
        } else if (it->is_regular_file(e2) && IsPicture(it->path().string())) {
            found.push_back(it->path().string());
        }
    }
    // Sorted before it is appended, so each folder stays one block. The order is by character
    // code: "B.png" comes before "a.png".
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

}  // namespace

bool IsPicture(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The parameter is unsigned because tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::vector<std::string> Pictures(const std::string& root) {
    std::vector<std::string> files;
    if (root.empty()) return files;
    std::vector<fs::path> subfolders;
    list(root, files, &subfolders);
    std::sort(subfolders.begin(), subfolders.end());
    for (const fs::path& sub : subfolders) list(sub, files, nullptr);
    if (files.size() > kMaxPictures) {
        Debug::LogWarning("Image store: {} pictures under '{}'; the first {} are listed", files.size(), root, kMaxPictures);
        // The cut takes the end of the list: of 2150 paths the last 150 go, so the root's own
        // files are the last to be dropped.
        files.resize(kMaxPictures);
    }
    return files;
}

std::vector<std::string> Pictures() { return Pictures(UserFolders::Pictures()); }

}  // namespace lj::ImageStore
