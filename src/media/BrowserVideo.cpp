/*
 * Sets up the dialog's browser once, in Start, choosing the default filter by its group name
 * "Video"; without a wired dialog it does nothing.
 */
#include "media/BrowserVideo.h"

#include "media/MediaBrowsers.h"
#include "platform/services/UserFolders.h"

void BrowserVideo::Start() {
    lj::FileDialog* d = dialog.get();
    if (!d) return;
    lj::FileBrowser& b = d->browser();
    b.SetFilters(true, {{"Video", {".avi", ".mp4", ".mpg", ".mpeg", ".wmv"}}});
    b.SetDefaultFilter("Video");
    b.SetExcludedExtensions(media::kExcludedExtensions);
    b.ClearQuickLinks();
    b.AddQuickLink("Movies", lj::UserFolders::Videos());
    b.AddQuickLink("Home", lj::UserFolders::Home());
}
