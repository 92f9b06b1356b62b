/*
 * Reads values out of parsed JSON without throwing on a wrong kind or range. The functions in
 * field check one value and, on failure, put a phrase in why that fits after the field's name.
 * DataEntry looks a key up, calls the matching check, and on failure logs the phrase with file and
 * entry, counts a problem and returns the caller's fallback. An absent key skips the check and the
 * warning.
 */
#include "platform/core/DataField.h"

#include "platform/core/Log.h"

#include <cmath>

namespace lj {

using nlohmann::json;

float clampToFloat(double d, float lo, float hi) {
    // NaN compares false with everything and would fall through to the cast, so it is caught
    // first. With the default limits 1e300 gives 3.4e38.
    if (std::isnan(d)) return lo;
    if (d <= static_cast<double>(lo)) return lo;
    if (d >= static_cast<double>(hi)) return hi;
    return static_cast<float>(d);
}

namespace field {

namespace {
// Ranges are shown as people write them: "0..5", "-20..20".
std::string range(double lo, double hi) { return fmt::format("{}..{}", lo, hi); }

// Keeps a logged value short: a data file may hold a megabyte in one field.
std::string shown(const json& v) {
    // The replace handler matters: by default dump throws on text that is not valid UTF-8, and
    // this runs while reporting bad data.
    std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}
}  // namespace

bool number(const json& v, double lo, double hi, double& out, std::string& why) {
    if (!v.is_number()) {
        why = "is not a number (" + shown(v) + ")";
        return false;
    }
    const double d = v.get<double>();
    // A NaN would pass both comparisons, so finiteness is tested as well.
    if (!std::isfinite(d) || d < lo || d > hi) {
        why = "is out of range " + range(lo, hi) + " (" + shown(v) + ")";
        return false;
    }
    out = d;
    return true;
}

bool integer(const json& v, long long lo, long long hi, long long& out, std::string& why) {
    if (!v.is_number()) {
        why = "is not a whole number (" + shown(v) + ")";
        return false;
    }
    // Read as a double first: a huge unsigned or a float must not wrap on the way.
    const double d = v.is_number_float() ? v.get<double>()
                     : v.is_number_unsigned() ? static_cast<double>(v.get<unsigned long long>())
                                              : static_cast<double>(v.get<long long>());
    // A float with no fraction counts as whole: 3.0 is accepted, 3.5 is refused.
    if (!std::isfinite(d) || d != std::floor(d)) {
        why = "is not a whole number (" + shown(v) + ")";
        return false;
    }
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
        why = "is out of range " + range(static_cast<double>(lo), static_cast<double>(hi)) + " (" + shown(v) + ")";
        return false;
    }
    // A signed value is read directly rather than through the double, which holds whole numbers
    // exactly only up to 2^53.
    out = v.is_number_integer() && !v.is_number_unsigned() ? v.get<long long>() : static_cast<long long>(d);
    return true;
}

bool text(const json& v, size_t maxLength, std::string& out, std::string& why) {
    if (!v.is_string()) {
        why = "is not a text (" + shown(v) + ")";
        return false;
    }
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > maxLength) {
        why = fmt::format("is longer than {} characters", maxLength);
        return false;
    }
    out = s;
    return true;
}

bool boolean(const json& v, bool& out, std::string& why) {
    if (!v.is_boolean()) {
        why = "is not true or false (" + shown(v) + ")";
        return false;
    }
    out = v.get<bool>();
    return true;
}

// Items are written to out as they pass, so a failure part way leaves the earlier ones changed:
// [1, 2, "x"] sets out[0] and out[1] and then returns false. Callers that must keep their old
// values need a buffer of their own.
bool numbers(const json& v, size_t n, double lo, double hi, double* out, std::string& why) {
    if (!v.is_array() || v.size() != n) {
        why = fmt::format("is not a list of {} numbers ({})", n, shown(v));
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        if (!number(v[i], lo, hi, out[i], why)) {
            // Puts the place, counted from 0, before the item's own reason, as in "item 2 is out
            // of range 0..5 (9)".
            why = fmt::format("item {} {}", i, why);
            return false;
        }
    return true;
}

}  // namespace field

// Keeps a reference to obj, so the JSON must outlive this entry; the two names are held by value.
DataEntry::DataEntry(const json& obj, std::string file, std::string entry)
    : obj_(obj), file_(std::move(file)), entry_(std::move(entry)) {
    if (!obj_.is_object()) {
        ++problems_;
        Debug::LogWarning("{}: {} is not an object; its defaults are used", file_, entry_);
    }
}

const json* DataEntry::find(std::string_view key) const {
    // For something that is not an object every key reads as absent, so the constructor's single
    // warning is not followed by one per field.
    if (!obj_.is_object()) return nullptr;
    auto it = obj_.find(key);
    return it == obj_.end() ? nullptr : &*it;
}

bool DataEntry::has(std::string_view key) const { return find(key) != nullptr; }

void DataEntry::warn(std::string_view key, const std::string& why, const std::string& fallback) {
    ++problems_;
    Debug::LogWarning("{}: {}: field '{}' {}; using {}", file_, entry_, key, why, fallback);
}

std::string DataEntry::text(std::string_view key, const std::string& fallback, size_t maxLength) {
    const json* v = find(key);
    if (!v) return fallback;
    std::string out, why;
    if (field::text(*v, maxLength, out, why)) return out;
    warn(key, why, "'" + fallback + "'");
    return fallback;
}

float DataEntry::number(std::string_view key, float fallback, float lo, float hi) {
    const json* v = find(key);
    if (!v) return fallback;
    double d = 0.0;
    std::string why;
    // The limits come in as floats, so with finite limits a value that passed cannot overflow when
    // narrowed.
    if (field::number(*v, lo, hi, d, why)) return static_cast<float>(d);
    warn(key, why, fmt::format("{}", fallback));
    return fallback;
}

int DataEntry::integer(std::string_view key, int fallback, int lo, int hi) {
    const json* v = find(key);
    if (!v) return fallback;
    long long n = 0;
    std::string why;
    if (field::integer(*v, lo, hi, n, why)) return static_cast<int>(n);
    warn(key, why, std::to_string(fallback));
    return fallback;
}

bool DataEntry::boolean(std::string_view key, bool fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    bool b = fallback;
    std::string why;
    if (field::boolean(*v, b, why)) return b;
    warn(key, why, fallback ? "true" : "false");
    return fallback;
}

// True only when out was filled. The caller puts the defaults in out beforehand: they stay on
// failure, and the warning prints them as the values in use.
bool DataEntry::numbers(std::string_view key, float* out, size_t n, float lo, float hi) {
    const json* v = find(key);
    if (!v) return false;
    // The check fills this buffer first, so a bad third item cannot leave out with two new values
    // and the rest old.
    double d[8];
    std::string why;
    if (n <= 8 && field::numbers(*v, n, lo, hi, d, why)) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(d[i]);
        return true;
    }
    std::string fallback = "[";
    for (size_t i = 0; i < n; ++i) fallback += fmt::format("{}{}", i ? ", " : "", out[i]);
    warn(key, why, fallback + "]");
    return false;
}

const json* DataEntry::object(std::string_view key) {
    const json* v = find(key);
    if (!v) return nullptr;
    if (v->is_object()) return v;
    warn(key, "is not an object", "the defaults");
    return nullptr;
}

const json* DataEntry::array(std::string_view key) {
    const json* v = find(key);
    if (!v) return nullptr;
    if (v->is_array()) return v;
    warn(key, "is not a list", "the defaults");
    return nullptr;
}

}  // namespace lj
