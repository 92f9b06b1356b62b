/*
 * Sends each line both to the live captures and to a spdlog logger on standard error. The Log
 * calls meet in write(), which shortens an overlong line, hands it to each registered LogCapture,
 * then prints it unless quiet mode or the print level holds it back. The logger, the capture list
 * and both print settings share one LogState, which a capture joins in its constructor and leaves
 * in its destructor.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace lj {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::vector<LogCapture*> captures;
    LogLevel printLevel = LogLevel::Info;
    bool quiet = false;

    LogState() {
        logger = std::make_shared<spdlog::logger>("lintasjawa", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        logger->set_pattern("[%l] %v");
        logger->set_level(spdlog::level::info);
    }
};

LogState& state() {
    static LogState s;
    return s;
}

// A line quoting a stored value or a path from the player's data could be megabytes
// long; the log keeps its head and says how much was left out.
constexpr std::size_t kLongestLine = 2048;

// Needs text longer than kLongestLine, since text[cut] is read at that index. For 3000 ASCII bytes
// it keeps 2048 and reports 952 more; a character straddling the limit is dropped whole.
std::string capped(std::string_view text) {
    std::size_t cut = kLongestLine;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    return fmt::format("{}… ({} bytes more)", text.substr(0, cut), text.size() - cut);
}

}  // namespace

void Debug::Log(std::string_view text) { write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { write(LogLevel::Error, text); }

void Debug::write(LogLevel level, std::string_view text) {
    // Declared outside the if because text may point into it until the function ends.
    std::string shortened;
    if (text.size() > kLongestLine) {
        shortened = capped(text);
        text = shortened;
    }
    auto& s = state();
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    if (s.quiet || level < s.printLevel) return;
    switch (level) {
        // The text goes in as an argument, so braces inside it are not read as format fields.
        case LogLevel::Info: s.logger->info("{}", text); break;
        case LogLevel::Warning: s.logger->warn("{}", text); break;
        case LogLevel::Error: s.logger->error("{}", text); break;
    }
}

void Debug::setPrintLevel(LogLevel level) { state().printLevel = level; }
void Debug::setQuiet(bool quiet) { state().quiet = quiet; }

LogCapture::LogCapture() { state().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& c = state().captures;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::count(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(needle) != std::string::npos;
    }));
}

int LogCapture::count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace lj
