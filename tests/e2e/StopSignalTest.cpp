// Stopping the game from outside: SIGTERM and SIGINT end a scripted run the normal way
// (the store flushed, a line saying why), and a file-size limit does not kill it.
#include "support/Process.h"
#include "support/Support.h"

#include <csignal>
#include <thread>

#include <poll.h>
#include <unistd.h>

using namespace lj::test;

namespace {

// Waits (bounded) until the child has its stop handlers in place, so the signal tests
// the game's handling and not the default action of a process still starting.
bool waitForHandlers(const RunningProcess& p) {
    for (int i = 0; i < 600; ++i) {
        if (catchesSignal(p, SIGTERM) && catchesSignal(p, SIGINT)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Reads the child's output (bounded) until a whole line has come: the script is then
// past its first command.
bool waitForALine(const RunningProcess& p) {
    std::string got;
    char c = 0;
    for (int i = 0; i < 600 && got.find('\n') == std::string::npos; ++i) {
        pollfd fd{p.out, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0 && read(p.out, &c, 1) == 1) got.push_back(c);
    }
    return got.find('\n') != std::string::npos;
}

}  // namespace

TEST(StopSignal, ScriptedRunsEndOnTermOrIntAndKeepTheStore) {
    struct Case {
        const char* what;
        int signal;
        const char* input;  // written to standard input
        bool closeInput;    // false: standard input stays open with nothing more to come
        const char* said;
    };
    // Scripts start with a 'store' line, so the signal is sent once it is printed; it
    // lands just after that line or during the day-long one, and either way the run ends
    // long before the day is over (finishProcess kills it after two minutes).
    const Case cases[] = {
        {"a day's wait, TERM", SIGTERM, "store Currency\nwait 86400\n", true, "stopped by a signal at line"},
        {"a day's hold, INT", SIGINT, "store Currency\nhold W 86400\n", true, "stopped by a signal at line"},
        {"input that never ends", SIGTERM, "store Currency\n", false, "while reading standard input"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunningProcess p = startProcess(gameBinary(), {"--headless", "--data-dir", dir.str(), "--script", "-"});
        ASSERT_GE(p.pid, 0);
        const std::string input = c.input;
        ASSERT_EQ(write(p.in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        if (c.closeInput) closeInput(p);
        ASSERT_TRUE(waitForHandlers(p)) << c.what;
        if (c.closeInput) {
            ASSERT_TRUE(waitForALine(p)) << c.what;
        }
        kill(p.pid, c.signal);
        ProcessResult r = finishProcess(p, 120.0);
        EXPECT_EQ(r.signal, 0) << c.what << ": ended by signal " << r.signal << " instead of stopping\n" << r.err;
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << "\n" << r.err;
        // The store was closed properly: it reads back without recovery.
        auto print = runProcess(gameBinary(), {"--print-store", "--data-dir", dir.str()});
        EXPECT_EQ(print.exitCode, 0) << c.what << "\n" << print.err;
    }
}

TEST(StopSignal, AFileSizeLimitDoesNotKillTheGame) {
    TempDir dir;
    // 16 KiB: the store's first write already goes beyond it.
    RunningProcess p = startProcess(gameBinary(), {"--headless", "--seconds", "2", "--data-dir", dir.str()}, 16 * 1024);
    ASSERT_GE(p.pid, 0);
    closeInput(p);
    ProcessResult r = finishProcess(p, 300.0);
    EXPECT_NE(r.signal, SIGXFSZ) << r.err;
    EXPECT_EQ(r.signal, 0) << r.err;
}
