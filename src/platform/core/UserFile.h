#pragma once
// Files named by stored or user data (a livery picture, a song, a script, a screenshot
// path): a player can point such a name at anything, so it is opened only when it is
// a regular file, its size is checked before a byte is read, and opening never blocks
// (a FIFO or a device is refused at once rather than waited on).
#include <cstdint>
#include <optional>
#include <string>

namespace lj::UserFile {

// Opens `path` for reading if it is a regular file of at most `maxBytes`. Returns the
// descriptor (the caller closes it), or -1 with the reason in `why`.
int openRegular(const std::string& path, std::uint64_t maxBytes, std::string& why, std::uint64_t* size = nullptr);

// Reads such a file whole; nullopt with the reason in `why`.
std::optional<std::string> readRegular(const std::string& path, std::uint64_t maxBytes, std::string& why);

// Whether a file may be written at `path`: it is absent or a regular file (a FIFO
// there would block the writer, a device would swallow the picture).
bool writableAsRegular(const std::string& path, std::string& why);

}  // namespace lj::UserFile
