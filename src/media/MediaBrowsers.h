#pragma once
#include <string>
#include <vector>

namespace media {
// What neither browser shows: shortcuts, temporary files, archives, programs.
inline const std::vector<std::string> kExcludedExtensions{".lnk", ".tmp", ".zip", ".rar", ".exe"};
}  // namespace media
