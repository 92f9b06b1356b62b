#pragma once
// The user's own folders on the desktop: home, and the XDG music, videos and pictures
// folders (from the environment, then ~/.config/user-dirs.dirs, then the usual names).
#include <string>

namespace lj::UserFolders {

std::string Home();
std::string Music();
std::string Videos();
std::string Pictures();

}  // namespace lj::UserFolders
