#pragma once
// The music player: plays the MP3 files of a folder in order, steps to the next or
// previous one, moves on by itself when a song ends, follows the volume slider, and keeps
// the folder and the last song in the store. It lives on an object kept across scenes,
// so the music goes on from the menu into the trip; the menu wires its texts again.
//
// Pausing holds the automatic advance (the song's remaining time is kept and scheduled
// again when it resumes), and each new start replaces whatever advance was pending, so a
// paused player never jumps to the next song and a double press never cuts one short.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

class MP3Manager : public lj::Behaviour {
public:
    lj::Ref<lj::AudioSource> audioSource;
    lj::Ref<lj::Slider> volumeSlider;
    lj::Ref<lj::Text> FileName;
    lj::Ref<lj::Text> FilePath;
    lj::Ref<lj::Text> FileDir;
    lj::Ref<lj::GameObject> simpleSpectrum;
    std::string targetFile;
    std::vector<std::filesystem::path> songs;
    int currentSong_index = 0;

    void Play();
    void Stop();
    void Pause();
    void NextSong();
    void PreSong();

    void LoadSongs();
    void LoadSongList(const std::filesystem::path* folder);
    // The folder named by FileDir, or false.
    bool getTargetDir(std::filesystem::path& out) const;
    const std::filesystem::path* getCurrentSong() const;
    const std::filesystem::path* getNextSong();
    const std::filesystem::path* getPreSong();
    void setSongPath_Change(const std::string& PathIN);
    lj::Routine PlayMP3(std::string url);

    enum class State { Idle, Loading, Playing, Paused, Stopped };
    State state() const { return state_; }
    // Seconds until the automatic advance; negative when none is pending.
    float advanceIn() const;
    // The texts as the player reads them (kept when the panel's texts are gone in a trip).
    std::string filePath() const;
    std::string fileDir() const;
    std::string fileName() const;
    // Writes what the player holds into newly wired texts (a menu built again).
    void ShowKept();

    void Start() override;
    void Update() override;
    std::span<const lj::Operation> operations() const override;

private:
    void setText(lj::Ref<lj::Text>& t, std::string& kept, const std::string& v);
    void showSpectrum(bool on);
    void scheduleAdvance(float seconds);
    void cancelAdvance();

    std::string path_, dir_, name_;  // the last values written to the texts
    State state_ = State::Idle;
    float remaining_ = -1.f;  // a paused song's time left
    float advanceAt_ = -1.f;  // game time of the pending advance
    unsigned load_ = 0;       // the newest load; older ones that finish later are dropped
    float volume_ = 1.f;
};
