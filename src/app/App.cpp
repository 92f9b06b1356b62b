#include "app/App.h"

#include "app/Autopilot.h"
#include "app/SaveNotice.h"
#include "app/ScriptRunner.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/audio/Sounds.h"
#include "content/textures/Textures.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Core.h"
#include "platform/core/Random.h"
#include "platform/input/ScriptedInput.h"
#include "platform/media/ScreenCapture.h"
#include "platform/render/Display.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/WebBrowser.h"
#include "platform/store/PersistentStore.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace lj::app {
namespace {

// Set by SIGINT/SIGTERM so that the loop ends normally and the store is flushed.
volatile std::sig_atomic_t stopSignal = 0;
void onStopSignal(int sig) {
    // A second signal means the player really wants out: the default action ends us.
    if (stopSignal) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopSignal = 1;
}

// No SA_RESTART: a blocking read of a script from standard input returns EINTR, so the
// runner sees the request instead of waiting for input that may never come.
void installStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// A value for an option, never the next option: "--data-dir --scene Menu" is a
// forgotten folder, not a folder named "--scene".
bool looksLikeOption(const std::string& s) { return s.size() > 2 && s[0] == '-' && s[1] == '-'; }

// "WIDTHxHEIGHT" and nothing else.
bool parseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, e, h);
    return x > 0 && r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == e;
}

bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(out) && out >= 0.0;
}

bool parseLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

// A headless run that ends well but whose progress never reached the disk (a full
// disk, a file-size limit, another copy on the folder) must not look like a success to
// the script or test that started it. The windowed game has told the player already.
int reportLostProgress(const Options& o, int rc) {
    const std::string lost = PersistentStore::saveProblem();
    if (lost.empty() || !o.headless) return rc;
    std::fprintf(stderr, "lintasjawa: progress not saved: %s\n", lost.c_str());
    return rc == 0 ? AutopilotTrip::kNotSaved : rc;
}

}  // namespace

namespace {
// The scripted runner's keys and axes go through the same path as a player's.
class RunnerInput final : public ScriptInput {
public:
    void holdKey(const std::string& name, float seconds) override { ScriptedInput::holdKey(name, seconds); }
    void setAxis(const std::string& name, float value) override { ScriptedInput::setAxis(name, value); }
};
}  // namespace

ScriptHooks runnerHooks() {
    static RunnerInput input;
    ScriptHooks hooks;
    hooks.input = &input;
    hooks.capture = [](const std::string& path) {
        if (!Display::hasGl()) {
            Debug::LogError("shot {}: there is no picture without a GL context; run without --headless "
                            "(SDL_VIDEODRIVER=offscreen needs no display)",
                            path);
            return false;
        }
        ScreenCapture::CaptureScreenshot(path);
        return true;
    };
    return hooks;
}

