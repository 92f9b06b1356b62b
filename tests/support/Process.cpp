/*
 * Starts a child program with its standard streams on pipes and gathers its output and the way it
 * ended. startProcess() hands back a RunningProcess that the test may signal or feed;
 * finishProcess() must follow, to drain the pipes and reap the child. A pid of -1 marks a child
 * that never started or is already finished. runProcess() does the whole sequence in one call.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

namespace lj::test {

RunningProcess startProcess(const std::string& program, const std::vector<std::string>& args, long fileSizeLimit,
                            bool ignoreFileSizeSignal) {
    RunningProcess p;
    int out[2], err[2], in[2];
    if (pipe(out) || pipe(err) || pipe(in)) return p;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return p;
    if (pid == 0) {
        if (fileSizeLimit > 0) {
            const rlimit lim{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(126);
            if (ignoreFileSizeSignal) std::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
        }
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // If the child kept this write end, its own standard input would never reach its end.
        close(in[1]);
        close(out[0]);
        close(err[0]);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and buffered output that fork copied from the parent; 127
        // tells that exec failed.
        _exit(127);
    }
    close(in[0]);
    // While the parent held these write ends, finishProcess() would never read end of file.
    close(out[1]);
    close(err[1]);
    // Writing to a child that has already gone then fails with an error instead of killing the
    // test process.
    std::signal(SIGPIPE, SIG_IGN);
    p.pid = pid;
    p.in = in[1];
    p.out = out[0];
    p.err = err[0];
    return p;
}

void closeInput(RunningProcess& p) {
    if (p.in >= 0) close(p.in);
    p.in = -1;
}

bool catchesSignal(const RunningProcess& p, int sig) {
    std::ifstream f("/proc/" + std::to_string(p.pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is bit 14, so a mask of
            // 4000 means it is caught.
            return (mask >> (sig - 1)) & 1ull;
        }
    return false;
}

ProcessResult finishProcess(RunningProcess& p, double limitSeconds) {
    ProcessResult r;
    if (p.pid < 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    // Both pipes are watched together, since a child blocks when either one fills up unread.
    pollfd fds[2] = {{p.out, POLLIN, 0}, {p.err, POLLIN, 0}};
    int open = 2;
    bool killed = false;
    char buf[4096];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !killed) {
            // Reading goes on after the kill, until both pipes report their end.
            kill(p.pid, SIGKILL);
            killed = true;
        }
        if (poll(fds, 2, killed ? 1000 : static_cast<int>(std::min<long long>(left.count(), 1000))) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream drops out.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    closeInput(p);
    int status = 0;
    waitpid(p.pid, &status, 0);
    // A child ended by a signal gives exitCode -1 and the signal's number, 9 after the kill above.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    p.pid = -1;
    return r;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, long fileSizeLimit) {
    RunningProcess p = startProcess(program, args, fileSizeLimit, true);
    if (p.pid < 0) return {};
    size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = write(p.in, input.data() + done, input.size() - done);
        // The child may exit or close its input before reading everything; its result is still
        // collected.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    closeInput(p);  // the child sees the end of its input
    // Longer than any test's own limit: a hang is ended by the test's timeout, as before.
    return finishProcess(p, 3600.0);
}

}  // namespace lj::test
