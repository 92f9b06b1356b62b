/*
 * Sets up the dialog's browser once, in Start, clearing the old quick links before adding its own;
 * without a wired dialog it does nothing.
 */
#include "media/BrowserMP3.h"

#include "media/MediaBrowsers.h"
#include "platform/services/UserFolders.h"

void BrowserMP3::Start() {
    lj::FileDialog* d = dialog.get();
    if (!d) return;
    lj::FileBrowser& b = d->browser();
    b.SetFilters(true, {{"Music", {".mp3"}}});
    b.SetDefaultFilter(".mp3");
    b.SetExcludedExtensions(media::kExcludedExtensions);
    b.ClearQuickLinks();
    b.AddQuickLink("Music", lj::UserFolders::Music());
    b.AddQuickLink("Home", lj::UserFolders::Home());
}
