// The trip as a player plays it, headless: the frame while the bus drives Jakarta to
// Bandung under the autopilot among the traffic of a fresh install's choice (Medium),
// the chunk changes on the way, and the peak memory of the whole trip; and a bus standing
// at a stop while eight passengers walk their seat paths into it, then rides a ferry
// across with them aboard (the frame's time and our heap allocations per frame, for each
// of the two).
//
//   LJ_SLOW_FRAMES=1, LJ_ALLOC_FRAMES=1   list the stop's frames over 4 ms, or those that
//                                         allocate
//   LJ_ENGINE_WAV=FILE bench_trip   also records the first 70 s of the drive's sound (the
//                                   engine through the gears) to a WAV file through the
//                                   loopback device, to listen to or to analyse with sox
//                                   (LJ_ENGINE_CAR=N for garage vehicle N)
#include "app/Autopilot.h"
#include "common/Keuangan.h"
#include "common/Keys.h"
#include "content/Content.h"
#include "content/scenes/Looks.h"
#include "content/scenes/People.h"
#include "content/scenes/Vehicles.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Display.h"
#include "platform/store/PersistentStore.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "trip/KapalWalk.h"
#include "trip/PenumpangMover.h"
#include "world/Waypoint.h"
#include "world/WaypointMover.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace lj;

// Our heap allocations (operator new), counted while a measured frame runs; straight to
// the C library's allocator underneath.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
}
namespace {
std::atomic<long> g_news{0};
}  // namespace
void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }

