#pragma once
// Checked reads of the fields of data files (the vehicle catalogue, the world and its
// chunks). Players edit these files, so no field is trusted: a value of the wrong kind
// or out of range never throws and never reaches a float conversion that could
// overflow. The checks say what was wrong; DataEntry turns that into one warning
// naming the file, the entry and the field, and the default.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lj {

// A double as a float without undefined behaviour: clamped to lo..hi (NaN gives lo).
float clampToFloat(double d, float lo = -3.4e38f, float hi = 3.4e38f);

namespace field {
// Each returns true with `out` set when `v` holds that kind of value in range; otherwise
// false with `why` saying what is wrong ("is not a number", "is out of range 0..5").
bool number(const nlohmann::json& v, double lo, double hi, double& out, std::string& why);
bool integer(const nlohmann::json& v, long long lo, long long hi, long long& out, std::string& why);
bool text(const nlohmann::json& v, size_t maxLength, std::string& out, std::string& why);
bool boolean(const nlohmann::json& v, bool& out, std::string& why);
// A list of exactly `n` numbers, each in lo..hi.
bool numbers(const nlohmann::json& v, size_t n, double lo, double hi, double* out, std::string& why);
}  // namespace field

// One entry (an object) of a data file read with defaults. A missing field gives its
// default silently; a field of the wrong kind or range is logged once and gives its
// default too. An entry that is not an object reads as all defaults, logged once.
class DataEntry {
public:
    DataEntry(const nlohmann::json& obj, std::string file, std::string entry);

    bool has(std::string_view key) const;
    std::string text(std::string_view key, const std::string& fallback, size_t maxLength = 256);
    float number(std::string_view key, float fallback, float lo, float hi);
    int integer(std::string_view key, int fallback, int lo, int hi);
    bool boolean(std::string_view key, bool fallback);
    // `n` numbers into out[0..n); `out` keeps its values when the field is wrong.
    bool numbers(std::string_view key, float* out, size_t n, float lo, float hi);
    // The member if it is an object (or an array); nullptr when absent or of another kind.
    const nlohmann::json* object(std::string_view key);
    const nlohmann::json* array(std::string_view key);

    const std::string& file() const { return file_; }
    const std::string& entry() const { return entry_; }
    int problems() const { return problems_; }

private:
    const nlohmann::json* find(std::string_view key) const;
    void warn(std::string_view key, const std::string& why, const std::string& fallback);

    const nlohmann::json& obj_;
    std::string file_, entry_;
    int problems_ = 0;
};

}  // namespace lj
