#pragma once
// The video panel's player: plays the MP4 files of a folder one after another on the
// screen surface, its sound through an audio source with the volume slider, and keeps the
// folder and the last video in the store. Built like the music player, and keeping its
// member names; the end of a video moves on to the next (from the last back to the first).
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

class VideoManager : public lj::Behaviour {
public:
    lj::Ref<lj::AudioSource> audioSource;
    lj::Ref<lj::Text> FileName;
    lj::Ref<lj::Text> FilePath;
    lj::Ref<lj::Text> FileDir;
    lj::Ref<lj::Slider> volumeSlider;
    lj::Ref<lj::VideoPlayer> videoPlayer;
    lj::Ref<lj::GameObject> simpleSpectrum;
    std::string targetFile;
    std::vector<std::filesystem::path> songs;
    int currentSong_index = 0;

    void PlayVideo();
    void PauseVideo();
    void StopVideo();
    void PlayPause();
    void NextSong();
    void PreSong();

    void LoadSongs();
    void LoadSongList(const std::filesystem::path* folder);
    bool getTargetDir(std::filesystem::path& out) const;
    const std::filesystem::path* getCurrentSong() const;
    const std::filesystem::path* getNextSong();
    const std::filesystem::path* getPreSong();
    void setSongPath_Change(const std::string& PathIN);
    lj::Routine PlayMP3(std::string url);
    void EndReached(lj::VideoPlayer& vp);

    std::string filePath() const { return FilePath ? FilePath->text : std::string(); }
    std::string fileDir() const { return FileDir ? FileDir->text : std::string(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    std::span<const lj::Operation> operations() const override;

private:
    void showSpectrum(bool on);
};
