/*
 * Turns world.json and the chunk files it lists into one World, logging what it has to skip. The
 * JSON is read through a Reader that holds the first error, so the code can read many fields in a
 * row and test ok() once before it stores an element. A chunk with an error is dropped whole while
 * the others stay, and a bad city is dropped alone. Chunks are loaded before cities, since a city
 * is checked against its chunk's region. sharedWorld() runs the whole chain once from the default
 * folder and adds the route signs last.
 */
#include "content/world/WorldLoader.h"

#include "content/world/RouteSigns.h"

#include "content/world/CityCheck.h"
#include "platform/core/DataField.h"
#include "platform/core/Log.h"
#include "platform/core/UserFile.h"

#include <cstdint>
#include <filesystem>

#ifndef LJ_ASSET_DIR
// Used when the build does not define the folder; being relative, it depends on the working
// directory.
#define LJ_ASSET_DIR "assets"
#endif

namespace lj::content::world {

using nlohmann::json;

namespace {

// Coordinates, sizes and counts of a world stay well inside a float's range.
constexpr double kMaxCoordinate = 1e7;
constexpr size_t kMaxText = 64 * 1024;
// 64 MiB, applied to world.json and to each chunk file alike.
constexpr std::uint64_t kMaxWorldFileBytes = 64u << 20;

// Reads members without ever throwing, each through the checked field reads: the
// first problem is remembered with where it was found, and later reads are ignored.
// A chunk is all or nothing (its roads, exits and stops must agree), so a problem
// skips the chunk rather than defaulting one field.
class Reader {
public:
    // Empty means no problem so far, so fail() must be given a text that is not empty.
    std::string error;

    bool ok() const { return error.empty(); }
    void fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where.empty() ? what : where + ": " + what;
    }

