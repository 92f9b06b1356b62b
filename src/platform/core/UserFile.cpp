/*
 * Checks paths before use and refuses whatever exists there but is not a regular file. Reading
 * goes through openRegular, which opens, inspects and only then hands over a descriptor;
 * readRegular builds on it and closes that descriptor itself. Failure is told by the return value,
 * with a readable reason left in `why`.
 */
#include "platform/core/UserFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lj::UserFile {

namespace {
std::string kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a pipe";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}
}  // namespace

int openRegular(const std::string& path, std::uint64_t maxBytes, std::string& why, std::uint64_t* size) {
    if (path.empty()) {
        why = "no file name";
        return -1;
    }
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so the checks hold for the very file that
    // will be read even if the name is replaced meanwhile. errno is turned into text before close,
    // which may change it.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    const auto bytes = static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
    if (bytes > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block anyway; readers expect plain descriptors.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = bytes;
    return fd;
}

std::optional<std::string> readRegular(const std::string& path, std::uint64_t maxBytes, std::string& why) {
    std::uint64_t size = 0;
    const int fd = openRegular(path, maxBytes, why, &size);
    if (fd < 0) return std::nullopt;
    std::string out;
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    // A file that grows while it is read is cut at the size it had, plus the limit.
    while (true) {
        // A full buffer grows before the next read, since a zero-length read would look like end
        // of file. A 100-byte file with a limit of 1000 grows to 1000, reads 0 and is trimmed to
        // 100.
        if (got == out.size()) {
            if (out.size() >= maxBytes) break;
            out.resize(static_cast<size_t>(std::min<std::uint64_t>(maxBytes, out.size() + 65536)));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

bool writableAsRegular(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "no file name";
        return false;
    }
    struct stat st {};
    // stat follows links, so a link to a regular file passes. ENOENT also covers a missing parent
    // folder, so true does not promise that creating the file will work.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    why = kindOf(st.st_mode) + ", not a regular file";
    return false;
}

}  // namespace lj::UserFile
