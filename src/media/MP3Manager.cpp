/*
 * Plays songs through one audio source and keeps a copy of each panel text, so the player works
 * with or without the panel. Play, NextSong and PreSong start the routine PlayMP3, which waits a
 * frame, loads the file, starts it and schedules NextSong for the clip's end. Stop, and each new
 * PlayMP3, raise load_, so a routine still waiting finds its number outdated and leaves. The
 * pending advance lives in advanceAt_ while a song plays and moves to remaining_ while it is
 * paused.
 */
#include "media/MP3Manager.h"

#include "common/Keys.h"
#include "media/Playlist.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/MediaLoader.h"
#include "platform/store/PersistentStore.h"

using lj::Debug;
using lj::PersistentStore;
namespace fs = std::filesystem;

// The copy is written even when the widget is gone, because filePath, fileDir and fileName fall
// back to it.
void MP3Manager::setText(lj::Ref<lj::Text>& t, std::string& kept, const std::string& v) {
    kept = v;
    if (lj::Text* p = t.get()) p->text = v;
}
std::string MP3Manager::filePath() const { return FilePath ? FilePath->text : path_; }
std::string MP3Manager::fileDir() const { return FileDir ? FileDir->text : dir_; }
std::string MP3Manager::fileName() const { return FileName ? FileName->text : name_; }

void MP3Manager::ShowKept() {
    if (!started()) return;  // the first frame fills them from the store
    if (lj::Text* t = FilePath.get()) t->text = path_;
    if (lj::Text* t = FileDir.get()) t->text = dir_;
    if (lj::Text* t = FileName.get()) t->text = name_;
    showSpectrum(state_ == State::Playing);
}

void MP3Manager::showSpectrum(bool on) {
    if (lj::GameObject* g = simpleSpectrum.get()) g->SetActive(on);
}

void MP3Manager::Start() {
    // Read before the stored song replaces the text, so targetFile holds what the panel said at
    // first and Play can see the restored path as a different song.
    if (FilePath) targetFile = FilePath->text;
    if (PersistentStore::HasKey(Keys::FolderMP3)) setText(FileDir, dir_, PersistentStore::GetString(Keys::FolderMP3));
    if (PersistentStore::HasKey(Keys::LastMP3)) {
        const std::string last = PersistentStore::GetString(Keys::LastMP3);
        setText(FilePath, path_, last);
        setText(FileName, name_, media::StemOf(last));
    }
    if (FileDir || !dir_.empty()) LoadSongs();
    showSpectrum(false);
}

void MP3Manager::Update() {
    // The panel's texts may be written by the dialog; keep what they say for when the
    // panel is gone (in a trip).
    if (lj::Text* t = FilePath.get()) path_ = t->text;
    if (lj::Text* t = FileDir.get()) dir_ = t->text;
    if (lj::Text* t = FileName.get()) name_ = t->text;
    // volume_ keeps the slider's last value, so the source stays at that level when the slider is
    // gone.
    if (lj::Slider* s = volumeSlider.get()) volume_ = s->value();
    if (lj::AudioSource* a = audioSource.get()) a->volume = volume_;
}

// Lists the folder again without touching currentSong_index. If the new list is shorter and the
// index falls outside it, getCurrentSong gives null and the shown song stays.
void MP3Manager::LoadSongs() {
    fs::path dir;
    const bool found = getTargetDir(dir);
    LoadSongList(found ? &dir : nullptr);
    const fs::path* current = getCurrentSong();
    if (!current) return;  // no folder, no songs: what is shown stays
    setSongPath_Change(current->string());
}

// The old list is dropped first, so a null or unreadable folder does not leave songs of the former
// one behind.
void MP3Manager::LoadSongList(const fs::path* folder) {
    songs.clear();
    if (!folder) return;
    std::string why;
    if (!media::ListFolder(*folder, ".mp3", songs, why))
        Debug::LogWarning("Music: folder '{}' cannot be read: {}", folder->string(), why);
    if (songs.empty()) Debug::Log("no songs found in dir: " + folder->string());
}

bool MP3Manager::getTargetDir(fs::path& out) const { return media::TargetDir(fileDir(), out); }

const fs::path* MP3Manager::getCurrentSong() const { return media::At(songs, currentSong_index); }

// Steps with wrap-around: with three songs, index 2 goes to 0. An empty list is read again and
// starts at its first song; null means there is still none.
const fs::path* MP3Manager::getNextSong() {
    if (songs.empty()) {
        LoadSongs();
        currentSong_index = 0;
    } else {
        media::StepIndex(currentSong_index, songs.size(), true);
    }
    return getCurrentSong();
}

// With three songs, index 0 goes back to 2. After an empty list is read again it starts at the
// first song, not the last.
const fs::path* MP3Manager::getPreSong() {
    if (songs.empty()) {
        LoadSongs();
        currentSong_index = 0;
    } else {
        media::StepIndex(currentSong_index, songs.size(), false);
    }
    return getCurrentSong();
}

void MP3Manager::setSongPath_Change(const std::string& PathIN) {
    setText(FilePath, path_, PathIN);
    setText(FileName, name_, media::StemOf(PathIN));
}