    // Returns a pointer into `obj`, valid only while the parsed document lives. A missing optional
    // member gives null without an error, but an `obj` that is not an object fails even then. A
    // member that is present with the value null is returned like any other.
    const json* member(const json& obj, const char* key, const std::string& where, bool required = true) {
        if (!obj.is_object()) {
            fail(where, "not an object");
            return nullptr;
        }
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(where, std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    // A fallback makes the member optional, not lenient: a value that is present but wrong still
    // fails. The fallback skips the range check, which lets readTerrain pass NaN through.
    float number(const json& obj, const char* key, const std::string& where, std::optional<float> fallback = {}) {
        const json* v = member(obj, key, where, !fallback.has_value());
        if (!v) return fallback.value_or(0.f);
        double d = 0.0;
        std::string why;
        if (!field::number(*v, -kMaxCoordinate, kMaxCoordinate, d, why)) {
            fail(where, std::string("\"") + key + "\" " + why);
            return fallback.value_or(0.f);
        }
        return static_cast<float>(d);
    }

    int integer(const json& obj, const char* key, const std::string& where, int lo, int hi,
                std::optional<int> fallback = {}) {
        const float f = number(obj, key, where, fallback ? std::optional<float>(static_cast<float>(*fallback)) : std::nullopt);
        if (!ok()) return fallback.value_or(lo);
        // The value arrives as a float, so 3.0 is accepted as 3 while 2.5 fails the floor test.
        if (f < static_cast<float>(lo) || f > static_cast<float>(hi) || f != std::floor(f)) {
            fail(where, fmt::format("\"{}\" must be a whole number in {}..{}", key, lo, hi));
            return lo;
        }
        return static_cast<int>(f);
    }

    uint32_t seed(const json& obj, const char* key, const std::string& where) {
        return static_cast<uint32_t>(integer(obj, key, where, 0, 1 << 30, 1));
    }

    std::string text(const json& obj, const char* key, const std::string& where, std::optional<std::string> fallback = {}) {
        const json* v = member(obj, key, where, !fallback.has_value());
        if (!v) return fallback.value_or(std::string());
        std::string out, why;
        if (!field::text(*v, kMaxText, out, why)) {
            fail(where, std::string("\"") + key + "\" " + why);
            return fallback.value_or(std::string());
        }
        return out;
    }

    // A fixed-size array of numbers.
    bool numbers(const json& v, float* out, size_t n, const std::string& where) {
        // The length must match exactly. On a failure `out` may be partly filled, so callers test
        // the result or ok() before they keep it.
        if (!v.is_array() || v.size() != n) {
            fail(where, fmt::format("expected {} numbers", n));
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            double d = 0.0;
            std::string why;
            if (!field::number(v[i], -kMaxCoordinate, kMaxCoordinate, d, why)) {
                fail(where, v[i].is_number() ? "number " + why : "expected numbers");
                return false;
            }
            out[i] = static_cast<float>(d);
        }
        return true;
    }

    Vector3 vec3(const json& obj, const char* key, const std::string& where, bool required = true) {
        const json* v = member(obj, key, where, required);
        float f[3] = {0.f, 0.f, 0.f};
        // A missing optional vector stays (0, 0, 0), and so does a missing required one, which
        // only the recorded error tells apart.
        if (v) numbers(*v, f, 3, where + "." + key);
        return {f[0], f[1], f[2]};
    }

    Vector2 vec2(const json& obj, const char* key, const std::string& where) {
        const json* v = member(obj, key, where);
        float f[2] = {0.f, 0.f};
        if (v) numbers(*v, f, 2, where + "." + key);
        return {f[0], f[1]};
    }

    // Calls fn(element, where) for each element of an array member; a missing
    // member is an empty list when optional.
    template <class F>
    void each(const json& obj, const char* key, const std::string& where, bool required, F&& fn) {
        const json* v = member(obj, key, where, required);
        if (!v) return;
        if (!v->is_array()) {
            fail(where, std::string("\"") + key + "\" is not a list");
            return;
        }
        // Testing ok() on each pass stops the list at its first bad element. The label holds only
        // this list's key and index, so a nested list has to add its parent's, as the road points
        // do to get "roads[2].points[5]".
        for (size_t i = 0; i < v->size() && ok(); ++i) fn((*v)[i], fmt::format("{}[{}]", key, i));
    }

    RoadEnd end(const json& obj, const char* key, const std::string& where) {
        const std::string e = text(obj, key, where);
        if (e == "start") return RoadEnd::Start;
        // There is no default: a missing member fails in text(), and the empty string it returns
        // then ends up here without replacing that first error.
        if (e != "end") fail(where, std::string("\"") + key + "\" must be \"start\" or \"end\"");
        return RoadEnd::End;
    }
};

std::optional<std::string> readText(const std::string& path, std::string& why) {
    return UserFile::readRegular(path, kMaxWorldFileBytes, why);
}

// Every field is optional, so an entry may hold nothing but its own extra members. The caller
// stores the result only if the reader is still ok.
Placement readPlacement(Reader& r, const json& e, const std::string& where) {
    Placement p;
    p.id = r.text(e, "id", where, std::string());
    p.kind = r.text(e, "kind", where, std::string());
    p.pose.position = r.vec3(e, "position", where, false);
    p.pose.yaw = r.number(e, "yaw", where, 0.f);
    p.size = r.vec3(e, "size", where, false);
    p.road = r.text(e, "road", where, std::string());
    p.s = r.number(e, "s", where, 0.f);
    // it.key() throws for JSON values that are not objects; such an entry has already failed in
    // the reads above.
    if (e.is_object()) {
        p.extra = json::object();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            // These are the members read into fields above. A new field needs its key here as
            // well, or it would also turn up in `extra`.
            if (k != "id" && k != "kind" && k != "position" && k != "yaw" && k != "size" && k != "road" && k != "s")
                p.extra[k] = it.value();
        }
    }
    return p;
}

void readTerrain(Reader& r, const json& t, TerrainParams& p) {
    const std::string w = "terrain";
    p.baseHeight = r.number(t, "baseHeight", w);
    p.hillAmplitude = r.number(t, "hillAmplitude", w, 0.f);
    p.hillScale = r.number(t, "hillScale", w, 400.f);
    p.seed = r.seed(t, "seed", w);
    p.edgeFade = r.number(t, "edgeFade", w, 250.f);
    p.gridSpacing = r.number(t, "gridSpacing", w, 16.f);
    const float none = std::numeric_limits<float>::quiet_NaN();
    // NaN marks a side that is not faded, and each side missing from edgeHeights keeps it.
    p.edgeWest = p.edgeEast = p.edgeSouth = p.edgeNorth = none;
    if (const json* e = r.member(t, "edgeHeights", w, false)) {
        p.edgeWest = r.number(*e, "west", w + ".edgeHeights", none);
        p.edgeEast = r.number(*e, "east", w + ".edgeHeights", none);
        p.edgeSouth = r.number(*e, "south", w + ".edgeHeights", none);
        p.edgeNorth = r.number(*e, "north", w + ".edgeHeights", none);
    }
    // "water": null counts as no water, the same as leaving the member out. Once water is given,
    // both shore ends are required.
    if (const json* water = r.member(t, "water", w, false); water && !water->is_null()) {
        p.hasWater = true;
        p.waterWestZ = r.number(*water, "westZ", w + ".water");
        p.waterEastZ = r.number(*water, "eastZ", w + ".water");
        p.seaLevel = r.number(*water, "seaLevel", w + ".water", 0.f);
    }
    if (r.ok() && (p.gridSpacing < 2.f || p.gridSpacing > 200.f)) r.fail(w, "gridSpacing must be 2..200 m");
    if (r.ok() && (p.hillScale < 1.f || p.edgeFade < 0.f)) r.fail(w, "hillScale or edgeFade out of range");
}

// Rules the rest of the game relies on, checked once at load.
void validate(Reader& r, Chunk& c) {
    // Lets a road point overshoot the region by up to 1 m, so a road can end right on the border.
    const float margin = 1.f;
    for (const Road& road : c.roads) {
        for (const Vector3& p : road.centre.points)
            if (!c.region.contains(p.x, p.z, margin)) {
                r.fail("road " + road.id, "a point lies outside the region");
                return;
            }
        // length() reads the last arc length, so the centre line must have been rebuilt before
        // this check.
        if (road.centre.length() < 1.f) {
            r.fail("road " + road.id, "shorter than 1 m");
            return;
        }
        // roadIndex() finds the first road with the id, so a repeated id gives an index other than
        // the road's own: if roads 0 and 2 share one, road 2 looks up 0. The pointer subtraction
        // works only because `road` refers into c.roads itself.
        if (c.roadIndex(road.id) != static_cast<int>(&road - c.roads.data())) {
            r.fail("road " + road.id, "the id is used twice");
            return;
        }
    }
    for (const Exit& e : c.exits) {
        // Only the exit's own road can be looked up here; entryRoad belongs to nextScene, which is
        // another chunk.
        if (!c.road(e.road)) {
            r.fail("exit " + e.id, "names an unknown road \"" + e.road + "\"");
            return;
        }
        if (e.nextScene.empty() || e.nextScene == c.name) {
            r.fail("exit " + e.id, "needs another chunk as nextScene");
            return;
        }
        if (e.triggerSize.x <= 0.f || e.triggerSize.y <= 0.f || e.triggerSize.z <= 0.f) {
            r.fail("exit " + e.id, "the trigger needs a positive size");
            return;
        }
    }
    for (const SeaVolume& s : c.sea)
        if (!(s.min.x < s.max.x && s.min.y < s.max.y && s.min.z < s.max.z)) {
            r.fail("sea", "a volume has min not below max");
            return;
        }
}

}  // namespace

std::optional<Chunk> parseChunk(const std::string& text, const std::string& source) {
    // With exceptions off, bad syntax gives a discarded value instead of a throw. `source` serves
    // only to name the file in the log.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        Debug::LogError("World: chunk file '{}' skipped: not valid JSON", source);
        return std::nullopt;
    }
    Reader r;
    Chunk c;
    if (!doc.is_object()) r.fail("", "the top level is not an object");
    if (r.ok()) {
        // A file without a format counts as format 1. The range runs to 1000 so that a higher
        // number gets the clearer "not known" message below rather than a range error.
        const int format = r.integer(doc, "format", "", 1, 1000, 1);
        if (r.ok() && format != 1) r.fail("", fmt::format("format {} is not known", format));
    }
    if (r.ok()) c.name = r.text(doc, "name", "");
    if (r.ok() && c.name.empty()) r.fail("", "the name is empty");
    // After an error the pointer is null and the block is skipped. The same pattern guards the
    // terrain.
    if (const json* reg = r.ok() ? r.member(doc, "region", "") : nullptr) {
        c.region.minX = r.number(*reg, "minX", "region");
        c.region.minZ = r.number(*reg, "minZ", "region");
        c.region.maxX = r.number(*reg, "maxX", "region");
        c.region.maxZ = r.number(*reg, "maxZ", "region");
        if (r.ok() && !(c.region.minX < c.region.maxX && c.region.minZ < c.region.maxZ))
            r.fail("region", "min must be below max");
    }
    if (const json* t = r.ok() ? r.member(doc, "terrain", "") : nullptr) readTerrain(r, *t, c.terrain);

