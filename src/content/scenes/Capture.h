#pragma once
// Saves what is on the screen now as a PNG (the README's pictures). Kept apart from the
// widget headers, whose Image is another type than the capture's picture.
#include <string>

namespace lj::content {

bool saveScreenPng(const std::string& path);

}  // namespace lj::content