void MP3Manager::Play() {
    const std::string chosen = filePath();
    // An empty path counts as the same song, so the earlier targetFile is played again.
    const bool sameSong = chosen.empty() || chosen == targetFile;
    if (!sameSong) {
        targetFile = chosen;
        setText(FileName, name_, media::StemOf(chosen));
    }
    // A paused song resumes where it was, with the rest of its time before the advance.
    if (state_ == State::Paused && sameSong && audioSource) {
        audioSource->UnPause();
        state_ = State::Playing;
        if (remaining_ >= 0.f) scheduleAdvance(remaining_);
        remaining_ = -1.f;
        showSpectrum(true);
        return;
    }
    // PlayMP3 waits a frame before it loads, so when the file cannot be played its
    // showSpectrum(false) comes after the true set below.
    startRoutine(PlayMP3(targetFile));
    PersistentStore::SetString(Keys::FolderMP3, fileDir());
    showSpectrum(true);
}

// The path is taken by value because the routine outlives the caller's string while it waits for
// the next frame.
lj::Routine MP3Manager::PlayMP3(std::string url) {
    // Two presses in one frame take, say, 4 and 5; when the first resumes it finds load_ at 5 and
    // leaves, so only the second starts a song.
    const unsigned mine = ++load_;
    state_ = State::Loading;
    // Loading takes a frame, as a read of the file would.
    co_await lj::NextFrame{};
    if (mine != load_) co_return;  // a later press took over
    lj::MediaLoader::Result r = lj::MediaLoader::LoadAudioStreamed("file://" + url);
    if (!r.ok()) {
        // Nothing plays; the panel stays as it is and the next press tries again.
        Debug::LogWarning("Music: '{}' cannot be played", url);
        state_ = State::Stopped;
        cancelAdvance();
        showSpectrum(false);
        co_return;
    }
    lj::AudioSource* src = audioSource.get();
    if (!src) {
        Debug::LogWarning("Music: no audio source to play '{}'", url);
        state_ = State::Stopped;
        co_return;
    }
    // A looping clip would start over at its end, just when the advance is due.
    src->loop = false;
    src->spatialBlend = 0.f;
    src->clip = r.clip;
    src->Play();
    state_ = State::Playing;
    remaining_ = -1.f;
    // Stored only after the song has started, so a file that cannot be loaded does not replace the
    // last song.
    PersistentStore::SetString(Keys::FolderMP3, fileDir());
    PersistentStore::SetString(Keys::LastMP3, filePath());
    Debug::Log("Audio clip length : {}", r.clip->length());
    scheduleAdvance(r.clip->length());
}

// Keeps the due time beside the Invoke so that advanceIn can tell what is left: 180 seconds asked
// for at time 20 gives advanceAt_ 200.
void MP3Manager::scheduleAdvance(float seconds) {
    cancelAdvance();  // one advance at a time: a new start replaces the old one
    Invoke("NextSong", seconds);
    advanceAt_ = lj::Time::time() + seconds;
}

void MP3Manager::cancelAdvance() {
    CancelInvoke("NextSong");
    advanceAt_ = -1.f;
}

float MP3Manager::advanceIn() const { return advanceAt_ < 0.f ? -1.f : advanceAt_ - lj::Time::time(); }

// Stop comes first, so the old song, its advance and any waiting load are gone even when there is
// no next song. It runs both from a press and from the scheduled advance.
void MP3Manager::NextSong() {
    Stop();
    const fs::path* next = getNextSong();
    if (!next) return;  // nothing to play
    const std::string p = next->string();
    setSongPath_Change(p);
    startRoutine(PlayMP3(p));
    showSpectrum(true);
}

void MP3Manager::PreSong() {
    Stop();
    const fs::path* pre = getPreSong();
    if (!pre) return;
    const std::string p = pre->string();
    setSongPath_Change(p);
    startRoutine(PlayMP3(p));
    showSpectrum(true);
}

void MP3Manager::Stop() {
    if (audioSource) audioSource->Stop();
    showSpectrum(false);
    CancelInvoke();
    advanceAt_ = -1.f;
    remaining_ = -1.f;
    // Raising the number is what ends a waiting PlayMP3; the routine itself is not cancelled.
    ++load_;  // a load under way will not start
    state_ = State::Stopped;
}

void MP3Manager::Pause() {
    if (state_ != State::Playing) {
        // A song still loading has no position to hold, so pausing it stops it altogether.
        if (state_ == State::Loading) Stop();
        return;
    }
    if (audioSource) audioSource->Pause();
    showSpectrum(false);
    // Must be read before cancelAdvance, which sets advanceAt_ to -1. With advanceAt_ at 200 and
    // the time at 140, 60 seconds are kept for Play to schedule again.
    remaining_ = advanceIn();
    cancelAdvance();
    state_ = State::Paused;
}

std::span<const lj::Operation> MP3Manager::operations() const {
    static constexpr lj::Operation ops[] = {
        lj::operation<&MP3Manager::Play>("Play"),         lj::operation<&MP3Manager::Stop>("Stop"),
        lj::operation<&MP3Manager::Pause>("Pause"),       lj::operation<&MP3Manager::NextSong>("NextSong"),
        lj::operation<&MP3Manager::PreSong>("PreSong"),
    };
    return ops;
}
