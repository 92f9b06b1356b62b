#pragma once
// The debug log: plain lines at three levels. Tests capture lines to assert the
// game's own messages.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace lj {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    template <class... A>
    static void Log(fmt::format_string<A...> f, A&&... a) { Log(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
    template <class... A>
    static void LogWarning(fmt::format_string<A...> f, A&&... a) { LogWarning(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
    template <class... A>
    static void LogError(fmt::format_string<A...> f, A&&... a) { LogError(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

    static void write(LogLevel level, std::string_view text);
    // Lines below this level are not printed (they still reach captures).
    static void setPrintLevel(LogLevel level);
    // Stops printing entirely (benchmarks); captures still see every line.
    static void setQuiet(bool quiet);
};

// Records every line logged while it lives. Captures nest; each sees all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // Lines whose text contains `needle`, at any level.
    int count(std::string_view needle) const;
    int count(LogLevel level) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { lines_.clear(); }

private:
    friend class Debug;
    std::vector<LogLine> lines_;
};

}  // namespace lj