    r.each(doc, "roads", "", true, [&](const json& e, const std::string& w) {
        Road road;
        road.id = r.text(e, "id", w);
        // The default kind is not "street", so such a road counts in totalRoadLength().
        road.kind = r.text(e, "kind", w, std::string("road"));
        road.width = r.number(e, "width", w);
        road.lanes = r.integer(e, "lanes", w, 1, 4, 1);
        road.shoulder = r.number(e, "shoulder", w, 1.5f);
        if (r.ok() && (road.width < 2.f || road.width > 60.f)) r.fail(w, "width must be 2..60 m");
        if (r.ok() && (road.shoulder < 0.f || road.shoulder > 10.f)) r.fail(w, "shoulder must be 0..10 m");
        r.each(e, "points", w, true, [&](const json& p, const std::string& pw) {
            float f[3];
            // A bad point is not added, and its error also ends the loop over the points and keeps
            // the road out of the chunk.
            if (r.numbers(p, f, 3, w + "." + pw)) road.centre.points.push_back({f[0], f[1], f[2]});
        });
        if (r.ok() && road.centre.points.size() < 2) r.fail(w, "a road needs at least 2 points");
        // Fills the arc lengths before the road is stored; validate() and the position lookups
        // depend on them.
        road.centre.rebuild();
        if (r.ok()) c.roads.push_back(std::move(road));
    });
    if (r.ok() && c.roads.empty()) r.fail("roads", "a chunk needs at least one road");

