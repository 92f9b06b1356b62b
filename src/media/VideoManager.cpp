/*
 * Plays MP4 files of a folder through a video player, with the text of FilePath as the path that
 * is played and stored. The buttons choose a file and start the PlayMP3 routine, which checks that
 * file one frame later and then plays the path FilePath holds by then. Next and previous load the
 * folder when the list is empty, and write their choice to the labels before starting the routine.
 * The end of a video calls NextSong, so playback runs on by itself.
 */
#include "media/VideoManager.h"

#include "common/Keys.h"
#include "media/Playlist.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/media/MediaLoader.h"
#include "platform/store/PersistentStore.h"

using lj::Debug;
using lj::PersistentStore;
namespace fs = std::filesystem;

void VideoManager::Awake() {
    if (!videoPlayer) videoPlayer = gameObject().GetComponent<lj::VideoPlayer>();
    if (lj::VideoPlayer* vp = videoPlayer.get()) vp->audioTarget = audioSource;
}

void VideoManager::Start() {
    if (lj::VideoPlayer* vp = videoPlayer.get()) {
        // Fills the target only where it is still empty, for example when audioSource was set
        // after Awake had run.
        if (!vp->audioTarget) vp->audioTarget = audioSource;
        vp->loopPointReached = [this](lj::VideoPlayer& v) { EndReached(v); };
    }
    if (PersistentStore::HasKey(Keys::FolderVideo) && FileDir) FileDir->text = PersistentStore::GetString(Keys::FolderVideo);
    // Shows the last video again without playing it. targetFile stays empty, so the first
    // PlayVideo takes its path from FilePath.
    if (PersistentStore::HasKey(Keys::LastVideo)) {
        const std::string last = PersistentStore::GetString(Keys::LastVideo);
        if (FilePath) FilePath->text = last;
        if (FileName) FileName->text = media::StemOf(last);
    }
    showSpectrum(false);
}

void VideoManager::Update() {
    if (audioSource && volumeSlider) audioSource->volume = volumeSlider->value();
}

void VideoManager::showSpectrum(bool on) {
    if (lj::GameObject* g = simpleSpectrum.get()) g->SetActive(on);
}

void VideoManager::PlayVideo() {
    const std::string chosen = filePath();
    // An unchanged path keeps targetFile and the title, and pressing play again restarts the same
    // file.
    if (FilePath && chosen != targetFile) {
        targetFile = chosen;
        if (FileName) FileName->text = media::StemOf(chosen);
    }
    startRoutine(PlayMP3(targetFile));
    PersistentStore::SetString(Keys::FolderVideo, fileDir());
    showSpectrum(true);
}

// The path is taken by value because the coroutine runs on after the caller's temporary string is
// gone.
lj::Routine VideoManager::PlayMP3(std::string url) {
    co_await lj::NextFrame{};
    // Read once before playing: a file that is not there or not a file stops here.
    lj::MediaLoader::Result r = lj::MediaLoader::CheckVideo("file://" + url);
    lj::VideoPlayer* vp = videoPlayer.get();
    if (!r.ok() || !vp) {
        // The callers switch the spectrum on in advance, so a failed check has to switch it off
        // again.
        showSpectrum(false);
        co_return;
    }
    vp->Stop();
    vp->url = filePath();
    vp->Play();
    // Stored only after the check has passed, so a missing file does not replace the last video
    // that Start shows.
    PersistentStore::SetString(Keys::FolderVideo, fileDir());
    PersistentStore::SetString(Keys::LastVideo, filePath());
    showSpectrum(vp->isPlaying());
}

void VideoManager::PauseVideo() {
    if (videoPlayer && videoPlayer->isPlaying()) videoPlayer->Pause();
}

void VideoManager::PlayPause() {
    lj::VideoPlayer* vp = videoPlayer.get();
    if (!vp) return;
    // Paused is asked before falling back to PlayVideo, which would stop the player and begin the
    // file again instead of resuming it.
    if (vp->isPlaying()) vp->Pause();
    else if (vp->isPaused()) vp->Play();
    else PlayVideo();
}

void VideoManager::StopVideo() {
    if (videoPlayer) videoPlayer->Stop();
    showSpectrum(false);
}

void VideoManager::NextSong() {
    StopVideo();
    const fs::path* next = getNextSong();
    if (!next) return;
    // This must come before the routine: PlayMP3 takes its url from FilePath, so the label has to
    // name the new file by then.
    setSongPath_Change(next->string());
    startRoutine(PlayMP3(next->string()));
    showSpectrum(true);
}

void VideoManager::PreSong() {
    StopVideo();
    const fs::path* pre = getPreSong();
    if (!pre) return;
    setSongPath_Change(pre->string());
    startRoutine(PlayMP3(pre->string()));
    showSpectrum(true);
}

void VideoManager::EndReached(lj::VideoPlayer&) { NextSong(); }

void VideoManager::LoadSongs() {
    fs::path dir;
    const bool found = getTargetDir(dir);
    // A null folder leaves the list empty instead of keeping the songs of an earlier folder.
    LoadSongList(found ? &dir : nullptr);
    const fs::path* current = getCurrentSong();
    if (!current) {
        Debug::LogWarning("Test");
        return;
    }
    setSongPath_Change(current->string());
}

void VideoManager::LoadSongList(const fs::path* folder) {
    songs.clear();
    if (!folder) return;
    std::string why;
    if (!media::ListFolder(*folder, ".mp4", songs, why)) Debug::Log("test");
    if (songs.empty()) Debug::Log("\nno songs found in dir: " + folder->string());
}

bool VideoManager::getTargetDir(fs::path& out) const {
    if (media::TargetDir(fileDir(), out)) return true;
    Debug::Log("test");
    return false;
}

const fs::path* VideoManager::getCurrentSong() const { return media::At(songs, currentSong_index); }

const fs::path* VideoManager::getNextSong() {
    if (songs.empty()) {
        // The first press loads the folder and takes entry 0; later presses step through the
        // loaded list.
        LoadSongs();
        currentSong_index = 0;
    } else {
        media::StepIndex(currentSong_index, songs.size(), true);
    }
    return getCurrentSong();
}

const fs::path* VideoManager::getPreSong() {
    if (songs.empty()) {
        LoadSongs();
        currentSong_index = 0;
    } else {
        media::StepIndex(currentSong_index, songs.size(), false);
    }
    return getCurrentSong();
}

void VideoManager::setSongPath_Change(const std::string& PathIN) {
    if (FilePath) FilePath->text = PathIN;
    if (FileName) FileName->text = media::StemOf(PathIN);
}

std::span<const lj::Operation> VideoManager::operations() const {
    // Static storage, because the returned span only points at the table.
    static constexpr lj::Operation ops[] = {
        lj::operation<&VideoManager::PlayVideo>("PlayVideo"), lj::operation<&VideoManager::PauseVideo>("PauseVideo"),
        lj::operation<&VideoManager::StopVideo>("StopVideo"), lj::operation<&VideoManager::PlayPause>("PlayPause"),
        lj::operation<&VideoManager::NextSong>("NextSong"),   lj::operation<&VideoManager::PreSong>("PreSong"),
    };
    return ops;
}
