/*
 * Checks that N0 groups the digits of whole numbers as a culture does, and how that culture is
 * chosen. One test names the culture directly; the other sets locale variables and resets the
 * engine so that they are read again. The chosen culture outlives a call, so each test ends by
 * going back to the environment's choice, or later tests would inherit it.
 */
#include "platform/core/Core.h"
#include "platform/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

using lj::NumberFormat;

namespace {

TEST(NumberFormatN0, GroupsThousandsInTheCulture) {
    struct Case {
        const char* culture;
        long long value;
        const char* expected;
    };
    // LLONG_MIN has no positive counterpart in long long, so plain negation would overflow on it.
    // The Indian rows group the last three digits and then pairs: 1234567 gives 12,34,567.
    const Case cases[] = {
        {"en-US", 0, "0"},
        {"en-US", 999, "999"},
        {"en-US", 1000, "1,000"},
        {"en-US", 1300, "1,300"},
        {"en-US", -1300, "-1,300"},
        {"en-US", -999, "-999"},
        {"en-US", 1234567, "1,234,567"},
        {"en-US", INT_MAX, "2,147,483,647"},
        {"en-US", LLONG_MIN, "-9,223,372,036,854,775,808"},
        {"id-ID", 1300, "1.300"},
        {"id-ID", -2147483648LL, "-2.147.483.648"},
        {"id_ID.UTF-8", 1300, "1.300"},
        {"id", 100000, "100.000"},
        {"en_GB.UTF-8@euro", 1300, "1,300"},
        {"C", 1300, "1,300"},
        {"POSIX", 1300, "1,300"},
        {"", 1300, "1,300"},
        {"de-DE", 1300, "1.300"},
        {"de-CH", 1300, "1\u2019300"},
        {"fr-FR", 1300, "1\u202f300"},
        {"ru_RU.UTF-8", 1300, "1\u00a0300"},
        {"en-IN", 1234567, "12,34,567"},
        {"hi_IN", 123456789, "12,34,56,789"},
        {"en-IN", 999, "999"},
        {"en-IN", 1000, "1,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        NumberFormat::setCulture(c.culture);
        EXPECT_EQ(NumberFormat::N0(c.value), c.expected) << c.value;
    }
    NumberFormat::useEnvironmentCulture();
}

TEST(NumberFormatN0, TheEnvironmentChoosesTheCulture) {
    // Copies the value, since a later setenv may invalidate the pointer from getenv; nullopt keeps
    // unset apart from empty.
    auto keep = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* n, const char* v) {
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    };
    auto all = keep("LC_ALL"), numeric = keep("LC_NUMERIC"), lang = keep("LANG");
    struct Case {
        const char *lcAll, *lcNumeric, *lang, *expected;
    };
    // LC_ALL beats LC_NUMERIC, which beats LANG. An empty LC_ALL counts as unset, and with none
    // set the grouping uses commas.
    const Case cases[] = {
        {"id_ID.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "1.300"},
        {"", "id_ID.UTF-8", "en_US.UTF-8", "1.300"},
        {nullptr, "en_US.UTF-8", "id_ID.UTF-8", "1,300"},
        {nullptr, nullptr, "id_ID.UTF-8", "1.300"},
        {nullptr, nullptr, nullptr, "1,300"},
    };
    for (const Case& c : cases) {
        put("LC_ALL", c.lcAll);
        put("LC_NUMERIC", c.lcNumeric);
        put("LANG", c.lang);
        lj::Engine::instance().reset();  // back to the environment's culture
        EXPECT_EQ(NumberFormat::N0(1300), c.expected);
    }
    put("LC_ALL", all ? all->c_str() : nullptr);
    put("LC_NUMERIC", numeric ? numeric->c_str() : nullptr);
    put("LANG", lang ? lang->c_str() : nullptr);
    lj::Engine::instance().reset();
}

}  // namespace