    // The list itself is required but may be empty, for a chunk with no way out. An exit without
    // an id takes its label, such as "exits[1]", so that later messages can still name it.
    r.each(doc, "exits", "", true, [&](const json& e, const std::string& w) {
        Exit x;
        x.id = r.text(e, "id", w, w);
        x.road = r.text(e, "road", w);
        x.end = r.end(e, "end", w);
        x.nextScene = r.text(e, "nextScene", w);
        if (const json* t = r.member(e, "trigger", w)) {
            x.trigger.position = r.vec3(*t, "position", w + ".trigger");
            x.trigger.yaw = r.number(*t, "yaw", w + ".trigger", 0.f);
            x.triggerSize = r.vec3(*t, "size", w + ".trigger");
        }
        // The entry pose and its road describe the arrival in nextScene, not a place in this
        // chunk.
        if (const json* t = r.member(e, "entry", w)) {
            x.entry.position = r.vec3(*t, "position", w + ".entry");
            x.entry.yaw = r.number(*t, "yaw", w + ".entry", 0.f);
            x.entryRoad = r.text(*t, "road", w + ".entry");
            x.entryEnd = r.end(*t, "end", w + ".entry");
        }
        if (r.ok()) c.exits.push_back(std::move(x));
    });

    // Both lists have the same layout, and either may be missing. The road is optional and its
    // name is not checked against the chunk's roads.
    auto points = [&](const char* key, std::vector<RoadPoint>& out) {
        r.each(doc, key, "", false, [&](const json& e, const std::string& w) {
            RoadPoint p;
            p.pose.position = r.vec3(e, "position", w);
            p.pose.yaw = r.number(e, "yaw", w, 0.f);
            p.road = r.text(e, "road", w, std::string());
            p.s = r.number(e, "s", w, 0.f);
            if (r.ok()) out.push_back(std::move(p));
        });
    };
    points("teleport", c.teleport);
    points("cinematic", c.cinematic);

