#pragma once
// The device's image store on the desktop: the pictures of the user's pictures folder and
// of its subfolders one level down (screenshots, downloads sorted into albums). Only PNG
// and JPEG files count, whatever the case of their extension.
#include <cstddef>
#include <string>
#include <vector>

namespace lj::ImageStore {

// A folder full of photos stays a list a player can scroll.
inline constexpr std::size_t kMaxPictures = 2000;

// True for ".png", ".jpg" and ".jpeg", compared lower-cased.
bool IsPicture(const std::string& path);

// The picture files under `root` (its own files first, then each subfolder's), each list
// in name order. A folder that cannot be read is logged and skipped; what was found
// before stays.
std::vector<std::string> Pictures(const std::string& root);

// Pictures() of the user's XDG pictures folder.
std::vector<std::string> Pictures();

}  // namespace lj::ImageStore