std::string usage() {
    return "Usage: lintasjawa [options]\n"
           "  --headless          run without a window, sound device or GPU\n"
           "  --realtime          with --headless: pace frames to the clock\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --frames N          stop after N frames\n"
           "  --scene NAME        start in the scene NAME (default: the splash)\n"
           "  --data-dir DIR      keep the save store in DIR instead of the user's data folder\n"
           "  --print-store       print every stored key as 'key (kind) = value' and exit\n"
           "  --script FILE       run a script of commands (- for standard input)\n"
           "  --size WxH          window size (default 1280x720)\n"
           "  --fullscreen        start in full screen\n"
           "  --autopilot         drive the trip by itself; exits 0 at the finish, 3 when the fare\n"
           "                      could not be saved (with --script:\n"
           "                      the script plays the menu, the autopilot drives the first trip)\n"
           "  --from CITY         with --autopilot: the origin (default: the stored one)\n"
           "  --to CITY           with --autopilot: the destination (default: the stored one)\n"
           "  --traffic LEVEL     store the traffic density Low, Medium or High, as the settings do\n"
           "  --seed N            seed the game's random source (0 to 4294967295), so a run repeats\n"
           "  --stops             with --autopilot: stop at the stops and cargo points on the way\n"
           "  --version           print the version and exit\n"
           "  --help              print this text and exit\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || looksLikeOption(args[i + 1])) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            double d;
            if (!v) return std::nullopt;
            if (!parseDouble(*v, d)) {
                error = "--seconds needs a non-negative number, not '" + *v + "'";
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            long n;
            if (!v) return std::nullopt;
            if (!parseLong(*v, n)) {
                error = "--frames needs a non-negative whole number, not '" + *v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            // An empty name would silently mean the player's real save folder.
            if (v->empty()) {
                error = "--data-dir needs a folder, not an empty name";
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (a == "--print-store") {
            o.printStore = true;
        } else if (a == "--script") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--size") {
            auto v = value("a size like 1280x720");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            if (!parseSize(*v, w, h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT, not '" + *v + "'";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--stops") {
            o.stops = true;
        } else if (a == "--from" || a == "--to") {
            auto v = value("a city name");
            if (!v) return std::nullopt;
            (a == "--from" ? o.from : o.to) = *v;
        } else if (a == "--traffic") {
            auto v = value("Low, Medium or High");
            if (!v) return std::nullopt;
            if (*v != "Low" && *v != "Medium" && *v != "High") {
                error = "--traffic needs Low, Medium or High, not '" + *v + "'";
                return std::nullopt;
            }
            o.traffic = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            uint32_t n = 0;
            auto r = std::from_chars(v->data(), v->data() + v->size(), n);
            if (v->empty() || r.ec != std::errc() || r.ptr != v->data() + v->size()) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + *v + "'";
                return std::nullopt;
            }
            o.seed = n;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--help" || a == "-h") {
            o.showHelp = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.stops && !o.autopilot) {
        error = "--stops goes with --autopilot";
        return std::nullopt;
    }
    if ((!o.from.empty() || !o.to.empty()) && !o.autopilot) {
        error = "--from and --to go with --autopilot";
        return std::nullopt;
    }
    return o;
}

int run(const Options& o) {
    if (o.showHelp) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (o.showVersion) {
        std::printf("%s %s\n", Application::productName().c_str(), Application::version().c_str());
        return 0;
    }

    if (o.printStore) return printStore(o.dataDir, std::cout);

    installStopHandlers();
    if (o.seed) Random::InitState(*o.seed);
    PersistentStore::Open(o.dataDir);
    const std::string dataDir = o.dataDir.empty() ? PersistentStore::defaultDataDir() : o.dataDir;
    // Headless runs never touch a sound card; without a device the game runs silent.
    if (!o.headless) AudioDevice::openDefault();
    content::Sounds::init(dataDir);
    content::Textures::init(dataDir);

    Engine& engine = Engine::instance();
    DisplayOptions display;
    display.width = o.width;
    display.height = o.height;
    display.fullscreen = o.fullscreen;
    display.headless = o.headless;
    if (!Display::open(display)) {
        std::fprintf(stderr, "lintasjawa: no window could be opened (try --headless)\n");
        PersistentStore::Close();
        AudioDevice::close();
        return 1;
    }
    // Ads: with a window, the house ads; headless, the silent default (nobody could
    // close a full-screen ad there, and nothing is drawn).
    if (!o.headless) {
        auto ads = std::make_shared<DesktopAds>();
        ads->allowed = [] { return PersistentStore::GetInt(Keys::Iklan, 1) != 0; };
        // A new player meets the game first: no app-open ad on the first launch or in the
        // first minute (the menu marks the first run done once it has started).
        ads->firstLaunch = PersistentStore::GetInt(Keys::FirstRun) != 3;
        ads->appOpenAfter = 60.f;
        // Full-screen ads hold the trip (and the splash), not the menu: its fades and its way
        // to the trip go on under them. A trip that starts under the menu's ad is held then.
        ads->holdsGame = [] { return SceneManager::activeSceneName() != "Menu"; };
        ads->cooldownKeys[static_cast<int>(Reward::Money)] = Keys::JedaUang;
        ads->cooldownKeys[static_cast<int>(Reward::Vehicle)] = Keys::JedaBus;
        ads->cooldownKeys[static_cast<int>(Reward::PremiumVehicle)] = Keys::JedaBusMahal;
        Ads::setBackend(ads);
        // Links and the livery search open in the system's browser.
        Application::setUrlHandler([](const std::string& url) { WebBrowser::Open(url); });
    }
    content::registerScenes();
    if (!o.headless) SaveNotice::install();

    // The autopilot writes its route before the trip scene reads it, and starts there.
    // With a script the game starts as a player's would, and the autopilot takes the
    // wheel once a trip scene has placed the bus.
    const bool scriptedTrip = o.autopilot && !o.script.empty();
    std::optional<AutopilotTrip> pilot;
    if (o.autopilot) {
        pilot.emplace(o.from, o.to);
        pilot->serveStops = o.stops;
        std::string why;
        if (!pilot->prepare(why, !scriptedTrip && (o.scene.empty() || o.scene == "Play"))) {
            std::fprintf(stderr, "lintasjawa: %s\n", why.c_str());
            PersistentStore::Close();
            return 2;
        }
    }

    if (!o.traffic.empty()) {
        // A fresh store gets its starting balance first, as the menu's first frame would
        // give it: that resets the store, and would take the choice with it.
        Keuangan::LoadCurrency();
        PersistentStore::SetString(Keys::Traffic, o.traffic);
        PersistentStore::Save();
    }

    if (scriptedTrip) pilot.reset();
    std::string first = o.scene.empty() ? (o.autopilot && !scriptedTrip ? "Play" : content::firstScene()) : o.scene;
    if (!first.empty()) {
        if (!SceneManager::HasScene(first)) {
            std::fprintf(stderr, "lintasjawa: there is no scene '%s'\n", first.c_str());
            return 2;
        }
        SceneManager::LoadScene(first);
        SceneManager::applyPending();
    }

    auto shutdown = [&] {
        // Resetting the engine runs every OnDestroy, then flushes and closes the store;
        // it goes first, while the GL context still lives.
        engine.reset();
        Ads::setBackend(nullptr);
        Application::setUrlHandler(nullptr);
        PersistentStore::Close();
        AudioDevice::close();
        Display::close();
    };

    if (!o.script.empty()) {
        ScriptHooks hooks = runnerHooks();
        hooks.stopRequested = [] { return stopSignal != 0; };
        std::optional<AutopilotTrip> tripPilot;
        bool pilotDone = false;
        if (scriptedTrip)
            hooks.afterFrame = [&tripPilot, &pilotDone, &o] {
                if (pilotDone) return;
                if (!tripPilot) {
                    // The route is the one chosen in the menu, read when the trip begins.
                    if (!SceneManager::IsLoaded("Play")) return;
                    tripPilot.emplace(o.from, o.to);
                    tripPilot->serveStops = o.stops;
                    std::string why;
                    if (!tripPilot->prepare(why)) {
                        std::fprintf(stderr, "lintasjawa: %s\n", why.c_str());
                        pilotDone = true;
                        return;
                    }
                }
                if (tripPilot->afterFrame(std::cout, std::cerr)) pilotDone = true;
            };
        int rc = ScriptRunner(std::move(hooks), std::cout, std::cerr).runFile(o.script);
        shutdown();
        return reportLostProgress(o, rc);
    }

    // The frame loop. A headless run steps a fixed frame time as fast as it can,
    // so tests and tools are repeatable; a windowed run follows the clock, and the
    // display paces it to vsync or the target frame rate.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    float dt = 1.f / 60.f;
    while (!Application::quitRequested() && !stopSignal) {
        if (o.frames && frames >= *o.frames) break;
        if (o.seconds && Time::unscaledTime() + 1e-6 >= *o.seconds) break;
        DisplayEvents ev = Display::pumpEvents();
        if (ev.quit) break;
        if (ev.paused) engine.applicationPause(true);
        if (ev.resumed) engine.applicationPause(false);
        if (o.headless) {
            int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
            dt = 1.f / static_cast<float>(fps);
            if (o.realtime) {
                std::this_thread::sleep_until(last + std::chrono::duration<double>(dt));
                auto now = Clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            engine.frame(dt);
        } else {
            engine.frame(dt);
            dt = Display::present();
        }
        ++frames;
        if (pilot)
            if (auto rc = pilot->afterFrame(std::cout, std::cerr)) {
                shutdown();
                return reportLostProgress(o, *rc);
            }
    }
    shutdown();
    if (pilot) {
        std::fprintf(stderr, "autopilot: stopped before the finish\n");
        return 1;
    }
    return reportLostProgress(o, 0);
}

}  // namespace lj::app