    r.each(doc, "sea", "", false, [&](const json& e, const std::string& w) {
        SeaVolume s;
        s.tag = r.text(e, "tag", w, std::string("Laut"));
        s.min = r.vec3(e, "min", w);
        s.max = r.vec3(e, "max", w);
        if (r.ok()) c.sea.push_back(s);
    });
    r.each(doc, "towns", "", false, [&](const json& e, const std::string& w) {
        Town t;
        t.name = r.text(e, "name", w, std::string());
        // The two numbers are x and z, so centre.y holds a Z coordinate. The same goes for the
        // rice fields.
        t.centre = r.vec2(e, "centre", w);
        t.radius = r.number(e, "radius", w);
        t.buildings = r.integer(e, "buildings", w, 0, 2000);
        t.seed = r.seed(e, "seed", w);
        t.storeys = r.integer(e, "storeys", w, 1, 40, 3);
        if (r.ok() && t.radius <= 0.f) r.fail(w, "radius must be positive");
        if (r.ok()) c.towns.push_back(std::move(t));
    });
    r.each(doc, "riceFields", "", false, [&](const json& e, const std::string& w) {
        RiceField f;
        f.centre = r.vec2(e, "centre", w);
        f.size = r.vec2(e, "size", w);
        f.yaw = r.number(e, "yaw", w, 0.f);
        f.seed = r.seed(e, "seed", w);
        // For a field, size.y is its extent along z before the turn.
        if (r.ok() && (f.size.x <= 0.f || f.size.y <= 0.f || f.size.x > 5000.f || f.size.y > 5000.f))
            r.fail(w, "size must be 0..5000 m");
        if (r.ok()) c.riceFields.push_back(f);
    });
    r.each(doc, "scatter", "", false, [&](const json& e, const std::string& w) {
        Scatter s;
        s.kind = r.text(e, "kind", w);
        s.count = r.integer(e, "count", w, 0, 20000);
        s.seed = r.seed(e, "seed", w);
        // Two numbers, nearest distance first. Without a band the defaults of 20 m and 1000 m
        // stay.
        if (const json* b = r.member(e, "band", w, false)) {
            float f[2];
            if (r.numbers(*b, f, 2, w + ".band")) {
                s.minRoadDistance = f[0];
                s.maxRoadDistance = f[1];
            }
        }
        if (r.ok() && s.kind != "tree" && s.kind != "palm") r.fail(w, "kind must be \"tree\" or \"palm\"");
        if (r.ok()) c.scatter.push_back(std::move(s));
    });
    // The kind is not read, so a sign from a chunk file stays a place's name board.
    r.each(doc, "signs", "", false, [&](const json& e, const std::string& w) {
        Sign s;
        s.text = r.text(e, "text", w);
        s.pose.position = r.vec3(e, "position", w);
        s.pose.yaw = r.number(e, "yaw", w, 0.f);
        if (r.ok()) c.signs.push_back(std::move(s));
    });
    // Pairs each JSON key with the list it fills. The pointers reach into `c`, which must stay in
    // place until the loop below is done.
    const std::pair<const char*, std::vector<Placement>*> placements[] = {
        {"stops", &c.stops}, {"cargoPoints", &c.cargoPoints}, {"ferries", &c.ferries},
        {"crossings", &c.crossings}, {"intersections", &c.intersections},
        {"trafficLanes", &c.trafficLanes}, {"ambient", &c.ambient}};
    for (const auto& placement : placements) {
        std::vector<Placement>* list = placement.second;  // named: clang 14 cannot capture a structured binding
        r.each(doc, placement.first, "", false, [&](const json& e, const std::string& w) {
            Placement p = readPlacement(r, e, w);
            if (r.ok()) list->push_back(std::move(p));
        });
    }

    // Runs last because it compares exits with roads and needs both lists complete.
    if (r.ok()) validate(r, c);
    // The one place where a problem inside the chunk is logged, so a file gives one message, for
    // its first error.
    if (!r.ok()) {
        Debug::LogError("World: chunk file '{}' skipped: {}", source, r.error);
        return std::nullopt;
    }
    return c;
}

std::optional<Chunk> loadChunkFile(const std::string& path) {
    std::string why;
    const auto text = readText(path, why);
    if (!text) {
        // A file that cannot be read is logged here, one with bad content in parseChunk(), so a
        // failed load leaves exactly one message.
        Debug::LogError("World: chunk file '{}' skipped: cannot be read ({})", path, why);
        return std::nullopt;
    }
    return parseChunk(*text, path);
}

std::string defaultWorldDir() { return std::string(LJ_ASSET_DIR) + "/world"; }

World loadWorld(const std::string& dir) {
    const std::string path = (std::filesystem::path(dir) / "world.json").string();
    std::string why;
    const auto text = readText(path, why);
    if (!text) {
        Debug::LogError("World: '{}' cannot be read ({}); the world is empty", path, why);
        return World{};
    }
    // `dir` is where the chunk names are resolved, while `path` only appears in messages.
    return parseWorld(*text, dir, path);
}