namespace {

long peakRssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

struct TripRun {
    std::vector<double> frameUs;      // every frame of the drive
    std::vector<double> chunkFrameUs; // frames in which a chunk scene was being built
    bool finished = false;
    double gameSeconds = 0.0;
};

TripRun driveTrip(const char* from, const char* to) {
    TripRun run;
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-trip").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = true;
    Display::open(d);
    content::registerScenes();
    app::AutopilotTrip pilot(from, to);
    std::string why;
    if (!pilot.prepare(why)) return run;
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    using Clock = std::chrono::steady_clock;
    for (int frame = 0; frame < 60 * 60 * 20; ++frame) {
        bool building = SceneManager::busy();
        auto t0 = Clock::now();
        engine.frame(1.f / 60.f);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        run.frameUs.push_back(us);
        if (building) run.chunkFrameUs.push_back(us);
        if (auto rc = pilot.afterFrame(out, err)) {
            run.finished = *rc == 0;
            break;
        }
    }
    run.gameSeconds = Time::timeAsDouble();
    engine.reset();
    PersistentStore::Close();
    Display::close();
    return run;
}

int recordSound(const char* path) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Debug::setQuiet(true);
    Engine& engine = Engine::instance();
    engine.reset();
    const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-sound").string();
    std::filesystem::remove_all(dir);
    PersistentStore::Open(dir);
    DisplayOptions d;
    d.headless = true;
    Display::open(d);
    if (!AudioDevice::openLoopback(48000, 2)) return 1;
    content::registerScenes();
    app::AutopilotTrip pilot("Jakarta", "Bandung");
    std::string why;
    if (!pilot.prepare(why)) return 1;
    // LJ_ENGINE_CAR=N records vehicle N of the garage (default 0, the minibus).
    if (const char* car = std::getenv("LJ_ENGINE_CAR")) PersistentStore::SetInt(Keys::CarID, std::atoi(car));
    SceneManager::LoadScene("Play");
    SceneManager::applyPending();
    std::ostringstream out, err;
    std::vector<float> mono;
    int64_t done = 0;
    const int rate = 48000;
    for (int frame = 0; frame < 60 * 70; ++frame) {
        engine.frame(1.f / 60.f);
        const int64_t target = (static_cast<int64_t>(frame) + 1) * rate / 60;
        const auto chunk = AudioDevice::render(static_cast<int>(target - done));
        done = target;
        for (size_t i = 0; i + 1 < chunk.size(); i += 2) mono.push_back(0.5f * (chunk[i] + chunk[i + 1]));
        if (pilot.afterFrame(out, err)) break;
    }
    const bool ok = AudioClip::Create("drive", std::move(mono), 1, rate)->SaveWav(path);
    engine.reset();
    PersistentStore::Close();
    AudioDevice::close();
    Display::close();
    return ok ? 0 : 1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

void BM_TripJakartaBandung(benchmark::State& state) {
    TripRun run;
    for (auto _ : state) run = driveTrip("Jakarta", "Bandung");
    state.counters["finished"] = run.finished ? 1 : 0;
    state.counters["frames"] = static_cast<double>(run.frameUs.size());
    state.counters["game_s"] = run.gameSeconds;
    state.counters["frame_median_us"] = percentile(run.frameUs, 0.5);
    state.counters["frame_p99_us"] = percentile(run.frameUs, 0.99);
    state.counters["frame_worst_us"] = percentile(run.frameUs, 1.0);
    state.counters["chunk_frame_worst_us"] = percentile(run.chunkFrameUs, 1.0);
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_TripJakartaBandung)->Iterations(1)->Unit(benchmark::kMillisecond);

// A ferry under the bus: hull, deck, the ramp door with its two states, and a 60 m path
// across whose last waypoint lets the bus go, as the trip's go button leaves it.
struct FerryRide {
    GameObject* ferry = nullptr;
    WaypointMover* mover = nullptr;
};
FerryRide ferryUnder(GameObject& bus) {
    FerryRide f;
    const Vector3 at = bus.transform().position() - Vector3(0.f, 0.25f, 0.f);
    auto hull = content::paint("Lambung", Color(0.9f, 0.9f, 0.92f), 0.4f);
    auto deck = content::paint("Geladak", Color(0.35f, 0.37f, 0.4f), 0.1f);
    auto& ferry = GameObject::Create("Kapal");
    ferry.transform().setPosition(at);
    auto part = [&](const char* name, Transform& parent, const Vector3& pos, const Vector3& size,
                    const std::shared_ptr<Material>& m) -> GameObject& {
        auto& g = GameObject::Create(name, &parent);
        g.transform().setLocalPosition(pos);
        g.transform().setLocalScale(size);
        g.AddComponent<MeshFilter>().sharedMesh = content::unitBox();
        g.AddComponent<MeshRenderer>().setSharedMaterial(m);
        return g;
    };
    part("Lambung", ferry.transform(), {0.f, -1.6f, 0.f}, {12.f, 3.f, 30.f}, hull);
    part("Geladak", ferry.transform(), {0.f, -0.05f, 0.f}, {11.f, 0.1f, 29.f}, deck);
    for (float x : {-5.8f, 5.8f}) part("Pagar", ferry.transform(), {x, 0.6f, 0.f}, {0.2f, 1.2f, 29.f}, hull);
    auto& assembly = GameObject::Create("Pintu", &ferry.transform());
    GameObject::Create("PintuTrigger", &assembly.transform());
    GameObject& door = part("Daun", assembly.transform(), {0.f, 2.f, -15.f}, {10.f, 4.f, 0.2f}, deck);
    auto states = std::make_shared<AnimatorController>("Pintu");
    states->AddState("Tutup", AnimationClip::Move("Tutup", "", AnimProperty::RotationX, 80.f, 0.f, 2.f));
    states->AddState("Buka", AnimationClip::Move("Buka", "", AnimProperty::RotationX, 0.f, 80.f, 2.f));
    door.AddComponent<Animator>().runtimeAnimatorController = states;
    auto& pathObj = GameObject::Create("Lintasan");
    auto& path = pathObj.AddComponent<WaypointsHolder>();
    path.CreateWaypoint(at + Vector3(0.f, 0.f, 30.f), "Tengah");
    path.CreateWaypoint(at + Vector3(0.f, 0.f, 60.f), "Dermaga").callFunction = "Hilang";
    f.mover = &ferry.AddComponent<WaypointMover>();
    f.mover->waypointsHolder = &path;
    f.mover->movementSpeed = 5.f;
    f.mover->setEnabled(false);
    ferry.AddComponent<KapalWalk>().player = &bus;
    f.ferry = &ferry;
    return f;
}

// A bus at a stop: eight people walk from the kerb through its door to their seats, pay
// and sit. Frames are timed from the moment they set off until all sit; allocations are
// counted in the frames after the first second (the walkers' first frames fill caches).
// Then a ferry takes the bus across with them aboard, from the go button to the landing.
void BM_StopEightPassengers(benchmark::State& state) {
    std::vector<double> frameUs, quietUs;  // every frame; those without a payment
    long allocs = 0, steadyFrames = 0, allocatingFrames = 0, payingFrames = 0;
    bool seated = false, landed = false;
    std::vector<double> ferryUs;
    long ferryAllocs = 0, ferrySteady = 0, stopCommits = 0;
    for (auto _ : state) {
        Debug::setQuiet(true);
        Engine& engine = Engine::instance();
        engine.reset();
        const std::string dir = (std::filesystem::temp_directory_path() / "lintasjawa-bench-stop").string();
        std::filesystem::remove_all(dir);
        PersistentStore::Open(dir);
        DisplayOptions d;
        d.headless = true;
        Display::open(d);
        Keuangan::LoadCurrency();  // a player's store always holds the balance, as the menu makes sure
        auto& ground = GameObject::Create("Jalan");
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-200.f, 0.f, -200.f}, {200.f, 0.f, -200.f}, {200.f, 0.f, 200.f}, {-200.f, 0.f, 200.f}};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        ground.AddComponent<MeshCollider>().mesh = mesh;
        GameObject* bus = Instantiate(content::vehiclePrefab(content::vehicleCatalogue()[2]), Vector3(0.f, 0.3f, 0.f),
                                      Quaternion::identity());
        Transform* ride = bus->transform().Find("TitikPenumpang");
        auto& group = GameObject::Create("Penumpang");
        std::vector<WaypointMover*> movers;
        for (int i = 0; i < 8; ++i) {
            GameObject& p = content::buildPerson(&group.transform(), 1234u + static_cast<uint32_t>(i) * 7919u);
            p.transform().setPosition({-5.f, 0.2f, -3.f + 0.8f * static_cast<float>(i)});
            auto& m = p.AddComponent<WaypointMover>();
            m.penumpang = true;
            m.tempatDuduk = i + 1;
            m.followingType = FollowType::Facing;
            m.movementSpeed = 1.4f;
            m.waypointActivationDistance = 0.3f;
            m.dynamicWaypointsUpdate = true;
            m.setEnabled(false);
            p.AddComponent<PenumpangMover>();
            movers.push_back(&m);
        }
        for (int f = 0; f < 120; ++f) engine.frame(1.f / 60.f);  // the bus settles on its wheels
        if (ride) group.transform().SetParent(ride, true);
        for (WaypointMover* m : movers) m->setEnabled(true);
        using Clock = std::chrono::steady_clock;
        const long commitsBefore = PersistentStore::commits();
        for (int f = 0; f < 60 * 30; ++f) {
            const long before = g_news.load(std::memory_order_relaxed);
            const int balance = Keuangan::currency;
            auto t0 = Clock::now();
            engine.frame(1.f / 60.f);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            const long made = g_news.load(std::memory_order_relaxed) - before;  // before our own lists grow
            frameUs.push_back(us);
            // A fare paid at the door changes the balance; the store's writer takes it to
            // the disk off the frame.
            if (Keuangan::currency != balance) ++payingFrames;
            if (us > 4000.0 && std::getenv("LJ_SLOW_FRAMES")) std::fprintf(stderr, "slow frame %d: %.0f us%s\n", f, us, Keuangan::currency != balance ? " (paid)" : "");
            if (Keuangan::currency == balance) quietUs.push_back(us);
            if (f >= 60) {
                ++steadyFrames;
                allocs += made;
                allocatingFrames += made > 0;
                if (made > 0 && std::getenv("LJ_ALLOC_FRAMES")) std::fprintf(stderr, "allocating frame %d: %ld\n", f, made);
            }
            seated = std::all_of(movers.begin(), movers.end(), [](const WaypointMover* m) { return m->currentWaypoint < 0; });
            if (seated && f > 90) break;
        }
        PersistentStore::waitForWrites();
        stopCommits = PersistentStore::commits() - commitsBefore;
        // The ferry: what the go button does (the ferry sails, the bus rides it, carried).
        FerryRide crossing = ferryUnder(*bus);
        for (int f = 0; f < 10; ++f) engine.frame(1.f / 60.f);
        crossing.mover->setEnabled(true);
        bus->transform().SetParent(&crossing.ferry->transform(), true);
        if (auto* body = bus->GetComponent<Rigidbody>()) body->setIsKinematic(true);
        for (int f = 0; f < 60 * 30; ++f) {
            const long before = g_news.load(std::memory_order_relaxed);
            auto t0 = Clock::now();
            engine.frame(1.f / 60.f);
            const long made = g_news.load(std::memory_order_relaxed) - before;
            ferryUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            landed = bus->transform().parent() == nullptr;
            if (landed) break;  // the landing's own frame hands the bus back
            if (f >= 60) {
                ++ferrySteady;
                ferryAllocs += made;
            }
        }
        engine.reset();
        PersistentStore::Close();
        Display::close();
    }
    state.counters["seated"] = seated ? 1 : 0;
    state.counters["frames"] = static_cast<double>(frameUs.size());
    state.counters["frame_median_us"] = percentile(frameUs, 0.5);
    state.counters["frame_worst_us"] = percentile(frameUs, 1.0);
    state.counters["frame_worst_unpaid_us"] = percentile(quietUs, 1.0);
    state.counters["frames_over_4ms"] =
        static_cast<double>(std::count_if(frameUs.begin(), frameUs.end(), [](double us) { return us > 4000.0; }));
    state.counters["paying_frames"] = static_cast<double>(payingFrames);
    state.counters["allocs_per_steady_frame"] = steadyFrames ? static_cast<double>(allocs) / static_cast<double>(steadyFrames) : 0.0;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["ferry_landed"] = landed ? 1 : 0;
    state.counters["ferry_frames"] = static_cast<double>(ferryUs.size());
    state.counters["ferry_frame_median_us"] = percentile(ferryUs, 0.5);
    state.counters["ferry_frame_worst_us"] = percentile(ferryUs, 1.0);
    state.counters["ferry_frames_over_4ms"] =
        static_cast<double>(std::count_if(ferryUs.begin(), ferryUs.end(), [](double us) { return us > 4000.0; }));
    state.counters["ferry_allocs_per_steady_frame"] =
        ferrySteady ? static_cast<double>(ferryAllocs) / static_cast<double>(ferrySteady) : 0.0;
    state.counters["store_commits"] = static_cast<double>(stopCommits);
    // The one line to read: the fares saved at the door must not cost the frame.
    const auto over4 = [](const std::vector<double>& us) {
        return std::count_if(us.begin(), us.end(), [](double u) { return u > 4000.0; });
    };
    std::printf("stop with eight walking passengers: %zu frames, worst %.2f ms, %ld over 4 ms, %ld paying, "
                "%ld saves, allocations per steady frame %g; ferry ride: %zu frames, worst %.2f ms, %ld over 4 ms, "
                "allocations per steady frame %g\n",
                frameUs.size(), percentile(frameUs, 1.0) / 1000.0, static_cast<long>(over4(frameUs)), payingFrames,
                stopCommits, state.counters["allocs_per_steady_frame"].value, ferryUs.size(),
                percentile(ferryUs, 1.0) / 1000.0, static_cast<long>(over4(ferryUs)),
                state.counters["ferry_allocs_per_steady_frame"].value);
}
BENCHMARK(BM_StopEightPassengers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* wav = std::getenv("LJ_ENGINE_WAV"))
        if (recordSound(wav) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
