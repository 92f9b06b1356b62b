#pragma once
// What the music and video players share: a folder's files of one extension in the file
// system's order, a current index that wraps both ways, and the text forms of a path.
#include <filesystem>
#include <string>
#include <vector>

namespace media {

// The name of `path` without folder and extension ("a/Lagu.mp3" -> "Lagu").
std::string StemOf(const std::string& path);
// "FileDir" as a folder: the text itself or "file://" before it, whichever exists.
bool TargetDir(const std::string& dir, std::filesystem::path& out);
// The folder's files (not subfolders) whose lower-cased extension is `ext`, in the order
// the file system lists them. False when the folder could not be listed (as far as it got).
// The file at `index`, or null when the index lies outside `files` (a stored index may).
const std::filesystem::path* At(const std::vector<std::filesystem::path>& files, int index);
// Moves `index` one on (`forward`) or one back over `count` files, wrapping at both ends;
// an index outside the list starts again at the first (on) or the last (back).
void StepIndex(int& index, std::size_t count, bool forward);
bool ListFolder(const std::filesystem::path& folder, const std::string& ext, std::vector<std::filesystem::path>& out,
                std::string& why);

}  // namespace media
