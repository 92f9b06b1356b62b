#pragma once
// A media test: a loopback sound device, a real store and a folder of made files in a
// temporary folder, and the music player on an object of its own.
#include "common/Keys.h"
#include "media/MP3Manager.h"
#include "platform/core/Core.h"
#include "platform/store/PersistentStore.h"
#include "platform/ui/Ui.h"
#include "support/AudioListen.h"
#include "support/Support.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace lj::test {

namespace fs = std::filesystem;

// A tone written as MP3 by libsndfile.
inline bool writeMp3(const fs::path& path, double seconds, double hz = 440.0, float amp = 0.5f) {
    const int rate = 44100;
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amp * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return true;
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class MediaTest : public LoopbackTest {
protected:
    TempDir tmp;
    fs::path dir = tmp.path() / "Musik";

    void SetUp() override {
        LoopbackTest::SetUp();
        fs::create_directories(dir);
        ASSERT_TRUE(PersistentStore::Open((tmp.path() / "data").string()));
    }
    void TearDown() override {
        PersistentStore::Close();
        LoopbackTest::TearDown();
    }

    // A new engine for the next case; the reset closes the store, which opens again.
    void fresh() {
        Engine::instance().reset();
        ASSERT_TRUE(PersistentStore::Open((tmp.path() / "data").string()));
    }
    // Frames with the mix rendered after each, as a device would play it.
    void frames(int n) { listen(static_cast<double>(n) / 60.0); }

    Ref<Text> text(const char* name) { return GameObject::Create(name).AddComponent<Text>(); }

    // The player with its three texts; the folder text holds `folder`.
    MP3Manager& player(const std::string& folder) {
        ConstructionBatch batch;
        GameObject& go = GameObject::Create("MusicPlayer");
        AudioSource& src = go.AddComponent<AudioSource>();
        src.playOnAwake = false;
        MP3Manager& m = go.AddComponent<MP3Manager>();
        m.audioSource = src;
        m.FileName = text("FileName");
        m.FilePath = text("FilePath");
        m.FileDir = text("FileDir");
        m.FileDir->text = folder;
        m.simpleSpectrum = GameObject::Create("Spectrum");
        return m;
    }
    // The folder's MP3s in the order the file system lists them.
    std::vector<fs::path> listed(const std::string& ext = ".mp3") {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string x = e.path().extension().string();
            for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (x == ext && !e.is_directory()) out.push_back(e.path());
        }
        return out;
    }
};

}  // namespace lj::test
