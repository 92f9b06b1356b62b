#pragma once
// The file-browser dialog. `FileBrowser` holds what it shows and does (the folder and its
// entries, the filters, the excluded extensions, the quick links, the name field, confirm
// and cancel); a `FileDialog` shows one: `FileBrowserPanel` draws it with our own widgets
// on the desktop, `ScriptedFileDialog` only opens and closes for tests.
//
// On every confirm the dialog writes three outputs: the name field, the full path (the
// current folder joined with the name; the folder alone for an empty name) and the folder
// part of that path. It then closes on an existing file, enters a folder, or stays open.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace lj {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // lower case, dot included
};

class FileBrowser {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };
    struct QuickLink {
        std::string name;
        std::string path;
    };

    // ---- set-up
    void SetFilters(bool showAllFiles, std::vector<FileFilter> filters);
    // A filter's name or one of its extensions; unknown values keep the current filter.
    void SetDefaultFilter(const std::string& nameOrExtension);
    void SetExcludedExtensions(std::vector<std::string> extensions);
    void AddQuickLink(const std::string& name, const std::string& path);
    void ClearQuickLinks() { quickLinks_.clear(); }

    // ---- outputs (any may be absent)
    Ref<Text> outName, outPath, outFolder;
    // Called when the dialog closes: true for a confirmed file, false for cancel.
    std::function<void(bool)> onClosed;

    // ---- what it shows
    const std::string& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<FileFilter>& filters() const { return filters_; }  // the all-files filter first when shown
    int activeFilter() const { return activeFilter_; }
    const std::vector<QuickLink>& quickLinks() const { return quickLinks_; }
    // The folder's listing failed (why in the log); the dialog shows it empty.
    const std::string& problem() const { return problem_; }
    std::string name;  // the name field
    int selected = -1;  // index into entries(), -1 none

    // ---- what it does
    // Lists `path`; false (the listing left empty, with a log line) when it cannot.
    bool Open(const std::string& path);
    void Up();
    void Refresh() { Open(folder_); }
    void SetFilter(int index);
    // Selects an entry: a file's name goes to the name field.
    void Select(int index);
    // Enters the selected folder, or confirms the selected file (a double click).
    void Activate(int index);
    void Move(int step);  // the selection up or down the list (keys, wheel)
    // Writes the outputs, then closes on a file or enters a folder. True when it closed.
    bool Confirm();
    void Cancel();
    bool closed() const { return closed_; }
    void reopen() { closed_ = false; }

    bool passes(const std::string& fileName) const;

private:
    std::vector<FileFilter> filters_;
    std::vector<std::string> excluded_;
    std::vector<QuickLink> quickLinks_;
    std::vector<Entry> entries_;
    std::string folder_;
    std::string problem_;
    int activeFilter_ = 0;
    bool closed_ = false;
};

// The panel that shows a FileBrowser. Its set-up goes to browser().
class FileDialog : public Behaviour {
public:
    FileBrowser& browser() { return browser_; }
    // Opens at `folder` (the last folder, or the first quick link, when empty).
    virtual void Show(const std::string& folder = {});
    virtual void Hide();
    virtual bool shown() const { return shown_; }

protected:
    FileBrowser browser_;
    bool shown_ = false;
};

// Tests: the dialog opens and closes; the test drives browser() by hand.
class ScriptedFileDialog : public FileDialog {
public:
    int shows = 0;
    void Show(const std::string& folder = {}) override {
        ++shows;
        FileDialog::Show(folder);
    }
};

// Lower-cased extension of a file name, dot included ("" without one).
std::string LowerExtension(const std::string& fileName);

}  // namespace lj
