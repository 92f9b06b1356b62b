#pragma once
// Numbers shown to the player in the culture of the machine: "N0" is grouped thousands
// with no decimals ("1,300" in English, "1.300" in Indonesian), a leading minus for
// negative numbers.
//
// The culture comes from LC_ALL, then LC_NUMERIC, then LANG, read the first time a
// number is formatted. A table of languages gives the group separator, so the result
// does not depend on which locales the machine has installed; an unknown language asks
// the C++ locale of that name. Engine::reset() goes back to the environment's culture.
#include <string>
#include <string_view>

namespace lj {

class NumberFormat {
public:
    static std::string N0(long long value);

    // A culture name in either spelling: "id-ID", "id_ID.UTF-8", "en", "C".
    static void setCulture(std::string_view name);
    static void useEnvironmentCulture();
    // The culture name as given ("" for the invariant culture).
    static const std::string& culture();
    static const std::string& groupSeparator();
    // The culture named by the environment variables, "" if none is set.
    static std::string cultureFromEnvironment();
};

}  // namespace lj
