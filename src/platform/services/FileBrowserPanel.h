#pragma once
// The desktop's file dialog: a panel of our own widgets over the whole canvas, with the
// quick links down the left, the folder's path, the list of folders and files, the name
// field, the filter, and confirm and cancel. The arrow keys, Page Up/Down, Enter,
// Backspace (the folder above), Esc and the mouse wheel work in the list.
#include "platform/services/FileBrowser.h"
#include "platform/ui/Ui.h"

#include <vector>

namespace lj {

class FileBrowserPanel : public FileDialog {
public:
    static constexpr int kRows = 11;

    // Builds the panel's widgets under `canvas` (hidden until Show).
    static FileBrowserPanel& Create(Transform* canvas);

    void Show(const std::string& folder = {}) override;
    // The first row the list shows.
    int scroll() const { return scroll_; }
    // Shows the browser's state again (after a change made by hand).
    void refreshView();

protected:
    void Update() override;

private:
    struct Row {
        Ref<Image> back;
        Ref<Text> label;
    };
    std::vector<Row> rows_;
    std::vector<Ref<Text>> links_;
    Ref<Text> path_, name_, filter_, empty_;
    int scroll_ = 0;
    float lastClick_ = -10.f;
    int lastClickRow_ = -1;

    void clickRow(int row);
    void keepSelectionVisible();
};

}  // namespace lj