World parseWorld(const std::string& text, const std::string& dir, const std::string& path) {
    World w;
    const json doc = json::parse(text, nullptr, false);
    // Here, and for an unusable chunk list, the caller gets an empty world rather than an error
    // value.
    if (doc.is_discarded() || !doc.is_object()) {
        Debug::LogError("World: '{}' is not valid JSON; the world is empty", path);
        return w;
    }
    Reader r;
    w.seaLevel = r.number(doc, "seaLevel", "", 0.f);
    std::vector<std::string> files;
    // Only the names are gathered at first, so a bad entry anywhere in the list is found before a
    // chunk file is opened.
    r.each(doc, "chunks", "", true, [&](const json& e, const std::string& where) {
        if (!e.is_string()) r.fail(where, "not a file name");
        else files.push_back(e.get<std::string>());
    });
    if (!r.ok()) {
        Debug::LogError("World: '{}' unusable: {}; the world is empty", path, r.error);
        // A fresh World, not `w`, which may already hold a sea level.
        return World{};
    }
    for (const std::string& f : files) {
        // Chunk files live beside world.json; names that climb out are refused.
        const std::filesystem::path rel(f);
        bool safe = !rel.is_absolute();
        // Compares each part of the name, so "a/../b.json" is refused although it would lead back
        // inside.
        for (const auto& part : rel)
            if (part == "..") safe = false;
        if (!safe) {
            Debug::LogError("World: chunk file '{}' skipped: outside the world folder", f);
            continue;
        }
        auto c = loadChunkFile((std::filesystem::path(dir) / rel).string());
        if (!c) continue;
        // The first chunk with a name wins, so the order of the list in world.json decides which
        // one is kept.
        if (w.chunk(c->name)) {
            Debug::LogError("World: chunk file '{}' skipped: a chunk named '{}' is already loaded", f, c->name);
            continue;
        }
        bool overlap = false;
        for (const Chunk& o : w.chunks)
            if (o.region.overlaps(c->region)) {
                Debug::LogError("World: chunk file '{}' skipped: its region overlaps {}", f, o.name);
                overlap = true;
                break;
            }
        if (!overlap) w.chunks.push_back(std::move(*c));
    }
    // Must come after the chunk loop, since cities look up their chunks. A city whose chunk was
    // skipped is skipped too.
    r.each(doc, "cities", "", true, [&](const json& e, const std::string& where) {
        // Each city has its own reader, because an error in the outer one would end the loop and
        // lose the cities after it.
        Reader cr;
        City c;
        c.name = cr.text(e, "name", where);
        c.chunk = cr.text(e, "chunk", where);
        c.road = cr.text(e, "road", where, std::string());
        if (const json* m = cr.member(e, "marker", where)) {
            c.marker.position = cr.vec3(*m, "position", where + ".marker");
            c.marker.yaw = cr.number(*m, "yaw", where + ".marker", 0.f);
        }
        if (!cr.ok()) {
            Debug::LogError("World: city {} skipped: {}", where, cr.error);
            return;
        }
        // This pointer stays valid because no chunk is added from here on.
        const Chunk* ch = w.chunk(c.chunk);
        if (!ch) {
            Debug::LogError("World: city '{}' skipped: its chunk '{}' is not loaded", c.name, c.chunk);
            return;
        }
        if (!ch->region.contains(c.marker.position.x, c.marker.position.z)) {
            Debug::LogError("World: city '{}' skipped: its marker lies outside {}", c.name, c.chunk);
            return;
        }
        w.cities.push_back(std::move(c));
    });
    // Reached with an error when the cities list is missing or is not a list; the chunks already
    // loaded are still returned.
    if (!r.ok()) Debug::LogError("World: '{}': {}", path, r.error);
    return w;
}

const World& sharedWorld() {
    // A local static is built on the first call, and other threads calling meanwhile wait for it.
    // It is const afterwards, so pointers from its lookups hold until the program ends.
    static const World world = [] {
        World w = loadWorld(defaultWorldDir());
        // Mismatches are only warned about; the world is used as loaded.
        for (const std::string& line : cityTableMismatches(w)) Debug::LogWarning("world: {}", line);
        // Needs the finished world and has to run before it becomes const. A world taken straight
        // from loadWorld() has not been through this step.
        addRouteSigns(w);
        return w;
    }();
    return world;
}

}  // namespace lj::content::world
