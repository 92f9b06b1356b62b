/*
 * Reads the screen and passes it straight to the PNG writer, returning that writer's result.
 */
#include "content/scenes/Capture.h"

#include "platform/media/ScreenCapture.h"

namespace lj::content {

bool saveScreenPng(const std::string& path) { return ScreenCapture::WritePng(path, ScreenCapture::ReadScreen()); }

}  // namespace lj::content
