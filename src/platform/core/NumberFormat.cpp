/*
 * Groups the digits of an integer with the separator of the current culture. One shared Culture
 * holds the settings: it starts unresolved, and the first call that needs it goes through
 * ensure(), which reads the environment and has resolve() turn the name into a separator and a
 * grouping rule. setCulture() fills it directly, so the environment is then not consulted.
 * useEnvironmentCulture() and the engine's reset hook blank it, which makes the next use read the
 * environment again.
 */
#include "platform/core/NumberFormat.h"

#include "platform/core/Engine.h"

#include <cstdlib>
#include <locale>
#include <optional>

namespace lj {
namespace {

constexpr const char* kNbsp = "\u00a0";
constexpr const char* kNarrowNbsp = "\u202f";

struct Culture {
    std::string name;
    std::string separator = ",";
    bool indianGrouping = false;  // 12,34,567: threes, then twos
    // False means ensure() must still fill this in. An empty name cannot serve as that mark,
    // because it also names the invariant culture.
    bool resolved = false;
};

Culture& current() {
    static Culture c;
    return c;
}

struct LanguageSeparator {
    std::string_view language;
    const char* separator;
};

// Group separators of the languages players are likely to run the game in.
constexpr LanguageSeparator kLanguages[] = {
    {"en", ","}, {"ms", ","}, {"ja", ","}, {"zh", ","}, {"ko", ","}, {"th", ","},
    {"hi", ","}, {"fil", ","}, {"tl", ","}, {"he", ","}, {"ar", ","},
    {"id", "."}, {"jv", "."}, {"su", "."}, {"de", "."}, {"nl", "."}, {"es", "."},
    {"it", "."}, {"pt", "."}, {"da", "."}, {"el", "."}, {"tr", "."}, {"vi", "."},
    {"ro", "."}, {"hr", "."}, {"sl", "."}, {"sr", "."}, {"is", "."},
    {"fr", kNarrowNbsp}, {"ru", kNbsp}, {"uk", kNbsp}, {"pl", kNbsp}, {"cs", kNbsp},
    {"sk", kNbsp}, {"fi", kNbsp}, {"sv", kNbsp}, {"nb", kNbsp}, {"no", kNbsp},
    {"hu", kNbsp}, {"bg", kNbsp}, {"lt", kNbsp}, {"lv", kNbsp}, {"et", kNbsp},
};

struct RegionSeparator {
    std::string_view language, region;
    const char* separator;
};
constexpr RegionSeparator kRegions[] = {
    {"de", "CH", "\u2019"}, {"de", "LI", "\u2019"}, {"es", "MX", ","}, {"es", "US", ","},
    {"pt", "PT", kNbsp},
};

// Changes ASCII letters only, so the result does not depend on the C locale in force.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

// The C++ locale of that name, for languages the table does not know.
std::optional<std::string> separatorFromLocale(const std::string& name) {
    try {
        std::locale loc(name);
        const auto& np = std::use_facet<std::numpunct<char>>(loc);
        // A locale that groups nothing counts as no answer, and resolve() then keeps its default
        // comma.
        if (np.grouping().empty()) return std::nullopt;
        return std::string(1, np.thousands_sep());
    } catch (const std::exception&) {
        return std::nullopt;  // not installed here
    }
}

Culture resolve(std::string_view name) {
    Culture c;
    c.name = std::string(name);
    c.resolved = true;
    // "id_ID.UTF-8@euro" and "id-ID" alike: language, then region.
    std::string_view core = name.substr(0, name.find_first_of(".@"));
    if (core.empty() || core == "C" || core == "POSIX") return c;  // invariant: ","
    size_t cut = core.find_first_of("_-");
    std::string language = lower(core.substr(0, cut));
    std::string region = cut == std::string_view::npos ? "" : upper(core.substr(cut + 1));
    // Depends on the region alone and is set before the lookups, so it holds whichever return is
    // taken: "hi-IN" groups the Indian way, plain "hi" by threes.
    c.indianGrouping = region == "IN";
    // Regions come first because kLanguages would match the same language: "de-CH" gets its own
    // mark here, while "de-AT" falls through to the "." of "de".
    for (const auto& r : kRegions)
        if (r.language == language && r.region == region) {
            c.separator = r.separator;
            return c;
        }
    for (const auto& l : kLanguages)
        if (l.language == language) {
            c.separator = l.separator;
            return c;
        }
    if (auto sep = separatorFromLocale(std::string(name))) c.separator = *sep;
    return c;
}

Culture& ensure() {
    Culture& c = current();
    if (!c.resolved) c = resolve(NumberFormat::cultureFromEnvironment());
    return c;
}

// Exists for its initializer, which registers the hook during static initialization.
const bool kResetHooked = [] {
    Engine::addResetHook([] { current() = Culture{}; });
    return true;
}();

}  // namespace

std::string NumberFormat::cultureFromEnvironment() {
    // A variable set to an empty string counts as unset, so the next one gets its turn.
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(var); v && v[0]) return v;
    return {};
}

void NumberFormat::setCulture(std::string_view name) { current() = resolve(name); }
void NumberFormat::useEnvironmentCulture() { current() = Culture{}; }
const std::string& NumberFormat::culture() { return ensure().name; }
const std::string& NumberFormat::groupSeparator() { return ensure().separator; }

std::string NumberFormat::N0(long long value) {
    const Culture& c = ensure();
    // Through unsigned, so the most negative value has a magnitude too.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() * 2 + 1);
    if (value < 0) out += '-';
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        size_t left = n - 1 - i;  // digits still to come
        if (left == 0) continue;
        // For 1234567, Indian grouping puts a separator where 5 and 3 digits are left, giving
        // 12,34,567; plain threes put it at 6 and 3, giving 1,234,567.
        bool boundary = c.indianGrouping ? (left == 3 || (left > 3 && (left - 3) % 2 == 0)) : left % 3 == 0;
        if (boundary) out += c.separator;
    }
    return out;
}

}  // namespace lj
