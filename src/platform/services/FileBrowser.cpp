/*
 * Lists a folder as sorted entries, folders first and then the files that pass the filters, and
 * follows the selection and file name until Confirm() or Cancel() closes it. Open() rebuilds the
 * list and drops the selection, so an index is good only until the next Open(). FileDialog puts
 * this on a game object and picks the starting folder.
 */
#include "platform/services/FileBrowser.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace lj {

// Keeps the dot and takes the last part only: "Bus.PNG" gives ".png" and "a.tar.gz" gives ".gz". A
// name whose only dot comes first, such as ".config", has no extension.
std::string LowerExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string e = fileName.substr(dot);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

namespace {
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// Extensions are lowered here because passes() compares them with lowered ones; they need their
// leading dot to match. An empty list, as in the first entry, lets every extension through.
void FileBrowser::SetFilters(bool showAllFiles, std::vector<FileFilter> filters) {
    filters_.clear();
    if (showAllFiles) filters_.push_back({"Semua berkas", {}});
    for (FileFilter& f : filters) {
        for (std::string& e : f.extensions) e = lower(e);
        filters_.push_back(std::move(f));
    }
    activeFilter_ = 0;
    Refresh();
}

// Takes the first filter whose name or extension matches, ignoring case; without a match the
// current filter stays.
void FileBrowser::SetDefaultFilter(const std::string& nameOrExtension) {
    const std::string want = lower(nameOrExtension);
    for (size_t i = 0; i < filters_.size(); ++i) {
        const FileFilter& f = filters_[i];
        if (lower(f.name) == want || std::find(f.extensions.begin(), f.extensions.end(), want) != f.extensions.end()) {
            SetFilter(static_cast<int>(i));
            return;
        }
    }
    Debug::LogWarning("File dialog: no filter '{}'", nameOrExtension);
}

void FileBrowser::SetExcludedExtensions(std::vector<std::string> extensions) {
    excluded_.clear();
    for (std::string& e : extensions) excluded_.push_back(lower(e));
    Refresh();
}

void FileBrowser::AddQuickLink(const std::string& linkName, const std::string& path) {
    quickLinks_.push_back({linkName, path});
}

// Exclusion wins over the filter. With no valid filter active, whatever is not excluded passes.
bool FileBrowser::passes(const std::string& fileName) const {
    const std::string ext = LowerExtension(fileName);
    if (std::find(excluded_.begin(), excluded_.end(), ext) != excluded_.end()) return false;
    if (activeFilter_ < 0 || static_cast<size_t>(activeFilter_) >= filters_.size()) return true;
    const FileFilter& f = filters_[static_cast<size_t>(activeFilter_)];
    return f.extensions.empty() || std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end();
}

// The old list is cleared and folder_ changed before the folder is read, so a failure leaves an
// empty list at the new path with the reason in problem_.
bool FileBrowser::Open(const std::string& path) {
    if (path.empty()) return false;
    entries_.clear();
    selected = -1;
    problem_.clear();
    folder_ = path;
    std::error_code ec;
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        problem_ = ec.message();
        Debug::LogWarning("File dialog: folder '{}' cannot be listed: {}", path, problem_);
        return false;
    }
    std::vector<Entry> folders, files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            problem_ = ec.message();
            Debug::LogWarning("File dialog: listing '{}' stopped: {}", path, problem_);
            break;
        }
        const std::string n = it->path().filename().string();
        if (n.empty() || n[0] == '.') continue;  // hidden files stay hidden
        // A separate error code, so one entry that cannot be examined does not end the listing; it
        // is then treated as a file.
        std::error_code e2;
        if (it->is_directory(e2)) folders.push_back({n, true});
        else if (passes(n)) files.push_back({n, false});
    }
    auto byName = [](const Entry& a, const Entry& b) { return lower(a.name) < lower(b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
    return true;
}

void FileBrowser::Up() {
    fs::path p(folder_);
    // A root can be its own parent, and going up from there would only reopen it.
    if (p.has_parent_path() && p.parent_path() != p) Open(p.parent_path().string());
}

void FileBrowser::SetFilter(int index) {
    if (index < 0 || static_cast<size_t>(index) >= filters_.size()) return;
    activeFilter_ = index;
    if (!folder_.empty()) Refresh();
}

void FileBrowser::Select(int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
    selected = index;
    const Entry& e = entries_[static_cast<size_t>(index)];
    // Selecting a folder leaves the file name as it was.
    if (!e.folder) name = e.name;
}

void FileBrowser::Activate(int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
    // A copy, because Open() clears entries_ and a reference would dangle.
    const Entry e = entries_[static_cast<size_t>(index)];
    if (e.folder) {
        name.clear();
        Open((fs::path(folder_) / e.name).string());
        return;
    }
    name = e.name;
    Confirm();
}

void FileBrowser::Move(int step) {
    if (entries_.empty()) return;
    const int n = static_cast<int>(entries_.size());
    // With nothing selected, stepping down starts at -1 and reaches the first entry, while
    // stepping up starts at n and reaches the last. The clamp stops at the ends without wrapping.
    const int at = selected < 0 ? (step > 0 ? -1 : n) : selected;
    Select(std::clamp(at + step, 0, n - 1));
}

// The output texts are filled before the path is checked, so they change even when this returns
// false. Only an existing regular file closes the browser.
bool FileBrowser::Confirm() {
    const std::string full = name.empty() ? folder_ : (fs::path(folder_) / name).string();
    const std::string parent = fs::path(full).parent_path().string();
    if (outName) outName->text = name;
    if (outPath) outPath->text = full;
    if (outFolder) outFolder->text = parent;
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) {
        closed_ = true;
        if (onClosed) onClosed(true);
        return true;
    }
    // A typed folder name opens that folder instead.
    if (!name.empty() && fs::is_directory(full, ec)) {
        name.clear();
        Open(full);
    }
    return false;
}

void FileBrowser::Cancel() {
    closed_ = true;
    if (onClosed) onClosed(false);
}

// Falls back from the given folder to the last one, then to the first quick link.
void FileDialog::Show(const std::string& startFolder) {
    std::string at = startFolder;
    if (at.empty()) at = browser_.folder();
    if (at.empty() && !browser_.quickLinks().empty()) at = browser_.quickLinks().front().path;
    browser_.reopen();
    browser_.Open(at);
    shown_ = true;
    gameObject().SetActive(true);
}

void FileDialog::Hide() {
    shown_ = false;
    gameObject().SetActive(false);
}

}  // namespace lj
